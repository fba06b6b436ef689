// The queue with its storage inside, as firmware keeps one: a constinit object
// at namespace scope (zeroed memory, no start-up code), every operation
// called, errors handed to a handler of the program's (or, built with
// KORVANT_MCU_NO_HANDLER, to the default: the processor stops). Its state on
// entry is whatever earlier calls left, so no check can be folded away.
#define KORVANT_NO_MEMORY_RESOURCE 1
#include <korvant/queue.hpp>

namespace {

using jobs = korvant::queue<int, korvant::instance{"MCU.JOBS"}>;
constinit jobs::inline_queue_type<25> q;

} // namespace

extern "C" [[noreturn]] void mcu_halt(const korvant::error& failure);

int mcu_work(int value) {
#if !defined(KORVANT_MCU_NO_HANDLER)
  korvant::set_error_handler(mcu_halt);
#endif
  q.enqueue(value);
  int sum = 0;
  if (q.try_enqueue(value + 1)) {
    ++sum;
  }
  int item = 0;
  q.dequeue(item);
  sum += item;
  if (q.try_dequeue(item)) {
    sum += item;
  }
  sum += (q.full() ? 1 : 0) + (q.empty() ? 2 : 0);
  if (value > 100) {
    q.clear();
  }
  return sum;
}
