// Tests of the bounded queue: ring order across the wrap, errors and the state they leave.
#include <korvant/queue.hpp>
#include <korvant/spsc_queue.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <span>
#include <string>
#include <vector>

#include "source_lines.hpp"

namespace {

using int_queue = korvant::queue<int, korvant::instance{"TEST.INTS"}>;
using text_queue = korvant::queue<std::string, korvant::instance{"TEST.TEXTS"}>;

// An element with no default value and no comparison: all the queue may ask
// of its elements is that they can be copied.
struct token {
  explicit token(int v) : value(v) {}
  int value;
};
using token_queue = korvant::queue<token>;

// Empties q, oldest first. Draining is the only way to see what a queue holds.
template <typename Element = int, typename Queue>
std::vector<Element> drain(Queue& q) {
  std::vector<Element> items;
  Element item{};
  while (!q.empty()) {
    q.dequeue(item);
    items.push_back(item);
  }
  return items;
}

TEST(Queue, NewQueueIsEmptyAndUnderflows) {
  for (const int capacity : {1, 2, 25}) {
    int_queue::queue_type q{capacity};
    EXPECT_EQ(q.max_size(), capacity);
    EXPECT_TRUE(q.empty());
    EXPECT_FALSE(q.full());
    int item = 7;
    EXPECT_THROW(q.dequeue(item), int_queue::underflow);
    EXPECT_EQ(item, 7) << "underflow must not touch the caller's variable";
    EXPECT_TRUE(q.empty());
  }
}

TEST(Queue, CapacityBelowOneIsARangeError) {
  EXPECT_THROW(int_queue::queue_type{0}, korvant::constraint_error);
  EXPECT_THROW(int_queue::queue_type{-3}, korvant::constraint_error);
}

TEST(Queue, CapacityOneHoldsOneItem) {
  int_queue::queue_type q{1};
  for (int round = 0; round < 3; ++round) {
    q.enqueue(round);
    EXPECT_TRUE(q.full());
    EXPECT_FALSE(q.empty());
    EXPECT_THROW(q.enqueue(99), int_queue::overflow);
    int item = -1;
    q.dequeue(item);
    EXPECT_EQ(item, round) << "the held item survives the overflow";
    EXPECT_TRUE(q.empty());
  }
}

// Items leave in the order they came, whatever the ring's position: fill,
// take some, refill across the wrap, repeat, for every offset of the ring.
TEST(Queue, KeepsOrderAcrossTheWrap) {
  constexpr int capacity = 5;
  for (int offset = 0; offset < capacity; ++offset) {
    int_queue::queue_type q{capacity};
    int next_in = 0;
    int next_out = 0;
    for (int i = 0; i < offset; ++i) {
      q.enqueue(next_in++);
      int item = 0;
      q.dequeue(item);
      ASSERT_EQ(item, next_out++);
    }
    while (!q.full()) {
      q.enqueue(next_in++);
    }
    EXPECT_THROW(q.enqueue(-1), int_queue::overflow);
    int item = 0;
    q.dequeue(item);
    EXPECT_EQ(item, next_out++);
    q.enqueue(next_in++);
    EXPECT_TRUE(q.full());
    for (const int got : drain(q)) {
      EXPECT_EQ(got, next_out++);
    }
    EXPECT_EQ(next_in, next_out);
  }
}

TEST(Queue, OverflowLeavesTheQueueAsItWas) {
  int_queue::queue_type q{3};
  q.enqueue(1);
  int item = 0;
  q.dequeue(item); // the held range now wraps
  q.enqueue(2);
  q.enqueue(3);
  q.enqueue(4);
  EXPECT_THROW(q.enqueue(5), int_queue::overflow);
  EXPECT_TRUE(q.full());
  EXPECT_EQ(drain(q), (std::vector<int>{2, 3, 4}));
}

TEST(Queue, ClearEmptiesAndRestartsFromTheFirstSlot) {
  int_queue::queue_type q{3};
  q.clear(); // on a new queue: nothing to see, nothing raised
  EXPECT_TRUE(q.empty());
  q.enqueue(1);
  q.enqueue(2);
  q.enqueue(3);
  q.clear();
  q.clear();
  EXPECT_TRUE(q.empty());
  EXPECT_FALSE(q.full());
  int item = 0;
  EXPECT_THROW(q.dequeue(item), int_queue::underflow) << "no cleared item comes back";
  q.enqueue(4);
  q.enqueue(5);
  q.enqueue(6);
  EXPECT_TRUE(q.full()) << "after clear the whole capacity is free again";
  EXPECT_EQ(drain(q), (std::vector<int>{4, 5, 6}));
}

TEST(Queue, HoldsCopiesOfNonTrivialElements) {
  text_queue::queue_type q{2};
  std::string original = "first";
  q.enqueue(original);
  original = "changed";
  q.enqueue(std::string(100, 'x')); // no small-string optimisation to hide behind
  std::string item = "untouched";
  q.dequeue(item);
  EXPECT_EQ(item, "first");
  q.dequeue(item);
  EXPECT_EQ(item, std::string(100, 'x'));
  EXPECT_THROW(q.dequeue(item), text_queue::underflow);
  EXPECT_EQ(item, std::string(100, 'x'));
}

TEST(Queue, NeedsNeitherDefaultValuesNorComparison) {
  token_queue::queue_type q{2};
  q.enqueue(token{1});
  q.enqueue(token{2});
  token item{0};
  q.dequeue(item);
  EXPECT_EQ(item.value, 1);
}

// Each message names the line of its own raise, inside the failing
// operation, then the line where the instance was written.
TEST(Queue, ErrorsNameTheirRaiseAndTheirInstance) {
  struct failing {
    const char* operation;
    std::function<void(int_queue::queue_type&)> call;
    const char* full_name;
    const char* raise;
  };
  const std::vector<failing> cases{
      {"enqueue", [](auto& q) { q.enqueue(2); }, "TEST.INTS.OVERFLOW",
       "raise(overflow(KORVANT_DETAIL_HERE))"},
      {"dequeue",
       [](auto& q) {
         int item = 0;
         q.dequeue(item);
         q.dequeue(item);
       },
       "TEST.INTS.UNDERFLOW", "raise(underflow(KORVANT_DETAIL_HERE))"},
  };
  for (const failing& c : cases) {
    SCOPED_TRACE(c.operation);
    int_queue::queue_type q{1};
    q.enqueue(1);
    try {
      c.call(q);
      ADD_FAILURE() << "nothing raised";
    } catch (const korvant::error& raised) {
      EXPECT_STREQ(raised.full_name(), c.full_name);
      const std::vector<named_place> places = places_in(raised.message());
      ASSERT_EQ(places.size(), 2U) << raised.message();
      EXPECT_EQ(places[0].unit, "queue.hpp");
      EXPECT_THAT(source_line(places[0]), testing::HasSubstr(c.raise));
      EXPECT_EQ(enclosing_operation(places[0]), c.operation);
      EXPECT_EQ(places[1].unit, "queue_test.cpp");
      EXPECT_THAT(source_line(places[1]), testing::HasSubstr(R"(instance{"TEST.INTS"})"));
    }
  }
}

TEST(Queue, EachInstanceHasItsOwnErrors) {
  using other = korvant::queue<int, korvant::instance{"TEST.OTHER"}>;
  static_assert(!std::is_same_v<other::overflow, int_queue::overflow>);
  other::queue_type q{1};
  q.enqueue(1);
  bool caught_as_own = false;
  try {
    try {
      q.enqueue(2);
    } catch (const int_queue::overflow&) {
      FAIL() << "caught as another instance's overflow";
    }
  } catch (const other::overflow&) {
    caught_as_own = true;
  }
  EXPECT_TRUE(caught_as_own);
  EXPECT_STREQ(korvant::queue<int>::overflow::name.text, "QUEUE.OVERFLOW");
}

// A buffer of storage_bytes is enough for the hand-off queue, wherever it
// starts, and the capacity it was made with is all there: its ring is longer
// than the capacity, and storage_bytes has to count the extra slots too.
TEST(HandOffQueue, StorageBytesAreEnoughAtAnyAlignment) {
  using handoff = korvant::spsc_queue<char, korvant::instance{"TEST.HANDOFF"}>;
  constexpr int capacity = 5;
  constexpr std::size_t need = handoff::queue_type::storage_bytes(capacity);
  alignas(std::max_align_t) std::array<std::byte, need + alignof(std::max_align_t)> memory{};
  for (std::size_t offset = 0; offset < alignof(std::max_align_t); ++offset) {
    std::pmr::monotonic_buffer_resource exact{memory.data() + offset, need, std::pmr::null_memory_resource()};
    handoff::queue_type q(capacity, &exact);
    for (int round = 0; round < 100; ++round) { // round the ring many times
      for (int n = 0; n < capacity; ++n) {
        ASSERT_TRUE(q.try_enqueue(static_cast<char>(n))) << "offset " << offset << ", round " << round;
      }
      EXPECT_FALSE(q.try_enqueue('x'));
      EXPECT_EQ(q.length(), capacity);
      char item = 0;
      for (int n = 0; n < capacity - round % 3; ++n) {
        ASSERT_TRUE(q.try_dequeue(item));
        ASSERT_EQ(item, static_cast<char>(n));
      }
      q.clear();
      ASSERT_TRUE(q.empty());
    }
  }
}

// The hand-off queue's slots start on a line of their own, wherever their
// storage comes from: an item of a line's size lies in one line, never
// across two, and no other data shares a slot's line (a 64-byte item moved
// at a third of its speed where its storage happened to land otherwise).
struct line_item {
  std::uint64_t n;
  char rest[56];
};
TEST(HandOffQueue, SlotsStartOnALineOfTheirOwn) {
  using lines = korvant::spsc_queue<line_item, korvant::instance{"TEST.LINES"}>;
  constexpr std::size_t line = 128; // two cache lines, fetched together
  const auto first_slot = [](auto& q) {
    const std::span<line_item> free = q.claim_some(1);
    EXPECT_EQ(free.size(), 1U);
    return reinterpret_cast<std::uintptr_t>(free.data());
  };
  constexpr std::size_t need = lines::queue_type::storage_bytes(4);
  alignas(line) std::array<std::byte, need + line> memory{};
  for (std::size_t offset = 0; offset < line; offset += 8) {
    std::pmr::monotonic_buffer_resource exact{memory.data() + offset, need, std::pmr::null_memory_resource()};
    lines::queue_type q(4, &exact);
    EXPECT_EQ(first_slot(q) % line, 0U) << "offset " << offset;
  }
  lines::queue_type from_heap(4);
  EXPECT_EQ(first_slot(from_heap) % line, 0U);
  const auto inside = std::make_unique<lines::inline_queue_type<4>>();
  EXPECT_EQ(first_slot(*inside) % line, 0U);
}

} // namespace
