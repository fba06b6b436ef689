// Tests of the graph store, adjacency and marks, over vertices keyed by one of their fields.
#include <korvant/graph.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

#include "source_lines.hpp"

namespace {

struct station {
  int id;
  std::string name;
};

// The key function counts its calls, so tests can see how often lookups call it.
int key_calls = 0;
int station_id(const station& s) {
  ++key_calls;
  return s.id;
}

using lines = korvant::graph<station, int, double, station_id, korvant::instance{"TEST.LINES"}>;
using edge = lines::edge_type;
using key_queue = lines::key_queue::queue_type;

std::vector<int> drain(key_queue& q) {
  std::vector<int> keys;
  int key = 0;
  while (!q.empty()) {
    q.dequeue(key);
    keys.push_back(key);
  }
  return keys;
}

template <typename G>
std::vector<int> successors(const G& g, int key) {
  key_queue q{16};
  g.get_adjacent_vertices(key, q);
  return drain(q);
}

// Everything the public operations show of a graph, for keys 0 .. 5: which
// keys are present, their vertices and marks, every cell and every list of
// successors. Two equal snapshots mean no caller can tell the graphs apart.
struct snapshot {
  std::vector<std::string> facts;

  template <typename G>
  static snapshot of(const G& g) {
    snapshot result;
    const auto fact = [&](const std::function<std::string()>& ask) {
      try {
        result.facts.push_back(ask());
      } catch (const lines::vertex_error&) {
        result.facts.emplace_back("no vertex");
      } catch (const lines::edge_error&) {
        result.facts.emplace_back("no edge");
      }
    };
    for (int from = 0; from <= 5; ++from) {
      fact([&] {
        station s{-1, ""};
        g.retrieve(from, s);
        return s.name + (g.marked(from) ? " marked" : "");
      });
      fact([&] {
        std::string list;
        for (const int key : successors(g, from)) {
          list += std::to_string(key) + ' ';
        }
        return list;
      });
      for (int to = 0; to <= 5; ++to) {
        fact([&] { return std::to_string(g.weight_of({from, to})); });
      }
    }
    return result;
  }
  bool operator==(const snapshot&) const = default;
};

class Graph : public ::testing::Test {
protected:
  // Stations 1, 2, 3 in slots 1, 2, 3; an edge 1 -> 2 weighing 1.5; 2 marked.
  void SetUp() override {
    g.add_vertex({1, "one"});
    g.add_vertex({2, "two"});
    g.add_vertex({3, "three"});
    g.add_edge({1, 2}, 1.5);
    g.mark_vertex(2);
  }

  lines::graph_type g{4};
};

TEST_F(Graph, StoresVerticesAndEdges) {
  station s{0, ""};
  g.retrieve(2, s);
  EXPECT_EQ(s.name, "two");
  EXPECT_EQ(g.weight_of({1, 2}), 1.5);
  EXPECT_THROW((void)g.weight_of({2, 1}), lines::edge_error) << "edges are directed";
  g.add_edge({1, 2}, 2.5);
  EXPECT_EQ(g.weight_of({1, 2}), 2.5) << "a second add_edge overwrites the weight";
  g.add_edge({3, 3}, 0.0);
  EXPECT_EQ(g.weight_of({3, 3}), 0.0) << "weight 0 and an edge to itself are both fine";
  EXPECT_EQ(g.max_vertices(), 4);
}

// Every misuse: the right error, and a graph that no caller can tell from
// the one before the call.
TEST_F(Graph, ErrorsLeaveTheGraphAsItWas) {
  g.add_vertex({4, "four"}); // full now
  struct misuse {
    const char* what;
    std::function<void(lines::graph_type&)> call;
    const char* full_name;
    const char* operation; // the one whose raise the message must name
    const char* reason;    // what the message ends with: the key and the cause
  };
  const std::vector<misuse> cases{
      {"add_vertex, key present",
       [](auto& graph) {
         graph.add_vertex({2, "again"});
       },
       "TEST.LINES.VERTEX_ERROR", "add_vertex", "key 2 present already"},
      {"add_vertex, full",
       [](auto& graph) {
         graph.add_vertex({5, "five"});
       },
       "TEST.LINES.OVERFLOW", "add_vertex", "no room for key 5: 4 vertices held"},
      {"add_edge, from absent",
       [](auto& graph) {
         graph.add_edge({0, 2}, 9.0);
       },
       "TEST.LINES.VERTEX_ERROR", "add_edge", "absent key 0"},
      {"add_edge, to absent",
       [](auto& graph) {
         graph.add_edge({1, 7}, 9.0);
       },
       "TEST.LINES.VERTEX_ERROR", "add_edge", "absent key 7"},
      {"retrieve, absent",
       [](auto& graph) {
         station s{0, ""};
         graph.retrieve(0, s);
       },
       "TEST.LINES.VERTEX_ERROR", "retrieve", "absent key 0"},
      {"weight_of, absent before undefined",
       [](auto& graph) {
         (void)graph.weight_of({0, 3});
       },
       "TEST.LINES.VERTEX_ERROR", "weight_of", "absent key 0"},
      {"weight_of, undefined",
       [](auto& graph) {
         (void)graph.weight_of({2, 3});
       },
       "TEST.LINES.EDGE_ERROR", "weight_of", "no edge 2 -> 3"},
      {"weight_of, to itself",
       [](auto& graph) {
         (void)graph.weight_of({1, 1});
       },
       "TEST.LINES.EDGE_ERROR", "weight_of", "no edge 1 -> 1"},
      {"get_adjacent_vertices, absent",
       [](auto& graph) {
         key_queue q{4};
         graph.get_adjacent_vertices(0, q);
       },
       "TEST.LINES.VERTEX_ERROR", "get_adjacent_vertices", "absent key 0"},
      {"mark_vertex, absent", [](auto& graph) { graph.mark_vertex(0); }, "TEST.LINES.VERTEX_ERROR",
       "mark_vertex", "absent key 0"},
      {"marked, absent", [](auto& graph) { (void)graph.marked(-9); }, "TEST.LINES.VERTEX_ERROR", "marked",
       "absent key -9"},
  };
  for (const misuse& c : cases) {
    SCOPED_TRACE(c.what);
    const snapshot before = snapshot::of(g);
    try {
      c.call(g);
      ADD_FAILURE() << "nothing raised";
    } catch (const korvant::error& raised) {
      EXPECT_STREQ(raised.full_name(), c.full_name);
      // The place is the raise of that error inside that operation, then the
      // line where the instance was written.
      const std::vector<named_place> places = places_in(raised.message());
      ASSERT_EQ(places.size(), 2U) << raised.message();
      EXPECT_EQ(places[0].unit, "graph.hpp");
      // The line raises there: the error itself, or a raise of its reason.
      EXPECT_THAT(source_line(places[0]), testing::ContainsRegex("raise.*KORVANT_DETAIL_HERE"));
      EXPECT_EQ(enclosing_operation(places[0]), c.operation);
      EXPECT_THAT(source_line(places[1]), testing::HasSubstr(R"(instance{"TEST.LINES"})"));
      EXPECT_THAT(std::string{raised.message()}, testing::EndsWith(std::string{" "} + c.reason));
      EXPECT_EQ(std::string{raised.what()}, std::string{c.full_name} + " : " + std::string{raised.message()});
    }
    EXPECT_EQ(snapshot::of(g), before);
  }
}

// A message names the key as its type allows: text in quotes, cut after 40
// characters; a key of a type with no text form, not at all.
struct place_name {
  std::string text;
  friend bool operator==(const place_name&, const place_name&) = default;
};
TEST(GraphStore, MessagesNameKeysOfEveryKind) {
  using by_text = korvant::graph<std::string, std::string, double, [](const std::string& s) { return s; },
                                 korvant::instance{"TEST.TEXT"}>;
  by_text::graph_type named{2};
  named.add_vertex("HBR");
  const auto reason_of = [](const auto& call) {
    try {
      call();
    } catch (const korvant::error& raised) {
      return std::string{raised.message()};
    }
    return std::string{"nothing raised"};
  };
  EXPECT_THAT(reason_of([&] { named.add_vertex("HBR"); }),
              testing::EndsWith(R"( key "HBR" present already)"));
  EXPECT_THAT(reason_of([&] { named.add_edge("HBR", std::string(50, 'x'), 1.0); }),
              testing::EndsWith(" absent key \"" + std::string(40, 'x') + "...\""));
  EXPECT_THAT(reason_of([&] {
                (void)named.weight_of({"HBR", "HBR"});
              }),
              testing::EndsWith(R"( no edge "HBR" -> "HBR")"));

  using by_place = korvant::graph<place_name, place_name, double, [](const place_name& p) { return p; },
                                  korvant::instance{"TEST.PLACES"}>;
  by_place::graph_type places{2};
  EXPECT_THAT(reason_of([&] { places.mark_vertex({"HBR"}); }), testing::EndsWith(" absent key"));
}

// Edge lists have room for a fixed number of edges. A new edge past it is an
// overflow raised by add_edge that changes nothing; a new weight for an edge
// that exists still fits, an absent key is named first, and clear makes the
// room free again.
template <typename G>
void edge_room_is_bounded(G& g) {
  for (int key = 1; key <= 3; ++key) {
    g.add_vertex({key, "s" + std::to_string(key)});
  }
  g.add_edge({2, 3}, 2.0);
  g.add_edge({1, 2}, 1.0);
  EXPECT_EQ(g.num_edges(), 2);
  const snapshot before = snapshot::of(g);
  try {
    g.add_edge({3, 1}, 3.0);
    ADD_FAILURE() << "nothing raised";
  } catch (const lines::overflow& raised) {
    EXPECT_STREQ(raised.full_name(), "TEST.LINES.OVERFLOW");
    const std::vector<named_place> places = places_in(raised.message());
    ASSERT_EQ(places.size(), 2U) << raised.message();
    EXPECT_THAT(source_line(places[0]), testing::HasSubstr("raise_with<overflow>(KORVANT_DETAIL_HERE"));
    EXPECT_EQ(enclosing_operation(places[0]), "add_edge");
    EXPECT_THAT(std::string{raised.message()}, testing::EndsWith(" no room for edge 3 -> 1: 2 edges held"));
  }
  EXPECT_EQ(g.try_add_edge({1, 3}, 3.0).status, korvant::add_edge_status::no_room);
  EXPECT_EQ(g.try_add_edge({0, 3}, 3.0).status, korvant::add_edge_status::key_absent)
      << "an absent key is named before the room";
  EXPECT_THROW(g.add_edge({0, 3}, 3.0), lines::vertex_error);
  EXPECT_EQ(snapshot::of(g), before);
  EXPECT_EQ(g.num_edges(), 2);

  g.add_edge({1, 2}, 5.0);
  EXPECT_EQ(g.weight_of({1, 2}), 5.0);
  g.clear();
  for (int key = 3; key >= 1; --key) {
    g.add_vertex({key, "s" + std::to_string(key)});
  }
  EXPECT_EQ(g.num_edges(), 0);
  g.add_edge({3, 1}, 3.0);
  g.add_edge({3, 2}, 4.0);
  EXPECT_EQ(successors(g, 3), (std::vector<int>{2, 1})) << "slot order: 2 was added before 1";
  EXPECT_EQ(successors(g, 1), std::vector<int>{}) << "no edge survives clear";
  EXPECT_FALSE(g.try_add_edge({1, 2}, 1.0));
}

TEST(SparseGraph, EdgeRoomIsBounded) {
  lines::sparse_graph_type at_creation{3, 2};
  edge_room_is_bounded(at_creation);
  const auto inside = std::make_unique<lines::inline_sparse_graph_type<3, 2>>();
  edge_room_is_bounded(*inside);
}

// Edge lists with room for no edge hold a set of vertices: every vertex
// operation works, and every new edge is an overflow with nothing changed.
template <typename Graph>
void room_for_no_edges(Graph& g) {
  EXPECT_EQ(g.max_edges(), 0);
  for (int key = 1; key <= 3; ++key) {
    g.add_vertex({key, "s" + std::to_string(key)});
  }
  EXPECT_THROW(g.add_edge({1, 2}, 1.0), lines::overflow);
  EXPECT_EQ(g.try_add_two_way({1, 2}, 1.0).status, korvant::add_edge_status::no_room);
  const std::vector<lines::arc_type> one = {{1, 2, 1.0}};
  EXPECT_THROW(g.load_edges(one), lines::overflow);
  g.load_edges({});
  g.remove_vertex(2);
  g.mark_vertex(3);
  EXPECT_EQ(g.num_vertices(), 2);
  EXPECT_EQ(g.num_edges(), 0);
  EXPECT_EQ(successors(g, 1), std::vector<int>{});
  EXPECT_TRUE(g.marked(3));
}
TEST(SparseGraph, RoomForNoEdgesMakesASetOfVertices) {
  lines::sparse_graph_type at_creation{3, 0};
  room_for_no_edges(at_creation);
  const auto inside = std::make_unique<lines::inline_sparse_graph_type<3, 0>>();
  room_for_no_edges(*inside);
}

// A capacity refused names the argument and why, at the line that gave it.
TEST(GraphStore, RefusedCapacitiesNameWhichAndWhy) {
  const struct {
    const char* reason;
    std::function<void()> make;
  } cases[] = {
      {"room for 0 vertices: at least 1", [] { lines::graph_type g{0}; }},
      {"room for 0 vertices: at least 1",
       [] {
         lines::sparse_graph_type g{0, 4};
       }},
      {"room for -1 edges: at least 0",
       [] {
         lines::sparse_graph_type g{4, -1};
       }},
      {"room for 2147483648 vertices: at most 2147483647",
       [] {
         lines::sparse_graph_type g{std::int64_t{1} << 31, 4};
       }},
      {"room for 0 items: at least 1", [] { key_queue q{0}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    try {
      c.make();
      ADD_FAILURE() << "nothing raised";
    } catch (const korvant::constraint_error& refused) {
      EXPECT_STREQ(refused.full_name(), "CONSTRAINT_ERROR");
      EXPECT_THAT(std::string{refused.message()}, testing::EndsWith(std::string{" "} + c.reason));
      const std::vector<named_place> places = places_in(refused.message());
      ASSERT_EQ(places.size(), 1U) << refused.message();
      const std::string line = source_line(places[0]);
      EXPECT_TRUE(line.find(" g{") != std::string::npos || line.find(" q{") != std::string::npos)
          << "the caller's line: " << line;
    }
  }
}

// Room for n vertices and m edges costs a fixed amount per vertex plus a
// fixed amount per edge (target, link and weight), nothing per pair.
int same(const int& key) { return key; }

TEST(SparseGraph, StorageGrowsWithVerticesPlusEdges) {
  using sparse = korvant::graph<int, int, double, same>::sparse_graph_type;
  // A vertex, its edge flags, its mark's epoch, its first and last edges; an
  // edge's target, next edge and weight.
  constexpr std::size_t per_vertex = sizeof(int) + 1 + sizeof(std::uint32_t) + 2 * sizeof(std::uint32_t);
  constexpr std::size_t per_edge = 2 * sizeof(std::uint32_t) + sizeof(double);
  EXPECT_EQ(sparse::storage_bytes(1000, 8000) - sparse::storage_bytes(1000, 4000), 4000 * per_edge);
  EXPECT_EQ(sparse::storage_bytes(2000, 4000) - sparse::storage_bytes(1000, 4000), 1000 * per_vertex);
  EXPECT_LT(sparse::storage_bytes(1'000'000, 4'000'000), 1'000'000 * per_vertex + 4'000'000 * per_edge + 64);
}

TEST(GraphStore, NewAndClearedGraphsHaveNoVertex) {
  lines::graph_type g{3};
  const snapshot empty = snapshot::of(g);
  for (const std::string& fact : empty.facts) {
    EXPECT_EQ(fact, "no vertex");
  }
  g.add_vertex({1, "one"});
  g.clear();
  EXPECT_EQ(snapshot::of(g), empty);
  EXPECT_THROW(lines::graph_type{0}, korvant::constraint_error);
}

TEST(GraphStore, CapacityOne) {
  lines::graph_type g{1};
  g.add_vertex({1, "one"});
  EXPECT_THROW(g.add_vertex({2, "two"}), lines::overflow);
  EXPECT_THROW(g.add_vertex({1, "uno"}), lines::vertex_error) << "a present key comes before a full graph";
  station s{0, ""};
  g.retrieve(1, s);
  EXPECT_EQ(s.name, "one");
}

// A slot filled again after clear starts with no edges and no mark, even
// though clear itself reset nothing: every cell of the old square was defined.
TEST(GraphStore, ReusedSlotsStartClean) {
  lines::graph_type g{4};
  for (int id = 1; id <= 3; ++id) {
    g.add_vertex({id, ""});
    g.mark_vertex(id);
  }
  for (int from = 1; from <= 3; ++from) {
    for (int to = 1; to <= 3; ++to) {
      g.add_edge({from, to}, 1.0);
    }
  }
  g.clear();
  for (const int id : {3, 1, 2}) {
    g.add_vertex({id, ""});
  }
  for (int from = 1; from <= 3; ++from) {
    EXPECT_FALSE(g.marked(from));
    for (int to = 1; to <= 3; ++to) {
      EXPECT_THROW((void)g.weight_of({from, to}), lines::edge_error) << from << " -> " << to;
    }
  }
  g.add_edge({3, 2}, 1.0);
  g.add_edge({3, 1}, 1.0);
  EXPECT_EQ(successors(g, 3), (std::vector<int>{1, 2})) << "slots follow the new order of addition";
}

TEST(GraphStore, KeyFunctionIsCalledOncePerSlotExamined) {
  lines::graph_type g{8};
  for (int id = 1; id <= 4; ++id) {
    key_calls = 0;
    g.add_vertex({id, ""});
    EXPECT_EQ(key_calls, id) << "the new vertex once, then each of the " << id - 1 << " stored";
  }
  struct lookup {
    const char* what;
    std::function<void()> call;
    int calls;
  };
  key_queue q{8};
  station s{0, ""};
  g.add_edge({3, 1}, 1.0);
  g.add_edge({3, 4}, 1.0);
  const std::vector<lookup> cases{
      {"retrieve, slot 3", [&] { g.retrieve(3, s); }, 3},
      {"retrieve, absent", [&] { EXPECT_ANY_THROW(g.retrieve(9, s)); }, 4},
      {"weight_of, slots 2 and 4",
       [&] {
         EXPECT_ANY_THROW((void)g.weight_of({2, 4}));
       },
       2 + 4},
      {"add_edge, slots 1 and 1",
       [&] {
         g.add_edge({1, 1}, 1.0);
       },
       1 + 1},
      {"get_adjacent_vertices, slot 3 with 2 successors", [&] { g.get_adjacent_vertices(3, q); }, 3 + 2},
      {"marked, slot 1", [&] { (void)g.marked(1); }, 1},
  };
  for (const lookup& c : cases) {
    key_calls = 0;
    c.call();
    EXPECT_EQ(key_calls, c.calls) << c.what;
  }
}

// storage_bytes is enough for a graph and its key queue in one buffer,
// wherever the buffer starts: the resource behind it can give no more. The
// indexed lookup's keys and table are counted too.
template <typename Graph>
void storage_bytes_are_enough_at_any_alignment() {
  constexpr std::size_t need =
      Graph::graph_type::storage_bytes(7) + Graph::key_queue::queue_type::storage_bytes(7);
  alignas(std::max_align_t) std::array<std::byte, need + alignof(std::max_align_t)> memory{};
  for (std::size_t offset = 0; offset < alignof(std::max_align_t); ++offset) {
    std::pmr::monotonic_buffer_resource exact{memory.data() + offset, need, std::pmr::null_memory_resource()};
    EXPECT_NO_THROW({
      typename Graph::graph_type g(7, &exact);
      typename Graph::key_queue::queue_type q(7, &exact);
    }) << "buffer at offset "
       << offset;
  }
}

TEST(GraphStore, StorageBytesAreEnoughAtAnyAlignment) {
  storage_bytes_are_enough_at_any_alignment<lines>();
  storage_bytes_are_enough_at_any_alignment<korvant::graph<
      station, int, double, station_id, korvant::instance{"TEST.INDEXED"}, korvant::indexed_lookup<>>>();
}

TEST(Adjacency, ListsSuccessorsInSlotOrder) {
  lines::graph_type g{4};
  for (int id : {10, 20, 30}) {
    g.add_vertex({id, ""});
  }
  g.add_edge({20, 30}, 1.0);
  g.add_edge({20, 10}, 1.0);
  EXPECT_EQ(successors(g, 20), (std::vector<int>{10, 30})) << "slot order, not the order of add_edge";
  g.add_edge({10, 20}, 1.0);
  EXPECT_EQ(successors(g, 10), (std::vector<int>{20}));
  EXPECT_EQ(successors(g, 30), std::vector<int>{}) << "edges arriving at 30 are not its own";
  g.add_edge({20, 20}, 1.0);
  EXPECT_EQ(successors(g, 20), (std::vector<int>{10, 20, 30})) << "an edge to itself, at its slot";
}

TEST(Adjacency, EmptiesTheQueueFirstButNotOnError) {
  lines::graph_type g{3};
  g.add_vertex({1, ""});
  g.add_vertex({2, ""});
  key_queue q{4};
  q.enqueue(7);
  q.enqueue(8);
  EXPECT_THROW(g.get_adjacent_vertices(3, q), lines::vertex_error);
  EXPECT_EQ(drain(q), (std::vector<int>{7, 8})) << "an absent key leaves the queue alone";
  q.enqueue(7);
  g.get_adjacent_vertices(1, q);
  EXPECT_TRUE(q.empty()) << "no successors: the old contents are gone all the same";
}

TEST(Adjacency, QueueOverflowKeepsTheFirstKeys) {
  lines::graph_type g{4};
  for (int id = 1; id <= 4; ++id) {
    g.add_vertex({id, ""});
    g.add_edge({1, id}, 1.0);
  }
  const snapshot before = snapshot::of(g);
  lines::key_queue::queue_type q{2};
  try {
    g.get_adjacent_vertices(1, q);
    FAIL() << "no overflow";
  } catch (const lines::key_queue::overflow& raised) {
    EXPECT_STREQ(raised.full_name(), "TEST.LINES.KEY_QUEUE.OVERFLOW");
    const std::vector<named_place> places = places_in(raised.message());
    ASSERT_EQ(places.size(), 3U) << raised.message();
    EXPECT_THAT(source_line(places[0]), testing::HasSubstr("raise(overflow(KORVANT_DETAIL_HERE))"));
    EXPECT_EQ(enclosing_operation(places[0]), "enqueue");
    EXPECT_THAT(source_line(places[1]), testing::HasSubstr(R"(nested("KEY_QUEUE"))"));
    EXPECT_THAT(source_line(places[2]), testing::HasSubstr(R"(instance{"TEST.LINES"})"));
  }
  EXPECT_EQ(drain(q), (std::vector<int>{1, 2}));
  EXPECT_EQ(snapshot::of(g), before);
  static_assert(!std::is_same_v<lines::overflow, lines::key_queue::overflow>);
}

TEST(Marks, LifeCycle) {
  lines::graph_type g{3};
  g.clear_all_marks(); // nothing to clear, nothing raised
  g.add_vertex({1, ""});
  g.add_vertex({2, ""});
  EXPECT_FALSE(g.marked(1));
  g.mark_vertex(1);
  g.mark_vertex(1);
  EXPECT_TRUE(g.marked(1));
  EXPECT_FALSE(g.marked(2));
  g.clear_all_marks();
  EXPECT_FALSE(g.marked(1));
  g.mark_vertex(2);
  g.clear();
  g.add_vertex({2, ""});
  EXPECT_FALSE(g.marked(2)) << "marked before clear, unmarked when added again";
}

// The route chain of the demonstration, with int keys standing for cities:
// vertices 0 .. 19, a two-way edge between neighbours weighing 10 × the
// later one's position.
TEST(GraphStore, RouteChain) {
  using chain = korvant::graph<int, int, int, [](int v) { return v; }>;
  chain::graph_type g{25};
  g.add_vertex(0);
  for (int i = 1; i < 20; ++i) {
    g.add_vertex(i);
    g.add_edge({i, i - 1}, 10 * i);
    g.add_edge({i - 1, i}, 10 * i);
  }
  for (int a = 0; a < 20; ++a) {
    for (int b = 0; b < 20; ++b) {
      if (a - b == 1 || b - a == 1) {
        EXPECT_EQ(g.weight_of({a, b}), 10 * std::max(a, b));
      } else {
        EXPECT_THROW((void)g.weight_of({a, b}), chain::edge_error) << a << ' ' << b;
      }
    }
  }
  EXPECT_STREQ(chain::edge_error::name.text, "GRAPH.EDGE_ERROR");
}

} // namespace
