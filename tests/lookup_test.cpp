// The two lookups of the graph agree: long random runs of every operation,
// errors included, drive a linear and an indexed graph side by side, over a
// plain key and over one whose hashes collide on purpose.
#include <korvant/graph.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>

namespace {

// Keys whose hashes fall into three values: every probe meets other keys.
struct crowded_key {
  int value;
  bool operator==(const crowded_key&) const = default;
};
struct crowded_hash {
  std::size_t operator()(const crowded_key& key) const { return static_cast<std::size_t>(key.value % 3); }
};

struct station {
  int id;
  int payload;
};

int key_function_calls = 0;
int hash_calls = 0;
int station_id(const station& s) {
  ++key_function_calls;
  return s.id;
}
crowded_key crowded_id(const station& s) { return {s.id}; }
struct counted_hash {
  std::size_t operator()(int key) const {
    ++hash_calls;
    return std::hash<int>{}(key);
  }
};

using plain_linear = korvant::graph<station, int, int, station_id, korvant::instance{"LOOKUP.GRAPH"}>;
using plain_indexed = korvant::graph<station, int, int, station_id, korvant::instance{"LOOKUP.GRAPH"},
                                     korvant::indexed_lookup<>>;
using crowded_linear =
    korvant::graph<station, crowded_key, int, crowded_id, korvant::instance{"LOOKUP.GRAPH"}>;
using crowded_indexed =
    korvant::graph<station, crowded_key, int, crowded_id, korvant::instance{"LOOKUP.GRAPH"},
                   korvant::indexed_lookup<crowded_hash>>;

// One random call, the same for both graphs.
struct call {
  unsigned kind;
  int a;
  int b;
  int value;
  int room;
};

template <typename Key>
std::string key_text(const Key& key) {
  if constexpr (std::is_same_v<Key, int>) {
    return std::to_string(key);
  } else {
    return std::to_string(key.value);
  }
}

// Everything a call shows: what it returns or delivers, or the error it raises.
template <typename Graph>
std::string apply(typename Graph::graph_type& g, const call& c) {
  using key = typename Graph::key_type;
  const key a{c.a};
  const key b{c.b};
  const auto listed = [](typename Graph::key_queue::queue_type& q) {
    std::string text;
    key next{};
    while (q.try_dequeue(next)) {
      text += key_text(next) + ' ';
    }
    return text;
  };
  try {
    switch (c.kind) {
    case 0:
      g.clear();
      return "";
    case 1:
      g.add_vertex({c.a, c.value});
      return "";
    case 2:
      return g.try_add_vertex({c.a, c.value}) ? "added" : "refused";
    case 3:
      g.add_edge({a, b}, c.value);
      return "";
    case 4:
      return std::to_string(g.weight_of({a, b}));
    case 5: {
      const std::optional<int> weight = g.try_weight_of({a, b});
      return weight ? std::to_string(*weight) : "none";
    }
    case 6: {
      station s{-1, -1};
      g.retrieve(a, s);
      return std::to_string(s.id) + ':' + std::to_string(s.payload);
    }
    case 7: {
      typename Graph::key_queue::queue_type q{c.room};
      g.get_adjacent_vertices(a, q);
      return listed(q);
    }
    case 8: {
      typename Graph::key_queue::queue_type q{c.room};
      const bool all = g.try_get_adjacent_vertices(a, q);
      return (all ? "all " : "part ") + listed(q);
    }
    case 9:
      g.mark_vertex(a);
      return "";
    case 10:
      return g.marked(a) ? "marked" : "unmarked";
    case 11:
      g.clear_all_marks();
      return "";
    case 12:
      return g.contains(a) ? "present" : "absent";
    default:
      return g.edge_defined({a, b}) ? "edge" : "no edge";
    }
  } catch (const korvant::error& raised) {
    return raised.full_name();
  }
}

template <typename Linear, typename Indexed>
void run_side_by_side() {
  for (const int capacity : {1, 3, 8, 33}) {
    for (const std::uint32_t seed : {11U, 12U, 13U}) {
      std::mt19937 random{seed};
      typename Linear::graph_type linear{capacity};
      typename Indexed::graph_type indexed{capacity};
      // Keys from a range a little wider than the capacity: some absent, some present.
      const int universe = capacity + 4;
      for (int step = 0; step < 6000; ++step) {
        // Clears are rare, so that graphs fill up between them.
        auto kind = static_cast<unsigned>(random() % 14);
        if (kind == 0 && random() % 16 != 0) {
          kind = 1;
        }
        const call c{kind, static_cast<int>(random() % static_cast<unsigned>(universe)),
                     static_cast<int>(random() % static_cast<unsigned>(universe)),
                     static_cast<int>(random() % 100), static_cast<int>(1 + random() % 4)};
        ASSERT_EQ(apply<Indexed>(indexed, c), apply<Linear>(linear, c))
            << "capacity " << capacity << ", seed " << seed << ", step " << step << ", call " << c.kind
            << " (" << c.a << ", " << c.b << ")";
      }
    }
  }
}

TEST(Lookup, IndexedAgreesWithLinear) { run_side_by_side<plain_linear, plain_indexed>(); }
TEST(Lookup, IndexedAgreesWithLinearWhenHashesCollide) {
  run_side_by_side<crowded_linear, crowded_indexed>();
}

// The indexed lookup calls the key function only when a vertex is added, and
// the hash once per key looked up.
TEST(Lookup, IndexedCallsKeyFunctionOnceAndHashOncePerKey) {
  using counted = korvant::graph<station, int, int, station_id, korvant::instance{"LOOKUP.COUNTED"},
                                 korvant::indexed_lookup<counted_hash>>;
  counted::graph_type g{8};
  key_function_calls = 0;
  hash_calls = 0;
  for (int id = 0; id < 8; ++id) {
    g.add_vertex({id, id});
  }
  EXPECT_EQ(key_function_calls, 8);
  EXPECT_EQ(hash_calls, 8);
  key_function_calls = 0;
  hash_calls = 0;
  g.add_edge({7, 0}, 1);
  (void)g.weight_of({7, 0});
  station s{};
  g.retrieve(5, s);
  counted::key_queue::queue_type q{8};
  g.get_adjacent_vertices(7, q);
  EXPECT_EQ(key_function_calls, 0) << "keys are kept, not computed again";
  EXPECT_EQ(hash_calls, 6);
}

// Clearing forgets every key at once, however full the table was.
TEST(Lookup, ClearForgetsEveryKey) {
  plain_indexed::graph_type g{4};
  for (int round = 0; round < 3; ++round) {
    for (int id = 0; id < 4; ++id) {
      g.add_vertex({10 * round + id, round});
    }
    EXPECT_THROW(g.add_vertex({99, 0}), plain_indexed::overflow);
    g.clear();
    for (int id = 0; id < 4; ++id) {
      EXPECT_FALSE(g.contains(10 * round + id)) << round << ' ' << id;
    }
  }
}

TEST(Lookup, IndexedStorageIsCounted) {
  EXPECT_GT(plain_indexed::graph_type::storage_bytes(25), plain_linear::graph_type::storage_bytes(25));
  EXPECT_THROW((void)plain_linear::graph_type::storage_bytes(SIZE_MAX / 2), std::bad_array_new_length)
      << "a matrix that cannot be counted";
}

} // namespace
