// The queue on a microcontroller: made from a static buffer, every operation
// called, errors handed to a handler of the program's (or, built with
// KORVANT_MCU_NO_HANDLER, to the default report).
#include <korvant/queue.hpp>

#include <cstddef>
#include <memory_resource>

namespace {

using jobs = korvant::queue<int, korvant::instance{"MCU.JOBS"}>;
constexpr int capacity = 25;
alignas(std::max_align_t) std::byte storage[jobs::queue_type::storage_bytes(capacity)];

} // namespace

extern "C" [[noreturn]] void mcu_halt(const korvant::error& failure);

int mcu_work(int value) {
#if !defined(KORVANT_MCU_NO_HANDLER)
  korvant::set_error_handler(mcu_halt);
#endif
  std::pmr::monotonic_buffer_resource arena{storage, sizeof storage, std::pmr::null_memory_resource()};
  jobs::queue_type q{capacity, &arena};
  q.clear();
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
  return sum + (q.full() ? 1 : 0) + (q.empty() ? 2 : 0);
}
