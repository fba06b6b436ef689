// The containers as a firmware builds them, with no system under them: an
// error that no handler takes, or whose handler returns, stops the processor
// at once and writes nothing, for there is nowhere to write and no process
// to end. Built with KORVANT_BARE_METAL and without exceptions.
#include <korvant/queue.hpp>

#include <gtest/gtest.h>

#include <csignal>

#if !defined(KORVANT_BARE_METAL) || defined(__cpp_exceptions)
#error "this test is built with KORVANT_BARE_METAL and -fno-exceptions"
#endif

namespace {

using jobs = korvant::queue<int, korvant::instance{"BARE.JOBS"}>;

// __builtin_trap is an illegal instruction on x86 and a breakpoint elsewhere.
bool stopped_by_trap(int status) {
  return testing::KilledBySignal(SIGILL)(status) || testing::KilledBySignal(SIGTRAP)(status);
}

void underflow() {
  jobs::queue_type q{1};
  int item = 0;
  q.dequeue(item);
}

TEST(BareMetal, AnUnhandledErrorStopsWithoutAWord) { EXPECT_EXIT(underflow(), stopped_by_trap, "^$"); }

TEST(BareMetal, AHandlerThatReturnsStopsToo) {
  EXPECT_EXIT(
      {
        korvant::set_error_handler([](const korvant::error&) {});
        underflow();
      },
      stopped_by_trap, "^$");
}

} // namespace
