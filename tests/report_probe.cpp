// A program that ends in the way its first argument names, to show the error report.
#include <korvant/graph.hpp>
#include <korvant/program.hpp>
#include <korvant/text_io.hpp>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using probes = korvant::graph<int, int, int, [](int v) { return v; }, korvant::instance{"PROBE.ROUTES"}>;

// A type whose name runs to hundreds of characters: wrapper<wrapper<...<int>>>.
template <typename Inner>
struct wrapper {};
template <int Depth>
struct deep {
  using type = wrapper<typename deep<Depth - 1>::type>;
};
template <>
struct deep<0> {
  using type = int;
};
template <typename Tag>
struct long_named_failure : std::runtime_error {
  long_named_failure() : std::runtime_error("after a long name") {}
};

#if defined(__cpp_exceptions)
void never_throws() noexcept; // NOLINT(bugprone-exception-escape): it must reach std::terminate
#endif

void fail(std::string_view how) {
  if (how.starts_with("stdio_")) {
    // A line left in C stdio's buffer: standard output is a pipe or a file,
    // so nothing has reached it yet when the error ends the run.
    std::printf("through stdio\n");
    how.remove_prefix(6);
  } else {
    korvant::put("partial"); // an unfinished line, to be completed before the report
  }
  if (how == "named") {
    probes::graph_type g{1};
    int v = 0;
    g.retrieve(1, v);
  } else if (how == "queue") {
    probes::key_queue::queue_type q{1};
    int v = 0;
    q.dequeue(v);
  } else if (how == "range") {
    const korvant::natural n = -1;
    (void)n;
  }
#if defined(__cpp_exceptions)
  else if (how == "std") {
    throw std::runtime_error("boom");
  } else if (how == "long") {
    throw std::runtime_error(std::string(300, 'x'));
  } else if (how == "long_type") {
    throw long_named_failure<deep<40>::type>{};
  } else if (how == "int") {
    throw 42;
  } else if (how == "terminate") {
    never_throws();
  }
#endif
}

#if defined(__cpp_exceptions)
void raise_logic_error() { throw std::logic_error("escaped a noexcept function"); }
void never_throws() noexcept { raise_logic_error(); } // NOLINT(bugprone-exception-escape)
#endif

} // namespace

int main(int argc, char** argv) {
  return korvant::run_program([&] { fail(argc > 1 ? argv[1] : ""); });
}
