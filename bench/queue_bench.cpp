// The bounded queue against the queues a user would pick instead. The peers
// are given the checks that korvant::queue makes itself: a full queue refuses
// an item, an empty one has none to give.
#include <korvant/queue.hpp>

#include <benchmark/benchmark.h>

#include "side_by_side.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <queue>
#include <stdexcept>
#include <vector>

#if KORVANT_BENCH_PEERS
#include <boost/circular_buffer.hpp>
#endif

namespace {

using key = std::uint8_t; // the program's keys are one byte

struct korvant_queue {
  explicit korvant_queue(std::int32_t capacity) : q(capacity) {}
  void push(key k) { q.enqueue(k); }
  key pop() {
    key k{};
    q.dequeue(k);
    return k;
  }
  [[nodiscard]] bool empty() const { return q.empty(); }
  korvant::queue<key>::queue_type q;
};

struct std_queue {
  explicit std_queue(std::int32_t room) : capacity(static_cast<std::size_t>(room)) {}
  void push(key k) {
    if (q.size() == capacity) {
      throw std::length_error("full");
    }
    q.push(k);
  }
  key pop() {
    if (q.empty()) {
      throw std::length_error("empty");
    }
    const key k = q.front();
    q.pop();
    return k;
  }
  [[nodiscard]] bool empty() const { return q.empty(); }
  std::size_t capacity;
  std::queue<key, std::deque<key>> q;
};

#if KORVANT_BENCH_PEERS
struct boost_ring {
  explicit boost_ring(std::int32_t capacity) : q(static_cast<std::size_t>(capacity)) {}
  void push(key k) {
    if (q.full()) {
      throw std::length_error("full");
    }
    q.push_back(k);
  }
  key pop() {
    if (q.empty()) {
      throw std::length_error("empty");
    }
    const key k = q.front();
    q.pop_front();
    return k;
  }
  [[nodiscard]] bool empty() const { return q.empty(); }
  boost::circular_buffer<key> q;
};
#endif

// The neighbour report's use, scaled: fill the queue to its capacity, then
// drain it asking empty() before each item. Items per second count each
// enqueue and dequeue pair once.
template <typename Queue>
void BM_queue_fill_drain(benchmark::State& state) {
  const auto capacity = static_cast<std::int32_t>(state.range(0));
  Queue q{capacity};
  for (auto _ : state) {
    for (std::int32_t i = 0; i < capacity; ++i) {
      q.push(static_cast<key>(i));
    }
    unsigned sum = 0;
    while (!q.empty()) {
      sum += q.pop();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * capacity);
}

// A steady ring: one in, one out, the ring turning through all its slots.
template <typename Queue>
void BM_queue_steady(benchmark::State& state) {
  const auto capacity = static_cast<std::int32_t>(state.range(0));
  Queue q{capacity};
  for (std::int32_t i = 0; i + 1 < capacity; ++i) {
    q.push(static_cast<key>(i));
  }
  key k = 0;
  for (auto _ : state) {
    q.push(k);
    k = q.pop();
    benchmark::DoNotOptimize(k);
  }
  state.SetItemsProcessed(state.iterations());
}

const std::vector<std::vector<std::int64_t>> sizes{{25}, {256}, {4096}};

#if KORVANT_BENCH_PEERS
#define KORVANT_QUEUE_CONTENDERS(operation)                                                                  \
  {                                                                                                          \
    {"korvant_queue", BM_##operation<korvant_queue>}, {"std_queue", BM_##operation<std_queue>}, {            \
      "boost_ring", BM_##operation<boost_ring>                                                               \
    }                                                                                                        \
  }
#else
#define KORVANT_QUEUE_CONTENDERS(operation)                                                                  \
  {                                                                                                          \
    {"korvant_queue", BM_##operation<korvant_queue>}, { "std_queue", BM_##operation<std_queue> }             \
  }
#endif

[[maybe_unused]] const bool registered =
    bench::side_by_side("queue_fill_drain", KORVANT_QUEUE_CONTENDERS(queue_fill_drain), sizes) &&
    bench::side_by_side("queue_steady", KORVANT_QUEUE_CONTENDERS(queue_steady), sizes);

} // namespace
