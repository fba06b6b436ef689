// Every storage_bytes refuses what its constructor refuses, in the same way:
// a count out of range, and a count whose storage cannot be counted in a
// std::size_t: never wrapped round to a small number, never a loop that does
// not end, whatever order a compiler counts the parts in. Built with UBSan too, so that an overflowing shift
// on the way is caught even where a later part refuses first.
#include <korvant/algorithms.hpp>
#include <korvant/graph.hpp>
#include <korvant/spsc_queue.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string_view>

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
  };
  for (const auto& c : cases) {
    EXPECT_THROW((void)c.bytes(), std::bad_array_new_length) << c.what;
  }
}

// A count that no constructor takes (a capacity lies in 1 .. 2147483647, a
// graph's room for edges in 0 .. 2147483647) is refused as the constructor
// refuses it: a constraint_error naming the count, before any storage is
// counted.
TEST(Storage, CountsOutOfRangeAreRefusedAsTheConstructorRefusesThem) {
  const struct {
    const char* what;
    std::function<std::size_t()> bytes;
    const char* reason;
  } cases[] = {
      {"matrix past size_t", [] { return wide::graph_type::storage_bytes(SIZE_MAX / 2); },
       "room for 9223372036854775807 vertices: at most 2147483647"},
      {"matrix, one past the largest count", [] { return wide::graph_type::storage_bytes(int32_max + 1); },
       "room for 2147483648 vertices: at most 2147483647"},
      {"index table past size_t, matrix",
       [] { return tags_indexed::graph_type::storage_bytes(past_half_of_size_t); },
       "room for 4611686018427387905 vertices: at most 2147483647"},
      {"index table past size_t, edge lists",
       [] { return tags_indexed::sparse_graph_type::storage_bytes(past_half_of_size_t, 1); },
       " vertices: at most"},
      {"index table past size_t, edge lists, near the top",
       [] { return tags_indexed::sparse_graph_type::storage_bytes((std::size_t{1} << 63) - 5, 1); },
       " vertices: at most"},
      {"edge lists, 2^24 vertices and 2^32 edges",
       [] { return wide::sparse_graph_type::storage_bytes(std::size_t{1} << 24, std::size_t{1} << 32); },
       "room for 4294967296 edges: at most 2147483647"},
      {"edge lists, 2^31 vertices and 16 edges",
       [] { return wide::sparse_graph_type::storage_bytes(std::size_t{1} << 31, 16); },
       "room for 2147483648 vertices: at most 2147483647"},
      {"edge lists, no vertex", [] { return wide::sparse_graph_type::storage_bytes(0, 16); },
       "room for 0 vertices: at least 1"},
      {"edge lists, vertices and edges together past size_t",
       [] { return wide::sparse_graph_type::storage_bytes(SIZE_MAX / 32, SIZE_MAX / 16); },
       " vertices: at most"},
      {"queue", [] { return wide::key_queue::queue_type::storage_bytes(SIZE_MAX / 4); }, " items: at most"},
      {"queue of none", [] { return wide::key_queue::queue_type::storage_bytes(0); },
       "room for 0 items: at least 1"},
      {"hand-off queue, largest count",
       [] { return korvant::spsc_queue<int>::queue_type::storage_bytes(SIZE_MAX); },
       "room for 18446744073709551615 items: at most 2147483647"},
      {"hand-off queue, its spare slots past size_t",
       [] { return korvant::spsc_queue<int>::queue_type::storage_bytes(SIZE_MAX - 10); }, " items: at most"},
      {"hand-off queue, its bytes past size_t",
       [] { return korvant::spsc_queue<int>::queue_type::storage_bytes(SIZE_MAX / 4); }, " items: at most"},
      {"workspace", [] { return work::storage_bytes(SIZE_MAX / 8); }, " vertices: at most"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      (void)c.bytes();
      ADD_FAILURE() << "nothing raised";
    } catch (const korvant::constraint_error& refused) {
      EXPECT_NE(std::string_view{refused.message()}.find(c.reason), std::string_view::npos)
          << refused.message();
      EXPECT_TRUE(std::string_view{refused.message()}.starts_with("storage_test.cpp:")) << refused.message();
    }
  }
}

// The same counts a little smaller are counted, not refused.
TEST(Storage, LargestCountableCountsAreCounted) {
  EXPECT_GT(tags_indexed::sparse_graph_type::storage_bytes(int32_max, 1), 4 * int32_max);
  EXPECT_GT(korvant::spsc_queue<char>::queue_type::storage_bytes(int32_max), int32_max);
}

} // namespace
