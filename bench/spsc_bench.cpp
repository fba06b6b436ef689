// korvant benchmarks - the hand-off queue against Boost.Lockfree's spsc_queue
// and the packaged ReaderWriterQueue: one producer and one consumer, pinned to
// the machine's two cores. Throughput moves a batch of items through the
// queue per iteration; the round trip sends one item through one queue and
// back through another, a batch of times per iteration.
#include <korvant/spsc_queue.hpp>

#include <benchmark/benchmark.h>
#include <boost/lockfree/spsc_queue.hpp>
#include <readerwriterqueue/readerwriterqueue.h>

#include <pthread.h>
#include <sched.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <thread>
#include <type_traits>
#include <vector>

#include "side_by_side.hpp"

namespace {

void pin_to(std::size_t core) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

struct payload64 {
  std::uint64_t n = 0;
  char rest[56] = {};
};
static_assert(sizeof(payload64) == 64);

template <typename T>
T item(std::uint64_t n) {
  if constexpr (std::is_same_v<T, payload64>) {
    payload64 p;
    p.n = n;
    return p;
  } else {
    return static_cast<T>(n);
  }
}

// Each contender behind the same two calls, neither of which blocks. Each
// holder is on a cache line of its own: the consumer reads the queue's
// address from it at every call, and on the producer's stack beside the
// producer's own variables it would share their line with them, by chance
// of where the stack starts: a contender measured twice as slow in one
// process as in the next.
template <typename T>
struct alignas(64) korvant_queue {
  using queue = typename korvant::spsc_queue<T>::queue_type;
  std::unique_ptr<queue> q;
  explicit korvant_queue(int capacity) : q(std::make_unique<queue>(capacity)) {}
  bool push(const T& v) { return q->try_enqueue(v); }
  bool pop(T& v) { return q->try_dequeue(v); }
  std::size_t push_run(const T* items, std::size_t count) {
    return static_cast<std::size_t>(q->enqueue_some({items, count}));
  }
  std::size_t pop_run(T* into, std::size_t count) {
    return static_cast<std::size_t>(q->dequeue_some({into, count}));
  }
};
// The form with its storage inside the object, made on the heap as a
// program would make one too big for its stack; its capacity is fixed at
// compile time, so each capacity the benchmark runs is one instantiation.
// Align is the holder's: a line of its own, or (plain_holder rows) only
// what its pointer needs, as a program's local holds one.
template <typename T, std::size_t Capacity, std::size_t Align = 64>
struct alignas(Align) korvant_inline_queue {
  using queue = typename korvant::spsc_queue<T>::template inline_queue_type<Capacity>;
  std::unique_ptr<queue> q;
  explicit korvant_inline_queue(int /*capacity*/) : q(std::make_unique<queue>()) {}
  bool push(const T& v) { return q->try_enqueue(v); }
  bool pop(T& v) { return q->try_dequeue(v); }
  std::size_t push_run(const T* items, std::size_t count) {
    return static_cast<std::size_t>(q->enqueue_some({items, count}));
  }
  std::size_t pop_run(T* into, std::size_t count) {
    return static_cast<std::size_t>(q->dequeue_some({into, count}));
  }
};
// The queue over storage at one of several placements, the second argument:
// its slots from the default resource (0), from a pool resource (1), or from
// an arena whose buffer starts at an offset into a page (2 on). Where the
// slots land decides which of them share a line with what, so a queue whose
// speed depends on it shows it here as the spread between placements.
constexpr std::array<std::size_t, 12> page_offsets{0, 4, 8, 16, 24, 32, 40, 48, 56, 72, 2056, 4064};
constexpr std::int64_t placements = 2 + static_cast<std::int64_t>(page_offsets.size());
template <typename T>
struct alignas(64) korvant_placed_queue {
  using queue = typename korvant::spsc_queue<T>::queue_type;
  static constexpr std::size_t page = 4096;
  struct arena {
    std::unique_ptr<std::byte[]> pages;
    std::pmr::monotonic_buffer_resource resource;
    arena(std::size_t offset, std::size_t bytes)
        : pages(std::make_unique<std::byte[]>(bytes + offset + 2 * page)),
          resource(first_page(pages.get()) + offset, bytes, std::pmr::null_memory_resource()) {}
    static std::byte* first_page(std::byte* at) {
      const auto address = reinterpret_cast<std::uintptr_t>(at);
      return at + ((page - address % page) % page);
    }
  };
  std::unique_ptr<std::pmr::unsynchronized_pool_resource> pool;
  std::unique_ptr<arena> placed;
  std::unique_ptr<queue> q;
  korvant_placed_queue(int capacity, std::int64_t placement) {
    std::pmr::memory_resource* resource = std::pmr::get_default_resource();
    if (placement == 1) {
      pool = std::make_unique<std::pmr::unsynchronized_pool_resource>();
      resource = pool.get();
    } else if (placement >= 2) {
      const std::size_t offset = page_offsets[static_cast<std::size_t>(placement - 2)];
      placed = std::make_unique<arena>(offset, queue::storage_bytes(static_cast<std::size_t>(capacity)));
      resource = &placed->resource;
    }
    q = std::make_unique<queue>(capacity, resource);
  }
  bool push(const T& v) { return q->try_enqueue(v); }
  bool pop(T& v) { return q->try_dequeue(v); }
};
// A peer's holder in the placement rows: its storage where its allocator
// puts it, whatever the placement asked.
template <typename Holder>
struct unplaced : Holder {
  unplaced(int capacity, std::int64_t /*placement*/) : Holder(capacity) {}
};

template <typename T>
struct alignas(64) boost_queue {
  using queue = boost::lockfree::spsc_queue<T>;
  std::unique_ptr<queue> q;
  explicit boost_queue(int capacity) : q(std::make_unique<queue>(static_cast<std::size_t>(capacity))) {}
  bool push(const T& v) { return q->push(v); }
  bool pop(T& v) { return q->pop(v); }
  std::size_t push_run(const T* items, std::size_t count) { return q->push(items, count); }
  std::size_t pop_run(T* into, std::size_t count) { return q->pop(into, count); }
};
// Boost's queue with its capacity fixed at compile time, its storage inside.
template <typename T, std::size_t Capacity, std::size_t Align = 64>
struct alignas(Align) boost_inline_queue {
  using queue = boost::lockfree::spsc_queue<T, boost::lockfree::capacity<Capacity>>;
  std::unique_ptr<queue> q;
  explicit boost_inline_queue(int /*capacity*/) : q(std::make_unique<queue>()) {}
  bool push(const T& v) { return q->push(v); }
  bool pop(T& v) { return q->pop(v); }
};
// Holders with no line of their own: each is a local of the producer's
// function that the consumer's lambda captures by reference, on whatever
// line of the producer's stack it falls, as a program would hold a queue.
template <typename T, std::size_t Capacity>
using korvant_inline_plain = korvant_inline_queue<T, Capacity, alignof(void*)>;
template <typename T, std::size_t Capacity>
using boost_inline_plain = boost_inline_queue<T, Capacity, alignof(void*)>;

template <typename T>
struct alignas(64) rwq_queue {
  using queue = moodycamel::ReaderWriterQueue<T>;
  std::unique_ptr<queue> q;
  explicit rwq_queue(int capacity) : q(std::make_unique<queue>(static_cast<std::size_t>(capacity))) {}
  bool push(const T& v) { return q->try_enqueue(v); } // never grows
  bool pop(T& v) { return q->try_dequeue(v); }
};

// What the benchmark's two threads share besides the queue, on a line of its
// own: on the producer's stack it would share a line with the producer's
// locals, and every item the consumer counts would take that line away.
struct alignas(64) shared_state {
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> taken{0};
};

constexpr std::uint64_t batch = 1 << 16;

// Items per second: the benchmark's thread produces on core 0, a consumer
// thread on core 1 takes every item and checks the last. With Run above 1
// both sides use the run calls: the producer offers Run items a call (what is
// left of a run when only part of it fitted), the consumer takes up to Run a
// call. ReaderWriterQueue has no such calls.
template <typename Queue, typename T, std::size_t Run = 1>
void throughput(benchmark::State& state) {
  Queue queue = [&state] {
    if constexpr (std::is_constructible_v<Queue, int, std::int64_t>) {
      return Queue(static_cast<int>(state.range(0)), state.range(1));
    } else {
      return Queue(static_cast<int>(state.range(0)));
    }
  }();
  const auto shared = std::make_unique<shared_state>();
  std::atomic<bool>& stop = shared->stop;
  std::atomic<std::uint64_t>& taken = shared->taken;
  std::thread consumer([&queue, &stop, &taken] {
    pin_to(1);
    T into[Run]{};
    std::uint64_t count = 0;
    while (!stop.load(std::memory_order_relaxed)) {
      std::size_t got = 0;
      if constexpr (Run == 1) {
        got = queue.pop(into[0]) ? 1 : 0;
      } else {
        got = queue.pop_run(into, Run);
      }
      if (got != 0) {
        count += got;
        taken.store(count, std::memory_order_release);
      }
    }
  });
  pin_to(0);
  std::uint64_t sent = 0;
  T items[Run]{};
  for (auto _ : state) {
    for (std::uint64_t i = 0; i < batch; i += Run) {
      for (std::size_t k = 0; k < Run; ++k) {
        items[k] = item<T>(sent + i + k);
      }
      if constexpr (Run == 1) {
        while (!queue.push(items[0])) {
        }
      } else {
        for (std::size_t done = 0; done < Run;) {
          done += queue.push_run(items + done, Run - done);
        }
      }
    }
    sent += batch;
    while (taken.load(std::memory_order_acquire) != sent) {
    }
  }
  stop.store(true);
  consumer.join();
  state.SetItemsProcessed(static_cast<std::int64_t>(sent));
}

// Round trips: one item out through one queue and back through another.
template <typename Queue>
void round_trip(benchmark::State& state) {
  constexpr std::uint64_t trips = 1 << 12;
  Queue there(static_cast<int>(state.range(0)));
  Queue back(static_cast<int>(state.range(0)));
  const auto shared = std::make_unique<shared_state>();
  std::atomic<bool>& stop = shared->stop;
  std::thread echo([&there, &back, &stop] {
    pin_to(1);
    std::uint64_t v = 0;
    while (!stop.load(std::memory_order_relaxed)) {
      if (there.pop(v)) {
        while (!back.push(v)) {
        }
      }
    }
  });
  pin_to(0);
  std::uint64_t total = 0;
  for (auto _ : state) {
    for (std::uint64_t i = 0; i < trips; ++i) {
      while (!there.push(i)) {
      }
      std::uint64_t v = 0;
      while (!back.pop(v)) {
      }
      benchmark::DoNotOptimize(v);
    }
    total += trips;
  }
  stop.store(true);
  echo.join();
  state.SetItemsProcessed(static_cast<std::int64_t>(total));
}

const std::vector<std::vector<std::int64_t>> capacities{{64}, {8192}};
std::vector<std::vector<std::int64_t>> placement_arguments() {
  std::vector<std::vector<std::int64_t>> arguments;
  for (std::int64_t placement = 0; placement < placements; ++placement) {
    arguments.push_back({64, placement});
  }
  return arguments;
}

// A benchmark of a form with its capacity inside at the capacity the run asks for.
template <template <typename> class Measure, typename T,
          template <typename, std::size_t> class Holder = korvant_inline_queue>
void at_inline_capacity(benchmark::State& state) {
  if (state.range(0) == 64) {
    Measure<Holder<T, 64>>::run(state);
  } else if (state.range(0) == 8192) {
    Measure<Holder<T, 8192>>::run(state);
  } else {
    state.SkipWithError("no inline form of this capacity");
  }
}
template <typename T, std::size_t Run = 1>
struct throughput_of {
  template <typename Queue>
  struct measure {
    static void run(benchmark::State& state) { throughput<Queue, T, Run>(state); }
  };
};
template <typename Queue>
struct round_trip_of {
  static void run(benchmark::State& state) { round_trip<Queue>(state); }
};

const bool registered =
    bench::side_by_side(
        "handoff_int",
        {{"korvant", throughput<korvant_queue<std::uint32_t>, std::uint32_t>},
         {"korvant_inline", at_inline_capacity<throughput_of<std::uint32_t>::measure, std::uint32_t>},
         {"boost_spsc", throughput<boost_queue<std::uint32_t>, std::uint32_t>},
         {"boost_inline",
          at_inline_capacity<throughput_of<std::uint32_t>::measure, std::uint32_t, boost_inline_queue>},
         {"readerwriterqueue", throughput<rwq_queue<std::uint32_t>, std::uint32_t>}},
        capacities, true) &&
    bench::side_by_side(
        "handoff_64B",
        {{"korvant", throughput<korvant_queue<payload64>, payload64>},
         {"korvant_inline", at_inline_capacity<throughput_of<payload64>::measure, payload64>},
         {"boost_spsc", throughput<boost_queue<payload64>, payload64>},
         {"boost_inline",
          at_inline_capacity<throughput_of<payload64>::measure, payload64, boost_inline_queue>},
         {"readerwriterqueue", throughput<rwq_queue<payload64>, payload64>}},
        capacities, true) &&
    bench::side_by_side(
        "handoff_int_runs",
        {{"korvant", throughput<korvant_queue<std::uint32_t>, std::uint32_t, 32>},
         {"korvant_inline", at_inline_capacity<throughput_of<std::uint32_t, 32>::measure, std::uint32_t>},
         {"boost_spsc", throughput<boost_queue<std::uint32_t>, std::uint32_t, 32>}},
        capacities, true) &&
    bench::side_by_side("handoff_round_trip",
                        {{"korvant", round_trip<korvant_queue<std::uint64_t>>},
                         {"korvant_inline", at_inline_capacity<round_trip_of, std::uint64_t>},
                         {"boost_spsc", round_trip<boost_queue<std::uint64_t>>},
                         {"readerwriterqueue", round_trip<rwq_queue<std::uint64_t>>}},
                        {{64}}, true) &&
    // The holder a program would have: a local of the producer's, beside its
    // other locals. A value that an operation put on the stack would share a
    // line with what the consumer reads the queue's address from.
    bench::side_by_side(
        "handoff_int_plain_holder",
        {{"korvant_inline",
          at_inline_capacity<throughput_of<std::uint32_t>::measure, std::uint32_t, korvant_inline_plain>},
         {"boost_inline",
          at_inline_capacity<throughput_of<std::uint32_t>::measure, std::uint32_t, boost_inline_plain>}},
        capacities, true) &&
    bench::side_by_side(
        "handoff_64B_plain_holder",
        {{"korvant_inline",
          at_inline_capacity<throughput_of<payload64>::measure, payload64, korvant_inline_plain>},
         {"boost_inline",
          at_inline_capacity<throughput_of<payload64>::measure, payload64, boost_inline_plain>}},
        capacities, true) &&
    // 64-byte items through the queue at each placement of its storage,
    // the peers beside it at each: bench/handoff_run gives the worst
    // placement beside the median.
    bench::side_by_side("handoff_64B_placed",
                        {{"korvant", throughput<korvant_placed_queue<payload64>, payload64>},
                         {"boost_spsc", throughput<unplaced<boost_queue<payload64>>, payload64>},
                         {"readerwriterqueue", throughput<unplaced<rwq_queue<payload64>>, payload64>}},
                        placement_arguments(), true);

} // namespace
