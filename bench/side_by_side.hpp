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
inline bool side_by_side(const char* operation, std::initializer_list<contender> contenders,
                         const std::vector<std::vector<std::int64_t>>& argument_sets) {
  for (const auto& arguments : argument_sets) {
    for (const contender& each : contenders) {
      const std::string name = std::string{"BM_"} + operation + "<" + each.name + ">";
      benchmark::RegisterBenchmark(name.c_str(), each.run)->Args(arguments);
    }
  }
  return true;
}

} // namespace bench
