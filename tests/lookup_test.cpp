// The two lookups of the graph agree: long random runs of every operation,
// errors included, drive a linear and an indexed graph side by side, over a
// plain key and over one whose hashes collide on purpose.
#include <korvant/algorithms.hpp>
#include <korvant/graph.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "forms.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <numeric> // std::iota
#include <optional>
#include <random>
#include <string>
#include <vector>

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
// The capacities of the side-by-side runs, and the rooms of their key queues
// (1 to 4), which the inline forms are made for.
using side_by_side_capacities = forms::capacities<1, 3, 8, 33>;
using rooms = forms::capacities<1, 2, 3, 4>;

// QueueForm gives the key queues that successors are listed into.
template <typename Graph, typename QueueForm, typename G>
std::string apply(G& g, const call& c) {
  using key = typename Graph::key_type;
  const key a{c.a};
  const key b{c.b};
  const auto listed = [](auto& q) {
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
      std::string shown;
      QueueForm::template queue<typename Graph::key_queue, rooms>(c.room, [&](auto& q) {
        g.get_adjacent_vertices(a, q);
        shown = listed(q);
      });
      return shown;
    }
    case 8: {
      std::string shown;
      QueueForm::template queue<typename Graph::key_queue, rooms>(c.room, [&](auto& q) {
        const bool all = g.try_get_adjacent_vertices(a, q);
        shown = (all ? "all " : "part ") + listed(q);
      });
      return shown;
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
    case 13:
      return g.edge_defined({a, b}) ? "edge" : "no edge";
    case 14: {
      std::string shown = std::to_string(g.size()) + (g.empty() ? " empty, " : " held, ") +
                          std::to_string(g.num_edges()) + " edges:";
      for (const auto& [vertex_key, v] : g.vertices()) {
        shown += ' ' + key_text(vertex_key) + '/' + std::to_string(v.payload);
      }
      for (const auto& [from, to, weight] : g.edges()) {
        shown += ' ' + key_text(from) + '>' + key_text(to) + '=' + std::to_string(weight);
      }
      return shown;
    }
    default: {
      std::string shown;
      for (const auto& [to, weight] : g.out_edges(a)) {
        shown += key_text(to) + '=' + std::to_string(weight) + ' ';
      }
      return shown;
    }
    }
  } catch (const korvant::error& raised) {
    return raised.full_name();
  }
}

// The linear graph in one form beside the indexed one in the other, so that
// the forms are compared too.
template <typename Linear, typename Indexed, typename LinearForm, typename IndexedForm>
void run_side_by_side() {
  for (const int capacity : {1, 3, 8, 33}) {
    for (const std::uint32_t seed : {11U, 12U, 13U}) {
      LinearForm::template graph<Linear, side_by_side_capacities>(capacity, [&](auto& linear) {
        IndexedForm::template graph<Indexed, side_by_side_capacities>(capacity, [&](auto& indexed) {
          std::mt19937 random{seed};
          // Keys from a range a little wider than the capacity: some absent, some present.
          const int universe = capacity + 4;
          for (int step = 0; step < 6000; ++step) {
            // Clears are rare, so that graphs fill up between them.
            auto kind = static_cast<unsigned>(random() % 16);
            if (kind == 0 && random() % 16 != 0) {
              kind = 1;
            }
            const call c{kind, static_cast<int>(random() % static_cast<unsigned>(universe)),
                         static_cast<int>(random() % static_cast<unsigned>(universe)),
                         static_cast<int>(random() % 100), static_cast<int>(1 + random() % 4)};
            // Each graph lists into the other's form of queue: every form
            // of graph takes a key queue of either form.
            ASSERT_EQ((apply<Indexed, LinearForm>(indexed, c)), (apply<Linear, IndexedForm>(linear, c)))
                << "capacity " << capacity << ", seed " << seed << ", step " << step << ", call " << c.kind
                << " (" << c.a << ", " << c.b << ")";
          }
        });
      });
      if (testing::Test::HasFatalFailure()) {
        return;
      }
    }
  }
}

// Each form of the indexed graph beside the linear one in the other form,
// with its edges in a matrix: a sparse graph is compared with a matrix one.
template <typename Form>
class LookupForms : public testing::Test {};
TYPED_TEST_SUITE(LookupForms, forms::graph_forms, forms::form_name);

template <typename Form>
using other_form =
    std::conditional_t<std::is_base_of_v<forms::inside, Form>, forms::at_creation, forms::inside>;

TYPED_TEST(LookupForms, IndexedAgreesWithLinear) {
  run_side_by_side<plain_linear, plain_indexed, other_form<TypeParam>, TypeParam>();
}
TYPED_TEST(LookupForms, IndexedAgreesWithLinearWhenHashesCollide) {
  run_side_by_side<crowded_linear, crowded_indexed, other_form<TypeParam>, TypeParam>();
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

// The table's epochs run out after 2^32 - 1 clears: the table is swept
// then, and the keys of the first epoch, whose entries carry the stamp the
// epochs start again from, must not read as present.
TEST(Lookup, IndexEpochsWrap) {
  plain_indexed::inline_graph_type<4> g;
  for (int id = 0; id < 4; ++id) {
    g.add_vertex({id, 0});
  }
  using epochs = korvant::detail::graph_probe;
  epochs::key_index_epoch(g) = korvant::detail::index_epoch{0xFFFFFFFFU - 3};
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    g.clear();
    for (int id = 0; id < 4; ++id) {
      EXPECT_FALSE(g.contains(id)) << id;
    }
    g.add_vertex({round, 0});
    for (int id = 0; id < 4; ++id) {
      EXPECT_EQ(g.contains(id), id == round) << id;
    }
  }
  EXPECT_LT(static_cast<std::uint32_t>(epochs::key_index_epoch(g)), 4U) << "the epochs started again";
}

// Integer keys in steps, hashed by the identity as std::hash hashes them,
// spread over the table as random keys do: few comparisons per lookup on
// average, and no long probe. A stride that shares factors with the table,
// or that only moves high bits, must not pile keys up on a few homes.
int comparisons = 0;
struct counted_int {
  std::uint64_t value;
  friend bool operator==(const counted_int& a, const counted_int& b) {
    ++comparisons;
    return a.value == b.value;
  }
};
struct identity_hash {
  std::size_t operator()(const counted_int& key) const { return static_cast<std::size_t>(key.value); }
};
counted_int counted_of(const counted_int& v) { return v; }
using stepped = korvant::graph<counted_int, counted_int, int, counted_of, korvant::instance{"LOOKUP.STEPPED"},
                               korvant::indexed_lookup<identity_hash>>;

struct probe_cost {
  double average;
  int longest;
};
template <typename NextKey>
probe_cost lookup_cost(int count, NextKey next_key) {
  stepped::graph_type g{count};
  std::vector<counted_int> keys;
  for (int i = 0; i < count; ++i) {
    keys.push_back(next_key(i));
    g.add_vertex(keys.back());
  }
  probe_cost cost{0, 0};
  for (const counted_int& key : keys) {
    comparisons = 0;
    EXPECT_TRUE(g.contains(key));
    cost.average += comparisons;
    cost.longest = std::max(cost.longest, comparisons);
  }
  cost.average /= count;
  return cost;
}

TEST(Lookup, SteppedIntegerKeysSpreadAsRandomOnes) {
  struct stepping {
    int count;
    std::uint64_t stride;
  };
  constexpr stepping cases[] = {
      {2048, 37},        {2048, 1},    {2048, 1024},       {64, 1ULL << 33},
      {300, 1000000000}, {1000, 4096}, {4096, 1ULL << 32}, {500, 0x9E3779B97F4A7C15ULL}};
  for (const stepping& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " keys in steps of " << c.stride);
    std::mt19937_64 random{static_cast<std::uint64_t>(c.count)};
    const probe_cost at_random = lookup_cost(c.count, [&](int) { return counted_int{random()}; });
    const probe_cost stepped_keys = lookup_cost(
        c.count, [&](int i) { return counted_int{5 + c.stride * static_cast<std::uint64_t>(i)}; });
    EXPECT_LE(stepped_keys.average, at_random.average + 0.5);
    EXPECT_LE(stepped_keys.longest, 2 * at_random.longest + 2);
  }
}

TEST(Lookup, IndexedStorageIsCounted) {
  EXPECT_GT(plain_indexed::graph_type::storage_bytes(25), plain_linear::graph_type::storage_bytes(25));
}

} // namespace

namespace {

// Numbered keys: the vertex in slot s has key First + s, found by arithmetic,
// with no storage beside the vertices; any key that numbers no vertex held,
// of any integer type and however far out, is absent.
template <typename Key, long long First>
struct numbered {
  static constexpr Key key_of(const Key& k) { return k; }
  using graph = korvant::graph<Key, Key, int, key_of, korvant::instance{"LOOKUP.NUMBERED"},
                               korvant::dense_lookup<First>>;
};

template <typename Key, long long First>
void numbered_keys_find_exactly_their_vertices(const std::vector<Key>& absent) {
  using graph = typename numbered<Key, First>::graph;
  SCOPED_TRACE(testing::Message() << "first key " << First);
  typename graph::graph_type g{4};
  const Key first = static_cast<Key>(First);
  EXPECT_FALSE(g.contains(first));
  g.add_vertex(first);
  g.add_vertex(static_cast<Key>(first + 1));
  EXPECT_TRUE(g.contains(first));
  EXPECT_TRUE(g.contains(static_cast<Key>(first + 1)));
  for (const Key key : absent) {
    EXPECT_FALSE(g.contains(key)) << +key;
    EXPECT_THROW(g.mark_vertex(key), typename graph::vertex_error) << +key;
  }
  // Added out of order, or again: refused, and the graph as it was.
  EXPECT_EQ(g.try_add_vertex(static_cast<Key>(first + 3)).status,
            korvant::add_vertex_status::key_out_of_order);
  try {
    g.add_vertex(static_cast<Key>(first + 3));
    ADD_FAILURE() << "added out of order";
  } catch (const typename graph::vertex_error& raised) {
    EXPECT_THAT(std::string{raised.message()},
                testing::EndsWith(" key " + std::to_string(+static_cast<Key>(first + 3)) +
                                  " out of order: the next key is " +
                                  std::to_string(+static_cast<Key>(first + 2))));
  }
  EXPECT_EQ(g.try_add_vertex(first).status, korvant::add_vertex_status::key_present);
  EXPECT_EQ(g.size(), 2);
  g.add_vertex(static_cast<Key>(first + 2));
  g.add_vertex(static_cast<Key>(first + 3));
  EXPECT_THROW(g.add_vertex(static_cast<Key>(first + 4)), typename graph::overflow)
      << "the next number, but full";
  g.add_edge(static_cast<Key>(first + 3), first, 7);
  std::vector<Key> keys;
  for (const auto& [key, vertex] : g.vertices()) {
    EXPECT_EQ(key, vertex);
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<Key>{first, static_cast<Key>(first + 1), static_cast<Key>(first + 2),
                                    static_cast<Key>(first + 3)}));
  EXPECT_EQ(g.weight_of({static_cast<Key>(first + 3), first}), 7);
  g.clear();
  EXPECT_FALSE(g.contains(first));
  EXPECT_THROW(g.add_vertex(static_cast<Key>(first + 1)), typename graph::vertex_error)
      << "numbering starts again";
  g.add_vertex(first);
}

TEST(Lookup, NumberedKeysFindExactlyTheirVertices) {
  numbered_keys_find_exactly_their_vertices<int, 0>({-1, 4, 2, INT32_MAX, INT32_MIN});
  numbered_keys_find_exactly_their_vertices<int, -3>({-4, 1, 0, INT32_MIN});
  numbered_keys_find_exactly_their_vertices<std::int64_t, 1'000'000'000'000>(
      {0, -1, 999'999'999'999, INT64_MAX});
  numbered_keys_find_exactly_their_vertices<std::uint64_t, 5>(
      {0, 4, 9, UINT64_MAX, UINT64_MAX - 1, 1ULL << 63});
  numbered_keys_find_exactly_their_vertices<std::uint8_t, 250>({0, 249, 254, 255});
  numbered_keys_find_exactly_their_vertices<std::int16_t, -32768>({32767, -32766, -1});
}

TEST(Lookup, NumberedKeysKeepNothingBesideTheVertices) {
  using by_number = numbered<int, 0>::graph;
  using plain = korvant::graph<int, int, int, numbered<int, 0>::key_of>;
  EXPECT_EQ(by_number::graph_type::storage_bytes(1000), plain::graph_type::storage_bytes(1000));
  EXPECT_EQ(by_number::sparse_graph_type::storage_bytes(1000, 4000),
            plain::sparse_graph_type::storage_bytes(1000, 4000));
  constexpr bool same_size = sizeof(by_number::inline_graph_type<50>) == sizeof(plain::inline_graph_type<50>);
  EXPECT_TRUE(same_size);
  // Each instance says what finding a key costs it.
  static_assert(by_number::key_cost == korvant::lookup_cost::subtraction);
  static_assert(plain::key_cost == korvant::lookup_cost::scan);
  static_assert(korvant::graph<int, int, int, numbered<int, 0>::key_of, korvant::instance::anonymous("GRAPH"),
                               korvant::indexed_lookup<>>::key_cost == korvant::lookup_cost::hash);
}

// One-byte vertices that are their own keys are looked for among the
// vertices' bytes at once: every value is found in its own slot, and none
// beyond the vertices held (bytes a cleared graph left in its slots included).
enum class node : std::uint8_t {};
constexpr node node_itself(node n) { return n; }
constexpr node node_flipped(node n) { return static_cast<node>(static_cast<std::uint8_t>(n) ^ 1U); }
static_assert(korvant::detail::byte_keys_of_themselves<node, node, node_itself>());
static_assert(!korvant::detail::byte_keys_of_themselves<node, node, node_flipped>());

template <typename Graph>
void byte_keys_find_their_own_slots(Graph& g) {
  std::vector<int> order(256);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937{7});
  for (const int value : order) {
    g.add_vertex(static_cast<node>(value));
  }
  int slot = 0;
  for (const auto& [key, vertex] : g.vertices()) {
    ASSERT_EQ(static_cast<int>(key), order[static_cast<std::size_t>(slot)]) << "slot " << slot;
    ++slot;
  }
  for (const int value : order) {
    node found{};
    ASSERT_TRUE(g.try_retrieve(static_cast<node>(value), found)) << value;
    EXPECT_EQ(found, static_cast<node>(value));
  }
  g.clear();
  for (std::size_t i = 0; i < 10; ++i) {
    g.add_vertex(static_cast<node>(order[255 - i]));
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(g.contains(static_cast<node>(order[i])), i >= 246) << order[i];
  }
  EXPECT_EQ(g.size(), 10);
}

TEST(Lookup, ByteVerticesThatAreTheirOwnKeys) {
  using nodes = korvant::graph<node, node, int, node_itself, korvant::instance{"LOOKUP.NODES"}>;
  nodes::graph_type matrix{256};
  byte_keys_find_their_own_slots(matrix);
  nodes::sparse_graph_type lists{256, 1};
  byte_keys_find_their_own_slots(lists);
  static nodes::inline_graph_type<256> inside;
  byte_keys_find_their_own_slots(inside);
}

} // namespace
