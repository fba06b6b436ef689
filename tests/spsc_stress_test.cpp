// The hand-off queue between two threads: one producer and one consumer move
// numbered items through queues of capacity 1, 2, 3 and 1,024, each pausing
// at random, and the consumer checks that the items come in order, none lost
// and none twice. A failed try_ form is checked against the other side's own
// count: try_enqueue may fail only if the queue could have been full, and
// try_dequeue only if it could have been empty. Built with ThreadSanitizer
// (the tsan preset), any hand-over without its ordering is a reported race.
// Elements whose copies throw, on both sides, must leave the queue as it was.
// All of it once with one item a call (the consumer looking at the oldest
// item in place now and then), once with runs of items a call.
// KORVANT_STRESS_ITEMS sets the items per run (20,000 by default).
#include <korvant/spsc_queue.hpp>

#include <gtest/gtest.h>

#include <algorithm> // std::min
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <thread>

#include "forms.hpp"

namespace {

std::uint32_t items_per_run() {
  const char* set = std::getenv("KORVANT_STRESS_ITEMS");
  return set != nullptr ? static_cast<std::uint32_t>(std::strtoul(set, nullptr, 10)) : 20'000U;
}

// Per thread: a small generator for pauses and faults.
struct random_bits {
  std::uint32_t state;
  std::uint32_t next() noexcept {
    state ^= state << 13U;
    state ^= state >> 17U;
    state ^= state << 5U;
    return state;
  }
  // Mostly no pause, sometimes a short spin, rarely a yield: both sides
  // in turn run ahead, wait, and catch up.
  void pause() noexcept {
    const std::uint32_t roll = next() % 64;
    if (roll == 0) {
      std::this_thread::yield();
    } else if (roll < 8) {
      for (std::uint32_t spin = next() % 256; spin > 0; --spin) {
        std::atomic_signal_fence(std::memory_order_seq_cst);
      }
    }
  }
};

struct injected_fault {};
// The copies of this thread that are to throw: one in about faults_one_in.
thread_local random_bits fault_bits{0};
thread_local std::uint32_t faults_one_in = 0;

// A numbered item whose copies may throw. It has no move operations on
// purpose: the queue copies, and a move would fall back on the copy anyway.
struct fragile_number { // NOLINT(cppcoreguidelines-special-member-functions)
  std::uint32_t n = 0;
  fragile_number() = default;
  explicit fragile_number(std::uint32_t value) : n(value) {}
  fragile_number(const fragile_number& other) : n(other.n) { maybe_fail(); }
  fragile_number& operator=(const fragile_number& other) {
    maybe_fail();
    n = other.n;
    return *this;
  }
  ~fragile_number() = default;
  static void maybe_fail() {
    if (faults_one_in != 0 && fault_bits.next() % faults_one_in == 0) {
      throw injected_fault{};
    }
  }
};

std::uint32_t number_of(std::uint32_t item) { return item; }
std::uint32_t number_of(const fragile_number& item) { return item.n; }

struct outcome {
  std::uint32_t delivered = 0;
  std::uint32_t out_of_order = 0;
  std::uint32_t first_wrong = 0;
  std::uint32_t full_when_not = 0;
  std::uint32_t empty_when_not = 0;
  std::uint32_t producer_faults = 0;
  std::uint32_t consumer_faults = 0;
};

// Up to this many items a call with enqueue_some and dequeue_some; the
// numbers that a run carries and the room it leaves are checked as for one.
constexpr std::uint32_t longest_run = 5;

// How each side moves items: one a call, runs of up to longest_run copied
// in and out, or runs filled and read in place (claim_some and publish,
// peek_some and release).
enum class calls { single, runs, in_place };

// Each side offers one item a call, or (runs, in place) up to longest_run.
template <typename Queue>
outcome hand_over(Queue& q, std::uint32_t items, std::uint32_t faults, calls how) {
  const bool runs = how != calls::single;
  using item_type = typename std::remove_reference_t<Queue>::unit_type::element_type;
  const auto capacity = static_cast<std::uint32_t>(q.max_size());
  // Each side's own count, published after its call returns: never ahead of
  // the queue's counters.
  std::atomic<std::uint32_t> produced{0};
  std::atomic<std::uint32_t> consumed{0};
  outcome result;
  std::thread producer([&] {
    random_bits bits{0x9E3779B9U};
    fault_bits = random_bits{0x85EBCA6BU};
    faults_one_in = faults;
    for (std::uint32_t next = 0; next < items;) {
      bits.pause();
      const std::uint32_t taken_before = consumed.load(std::memory_order_acquire);
      // Offered: the next one item, or a run of 1 to longest_run.
      const std::uint32_t offered = runs ? std::min(1 + bits.next() % longest_run, items - next) : 1;
      std::uint32_t added = 0;
      // Fewer taken than offered may mean the queue was full: not where a
      // claim stopped at the ring's end, or kept fewer by choice.
      bool fewer_means_full = true;
      try {
        if (how == calls::in_place) {
          if constexpr (requires { q.claim_some(1); }) {
            // Filled where they lie; some of them published.
            const auto claimed = q.claim_some(offered);
            for (std::uint32_t k = 0; k < claimed.size(); ++k) {
              claimed[k] = next + k;
            }
            added = claimed.empty() ? 0 : 1 + bits.next() % static_cast<std::uint32_t>(claimed.size());
            q.publish(added);
            fewer_means_full = claimed.empty();
          }
        } else if (runs) {
          // Each made in place: no copy that could throw before the call.
          const std::array<item_type, longest_run> run{item_type(next), item_type(next + 1),
                                                       item_type(next + 2), item_type(next + 3),
                                                       item_type(next + 4)};
          added = static_cast<std::uint32_t>(q.enqueue_some(std::span{run.data(), offered}));
        } else {
          added = q.try_enqueue(item_type(next)) ? 1 : 0;
        }
      } catch (const injected_fault&) {
        ++result.producer_faults; // the same items again
        continue;
      }
      // Fewer added than offered: the queue was full at some moment, when the
      // consumer had taken at least taken_before.
      if (fewer_means_full && added < offered && next + added - taken_before < capacity) {
        ++result.full_when_not;
      }
      next += added;
      produced.store(next, std::memory_order_release);
    }
  });
  std::thread consumer([&] {
    random_bits bits{0xC2B2AE35U};
    fault_bits = random_bits{0x27D4EB2FU};
    faults_one_in = faults;
    for (std::uint32_t expected = 0; expected < items;) {
      bits.pause();
      const std::uint32_t made_before = produced.load(std::memory_order_acquire);
      const std::uint32_t wanted = runs ? 1 + bits.next() % longest_run : 1;
      std::array<item_type, longest_run> taken_items{};
      std::uint32_t taken = 0;
      // Fewer taken than wanted may mean the queue was empty: not where a
      // look stopped at the ring's end, or took fewer by choice.
      bool fewer_means_empty = true;
      try {
        if (how == calls::in_place) {
          if constexpr (requires { q.peek_some(1); }) {
            // Read where they lie; some of them released.
            const auto held = q.peek_some(wanted);
            taken = held.empty() ? 0 : 1 + bits.next() % static_cast<std::uint32_t>(held.size());
            for (std::uint32_t k = 0; k < taken; ++k) {
              taken_items[k] = held[k];
            }
            q.release(taken);
            fewer_means_empty = held.empty();
          }
        } else if (runs) {
          taken = static_cast<std::uint32_t>(q.dequeue_some(std::span{taken_items.data(), wanted}));
        } else {
          // Now and then a look at the oldest item first: it is the next
          // number, read in place while the producer goes on.
          if (bits.next() % 4 == 0) {
            const item_type* const oldest = q.try_front();
            if (oldest != nullptr && number_of(*oldest) != expected && result.out_of_order++ == 0) {
              result.first_wrong = expected;
            }
          }
          taken = q.try_dequeue(taken_items[0]) ? 1 : 0;
        }
      } catch (const injected_fault&) {
        ++result.consumer_faults; // the items must still be there
        continue;
      }
      // Fewer taken than wanted: the queue held no more at some moment, when
      // the producer had published at least made_before. (The consumer may
      // be ahead of made_before: the producer counts an item after handing
      // it over.)
      if (fewer_means_empty && taken < wanted && made_before > expected + taken) {
        ++result.empty_when_not;
      }
      for (std::uint32_t i = 0; i < taken; ++i) {
        if (number_of(taken_items[i]) != expected && result.out_of_order++ == 0) {
          result.first_wrong = expected;
        }
        ++expected;
      }
      consumed.store(expected, std::memory_order_release);
      result.delivered = expected;
    }
  });
  producer.join();
  consumer.join();
  return result;
}

template <typename Form>
class HandOff : public testing::Test {};
TYPED_TEST_SUITE(HandOff, forms::both, forms::form_name);

template <typename Form, typename Element>
void every_capacity(std::uint32_t faults, calls how = calls::single) {
  using handoff = korvant::spsc_queue<Element, korvant::instance{"STRESS.HANDOFF"}>;
  const std::uint32_t items = items_per_run();
  for (const int capacity : {1, 2, 3, 1024}) {
    SCOPED_TRACE(testing::Message() << "capacity " << capacity << ", " << items << " items");
    Form::template queue<handoff, forms::capacities<1, 2, 3, 1024>>(capacity, [&](auto& q) {
      const outcome seen = hand_over(q, items, faults, how);
      EXPECT_EQ(seen.delivered, items) << "lost items";
      EXPECT_EQ(seen.out_of_order, 0U) << "first wrong item: " << seen.first_wrong;
      EXPECT_EQ(seen.full_when_not, 0U) << "try_enqueue failed with room to spare";
      EXPECT_EQ(seen.empty_when_not, 0U) << "try_dequeue failed with an item waiting";
      if (faults != 0) {
        EXPECT_GT(seen.producer_faults, 0U);
        EXPECT_GT(seen.consumer_faults, 0U);
      }
      EXPECT_TRUE(q.empty());
    });
  }
}

TYPED_TEST(HandOff, NumbersArriveInOrderNoneLostNoneTwice) { every_capacity<TypeParam, std::uint32_t>(0); }

// Copies that throw on either side, about one in a hundred: each failed call
// leaves the queue as it was, so the same item is offered or taken again.
TYPED_TEST(HandOff, ThrowingCopiesOnBothSidesLoseNothing) { every_capacity<TypeParam, fragile_number>(100); }

// The same with runs of items a call, published and given back at once: a
// copy that throws in the middle of a run leaves the whole run where it was.
TYPED_TEST(HandOff, RunsArriveInOrderNoneLostNoneTwice) {
  every_capacity<TypeParam, std::uint32_t>(0, calls::runs);
}
TYPED_TEST(HandOff, RunsWithThrowingCopiesLoseNothing) {
  every_capacity<TypeParam, fragile_number>(100, calls::runs);
}

// Runs filled and read where they lie, none copied by the queue.
TYPED_TEST(HandOff, RunsInPlaceArriveInOrderNoneLostNoneTwice) {
  every_capacity<TypeParam, std::uint32_t>(0, calls::in_place);
}

} // namespace
