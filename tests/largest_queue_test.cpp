// The hand-off queue at its largest capacity, 2,147,483,647 items of one
// byte, kept full while the consumer goes once round the whole ring: its
// indices and their sums then come near 2^32. Built optimised, as it moves
// 4 GB; skipped where the machine has not the memory for it.
#include <korvant/spsc_queue.hpp>

#include <gtest/gtest.h>

#include <unistd.h> // sysconf

#include <cstddef>
#include <cstdint>
#include <cstring> // std::memcmp
#include <memory>
#include <span>
#include <vector>

namespace {

using bytes = korvant::spsc_queue<unsigned char, korvant::instance{"TEST.BYTES"}>;
constexpr std::int64_t largest = 2147483647;

bool memory_for(std::int64_t bytes_needed) {
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  return pages > 0 && page > 0 && static_cast<std::int64_t>(pages) * page > bytes_needed;
}

// Item n is n mod 251: a prime, so that no run of a round size lines up with
// the pattern and a run delivered from the wrong place shows.
constexpr std::size_t pattern_period = 251;
constexpr std::size_t run = std::size_t{1} << 20;

TEST(HandOffQueue, LargestCapacityStaysExactOnceRoundTheRing) {
  if (!memory_for(3 * largest)) {
    GTEST_SKIP() << "not enough free memory for a 2 GB queue";
  }
  const auto q = std::make_unique<bytes::queue_type>(static_cast<int>(largest));
  std::vector<unsigned char> pattern(run + pattern_period);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    pattern[i] = static_cast<unsigned char>(i % pattern_period);
  }
  std::vector<unsigned char> into(run);
  std::int64_t sent = 0;
  std::int64_t taken = 0;
  // The producer offers runs until one is cut short: exactly the free room
  // must be taken, and the queue is then full.
  const auto fill = [&] {
    for (;;) {
      const std::int64_t room = largest - (sent - taken);
      const std::size_t offered =
          room < static_cast<std::int64_t>(run) ? static_cast<std::size_t>(room) + 7 : run;
      const std::int32_t added = q->enqueue_some(std::span<const unsigned char>{pattern}.subspan(
          static_cast<std::size_t>(sent) % pattern_period, offered));
      ASSERT_EQ(added, room < static_cast<std::int64_t>(offered) ? room : static_cast<std::int64_t>(offered))
          << "after " << sent << " sent and " << taken << " taken";
      sent += added;
      if (sent - taken == largest) {
        ASSERT_FALSE(q->try_enqueue(0)) << "full, after " << taken << " taken";
        ASSERT_EQ(q->length(), largest) << "after " << taken << " taken";
        return;
      }
    }
  };
  const auto take = [&](std::size_t count) {
    const std::int32_t got = q->dequeue_some(std::span<unsigned char>{into}.first(count));
    ASSERT_EQ(got, static_cast<std::int32_t>(count)) << "after " << taken << " taken";
    ASSERT_EQ(std::memcmp(into.data(), &pattern[static_cast<std::size_t>(taken) % pattern_period], count), 0)
        << "a run wrong after " << taken << " taken";
    taken += got;
  };
  fill();
  // Once round the ring and a little more, in long runs; but one item at a
  // time around the end of the first lap, where the consumer's index passes
  // the ring's last slots, wherever exactly they are.
  constexpr std::int64_t seam = largest + 1;
  constexpr std::int64_t near = 1 << 12;
  while (taken < seam + 2 * near && !testing::Test::HasFatalFailure()) {
    const bool at_seam = taken >= seam - near && taken < seam + near;
    take(at_seam ? 1 : run);
    if (!testing::Test::HasFatalFailure()) {
      fill();
    }
  }
}

} // namespace
