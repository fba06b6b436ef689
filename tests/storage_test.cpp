// Every storage_bytes refuses a count whose storage cannot be counted in a
// std::size_t, as the constructor refuses it: never wrapped round to a small
// number, never a loop that does not end, whatever order a compiler counts
// the parts in. Built with UBSan too, so that an overflowing shift on the way
// is caught even where a later part refuses first.
#include <korvant/algorithms.hpp>
#include <korvant/graph.hpp>
#include <korvant/spsc_queue.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>

namespace {

struct wide_vertex {
  std::int64_t id;
  std::int64_t more;
};
std::int64_t wide_id(const wide_vertex& v) { return v.id; }
short short_id(const short& v) { return v; }
// Two bytes of vertex and key: only the index's table is too big to count.
enum class tag : std::uint16_t {};
constexpr tag tag_of(const tag& t) { return t; }
struct tag_hash {
  std::size_t operator()(tag t) const { return static_cast<std::size_t>(t); }
};

using wide = korvant::graph<wide_vertex, std::int64_t, int, wide_id>;
using wide_short = korvant::graph<wide_vertex, std::int64_t, short, wide_id>;
using shorts_indexed = korvant::graph<short, short, short, short_id, korvant::instance::anonymous("G"),
                                      korvant::indexed_lookup<>>;
using tags_indexed = korvant::graph<tag, tag, char, tag_of, korvant::instance::anonymous("G"),
                                    korvant::indexed_lookup<tag_hash>>;
using work = korvant::search<wide>::workspace_type;

constexpr std::size_t int32_max = 2147483647;
constexpr std::size_t past_half_of_size_t = (std::size_t{1} << 62) + 1;

TEST(Storage, CountsThatCannotBeCountedAreRefused) {
  const struct {
    const char* what;
    std::function<std::size_t()> bytes;
  } cases[] = {
      {"indexed graph, largest count", [] { return shorts_indexed::graph_type::storage_bytes(int32_max); }},
      {"linear graph, 16-byte vertex", [] { return wide_short::graph_type::storage_bytes(int32_max); }},
      {"linear graph, 16-byte vertex, int weights",
       [] { return wide::graph_type::storage_bytes(1518500249); }},
      {"matrix past size_t", [] { return wide::graph_type::storage_bytes(SIZE_MAX / 2); }},
      {"index table past size_t, matrix",
       [] { return tags_indexed::graph_type::storage_bytes(past_half_of_size_t); }},
      {"index table past size_t, edge lists",
       [] { return tags_indexed::sparse_graph_type::storage_bytes(past_half_of_size_t, 1); }},
      {"index table past size_t, edge lists, near the top",
       [] { return tags_indexed::sparse_graph_type::storage_bytes((std::size_t{1} << 63) - 5, 1); }},
      {"queue", [] { return wide::key_queue::queue_type::storage_bytes(SIZE_MAX / 4); }},
      {"hand-off queue, largest count",
       [] { return korvant::spsc_queue<int>::queue_type::storage_bytes(SIZE_MAX); }},
      {"hand-off queue, its spare slots past size_t",
       [] { return korvant::spsc_queue<int>::queue_type::storage_bytes(SIZE_MAX - 10); }},
      {"hand-off queue, its bytes past size_t",
       [] { return korvant::spsc_queue<int>::queue_type::storage_bytes(SIZE_MAX / 4); }},
      {"workspace", [] { return work::storage_bytes(SIZE_MAX / 8); }},
      {"edge lists, vertices and edges together past size_t",
       [] { return wide::sparse_graph_type::storage_bytes(SIZE_MAX / 32, SIZE_MAX / 16); }},
  };
  for (const auto& c : cases) {
    EXPECT_THROW((void)c.bytes(), std::bad_array_new_length) << c.what;
  }
}

// The same counts a little smaller are counted, not refused.
TEST(Storage, LargestCountableCountsAreCounted) {
  EXPECT_GT(tags_indexed::sparse_graph_type::storage_bytes(std::size_t{1} << 40, 1), std::size_t{1} << 44);
  EXPECT_GT(korvant::spsc_queue<char>::queue_type::storage_bytes(int32_max), int32_max);
}

} // namespace
