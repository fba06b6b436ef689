// korvant benchmarks - each operation measured for korvant and then for each
// peer, one argument set at a time, so that a ratio pairs runs made back to back
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace bench {

struct contender {
  const char* name;
  void (*run)(benchmark::State&);
};

// Registers BM_<operation><contender>/<arguments> for every argument set, and
// within it every contender in the order given: korvant first, its peers
// right after. Google Benchmark runs them in that order.
// With real_time, rates are taken over the wall clock, as for work that more
// than one thread does.
inline bool side_by_side(const char* operation, std::initializer_list<contender> contenders,
                         const std::vector<std::vector<std::int64_t>>& argument_sets,
                         bool real_time = false) {
  for (const auto& arguments : argument_sets) {
    for (const contender& each : contenders) {
      const std::string name = std::string{"BM_"} + operation + "<" + each.name + ">";
      auto* registered = benchmark::RegisterBenchmark(name.c_str(), each.run)->Args(arguments);
      if (real_time) {
        registered->UseRealTime();
      }
    }
  }
  return true;
}

} // namespace bench
