// A graph that changes: edges removed and their room reused, two-way links,
// and the rule for an arc given again, over every form of graph. The random
// runs of model_test.cpp check the same against a model; these are the
// cases a model run seldom meets.
#include <korvant/algorithms.hpp>
#include <korvant/graph.hpp>

#include <gtest/gtest.h>

#include "forms.hpp"

#include <functional>
#include <limits>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

int same_key(const int& key) { return key; }
using roads =
    korvant::graph<int, int, int, same_key, korvant::instance{"TEST.ROADS"}, korvant::indexed_lookup<>>;
// Room for 8 vertices, and with edge lists for 64 edges.
constexpr int capacity = 8;

template <typename Form>
class GraphChange : public testing::Test {};
TYPED_TEST_SUITE(GraphChange, forms::graph_forms, forms::form_name);

// Every edge as "from>to=weight ", by source and then target.
template <typename Graph>
std::string edges_of(const Graph& g) {
  std::string text;
  for (const auto& [from, to, weight] : g.edges()) {
    text += std::to_string(from) + '>' + std::to_string(to) + '=' + std::to_string(weight) + ' ';
  }
  return text;
}

// Through a view, a function compiled once for every form changes the
// graph itself at once: the counts a view changes are the graph's own, with
// nothing taken back afterwards, and a view's operation that raises leaves
// the graph as it was.
template <typename View>
void build_through(View v) {
  for (int key = 0; key < 5; ++key) {
    v.add_vertex(key);
  }
  const std::vector<roads::arc_type> arcs = {{0, 1, 1}, {1, 2, 2}, {2, 3, 3}, {3, 4, 4}};
  v.load_edges(arcs);
  v.add_edge(4, 0, 5);
  v.remove_edge({2, 3});
  v.remove_vertex(4);
  v.clear_all_marks();
  v.mark_vertex(1);
}
TYPED_TEST(GraphChange, AViewChangesItsGraphAtOnce) {
  const auto made = forms::make<typename TypeParam::template graph_t<roads, capacity>>(capacity);
  auto& g = *made;
  g.add_vertex(7);
  g.mark_vertex(7);
  g.remove_vertex(7);
  using view = typename std::remove_cvref_t<decltype(g)>::view_type;
  static_assert(std::is_same_v<view, roads::view_type> || std::is_same_v<view, roads::sparse_view_type>,
                "every form of the instance gives one of its two views");
  build_through<view>(g);
  EXPECT_EQ(g.num_vertices(), 4);
  EXPECT_EQ(g.num_edges(), 2);
  EXPECT_EQ(edges_of(g), "0>1=1 1>2=2 ");
  EXPECT_TRUE(g.marked(1));
  EXPECT_FALSE(g.marked(0));
  // The marks' epoch is the graph's: a view's clear unmarks the graph.
  g.view().clear_all_marks();
  EXPECT_FALSE(g.marked(1));
  // A raise through a view changes nothing, counts included.
  view v = g.view();
  EXPECT_THROW(v.add_vertex(2), roads::vertex_error);
  EXPECT_THROW(v.add_edge(0, 9, 1), roads::vertex_error);
  EXPECT_EQ(g.num_vertices(), 4);
  EXPECT_EQ(g.num_edges(), 2);
  // A const graph gives a view that only answers.
  const auto& fixed = g;
  static_assert(std::is_const_v<decltype(fixed.view())>);
  EXPECT_EQ(fixed.view().num_edges(), 2);
}

// A loaded list is walked as one run of the pool: removing its first, a
// middle and its last edge must leave the walk right, and the room each
// left goes to the next add_edge, in whatever list.
TYPED_TEST(GraphChange, RemovedEdgesLeaveTheWalkRightAndTheirRoom) {
  const auto made = forms::make<typename TypeParam::template graph_t<roads, capacity>>(capacity);
  auto& g = *made;
  for (int key = 0; key < capacity; ++key) {
    g.add_vertex(key);
  }
  const std::vector<roads::arc_type> arcs = {{1, 2, 12}, {1, 3, 13}, {1, 4, 14}, {1, 5, 15}, {1, 6, 16}};
  g.load_edges(arcs);
  g.remove_edge({1, 4});
  EXPECT_EQ(edges_of(g), "1>2=12 1>3=13 1>5=15 1>6=16 ");
  g.remove_edge({1, 2});
  g.remove_edge({1, 6});
  EXPECT_EQ(edges_of(g), "1>3=13 1>5=15 ");
  EXPECT_EQ(g.num_edges(), 2);
  EXPECT_FALSE(g.edge_defined({1, 4}));
  g.add_edge({7, 0}, 70);
  g.add_edge({1, 4}, 41);
  g.add_edge({1, 7}, 17);
  EXPECT_EQ(edges_of(g), "1>3=13 1>4=41 1>5=15 1>7=17 7>0=70 ");
  EXPECT_EQ(g.num_edges(), 5);
  // Whatever goes wrong changes nothing.
  EXPECT_THROW(g.remove_edge({1, 2}), roads::edge_error) << "removed once already";
  EXPECT_THROW(g.remove_edge({1, 9}), roads::vertex_error);
  EXPECT_FALSE(g.try_remove_edge({2, 1}));
  EXPECT_EQ(edges_of(g), "1>3=13 1>4=41 1>5=15 1>7=17 7>0=70 ");
}

// Full to the last edge: every place given back is taken again, by
// add_edge and by a two-way link.
TYPED_TEST(GraphChange, AFullGraphTakesBackWhatWasRemoved) {
  const auto made = forms::make<typename TypeParam::template graph_t<roads, capacity>>(capacity);
  auto& g = *made;
  for (int key = 0; key < capacity; ++key) {
    g.add_vertex(key);
  }
  for (int from = 0; from < capacity; ++from) {
    for (int to = 0; to < capacity; ++to) {
      g.add_edge({from, to}, from * 10 + to);
    }
  }
  g.remove_edge({3, 4});
  g.remove_edge({5, 2});
  for (int round = 0; round < 3; ++round) {
    g.add_two_way({2, 5}, 99); // 2 -> 5 is there: one new edge
    EXPECT_EQ(g.weight_of({5, 2}), 99);
    EXPECT_EQ(g.num_edges(), capacity * capacity - 1);
    g.remove_edge({5, 2});
  }
  g.add_edge({3, 4}, 1);
  g.add_edge({5, 2}, 1);
  EXPECT_EQ(g.num_edges(), capacity * capacity);
  EXPECT_EQ(g.weight_of({2, 5}), 99);
  EXPECT_EQ(g.try_add_edge({0, 0}, 1, korvant::repeated_arc::refuse),
            korvant::add_edge_result{korvant::add_edge_status::edge_present});
}

// Edge lists with room for three edges: a link that needs two places where
// one is free sets nothing; once two are, it takes them.
template <typename Lists>
void two_way_links_need_room_for_both(Lists& g) {
  for (int key = 0; key < 4; ++key) {
    g.add_vertex(key);
  }
  g.add_edge({0, 1}, 1);
  g.add_edge({1, 2}, 1);
  EXPECT_THROW(g.add_two_way({2, 3}, 5), roads::overflow);
  EXPECT_EQ(g.try_add_two_way({2, 3}, 5), korvant::add_edge_result{korvant::add_edge_status::no_room});
  EXPECT_EQ(edges_of(g), "0>1=1 1>2=1 ");
  g.add_two_way({1, 2}, 3); // 1 -> 2 is there: one place is enough
  g.remove_edge({0, 1});
  g.remove_edge({1, 2});
  g.add_two_way({3, 0}, 5);
  EXPECT_EQ(edges_of(g), "0>3=5 2>1=3 3>0=5 ");
}
TEST(GraphChange, TwoWayLinksNeedRoomForBoth) {
  roads::sparse_graph_type at_creation{4, 3};
  two_way_links_need_room_for_both(at_creation);
  const auto inside = std::make_unique<roads::inline_sparse_graph_type<4, 3>>();
  two_way_links_need_room_for_both(*inside);
}

// One rule for an arc given again, in add_edge, add_two_way and
// load_edges: the last weight, the lighter, or a refusal that changes
// nothing.
TYPED_TEST(GraphChange, ArcsGivenAgainFollowOneRule) {
  using korvant::repeated_arc;
  const auto made = forms::make<typename TypeParam::template graph_t<roads, capacity>>(capacity);
  auto& g = *made;
  for (int key = 0; key < capacity; ++key) {
    g.add_vertex(key);
  }
  g.add_edge({1, 2}, 50);
  g.add_edge({1, 2}, 60);
  EXPECT_EQ(g.weight_of({1, 2}), 60) << "by default the last";
  g.add_edge({1, 2}, 70, repeated_arc::keep_lighter);
  g.add_edge({1, 2}, 40, repeated_arc::keep_lighter);
  EXPECT_EQ(g.weight_of({1, 2}), 40);
  EXPECT_EQ(g.try_add_edge({1, 2}, 1, repeated_arc::refuse),
            korvant::add_edge_result{korvant::add_edge_status::edge_present});
  g.add_two_way({2, 1}, 45, repeated_arc::keep_lighter);
  EXPECT_EQ(edges_of(g), "1>2=40 2>1=45 ");

  // A load that gives 1 -> 2 again, and four edges three times each, the
  // lightest first, between or last: whatever order the load sorts them in,
  // one rule picks the weight.
  const std::vector<roads::arc_type> arcs = {{3, 4, 9}, {6, 7, 2}, {1, 2, 30}, {7, 0, 8}, {3, 4, 5},
                                             {0, 3, 9}, {5, 6, 1}, {6, 7, 9},  {0, 3, 2}, {3, 4, 7},
                                             {7, 0, 9}, {6, 7, 8}, {0, 3, 8},  {7, 0, 2}};
  try {
    g.load_edges(arcs, repeated_arc::refuse);
    ADD_FAILURE() << "no error";
  } catch (const roads::edge_error& refused) {
    EXPECT_NE(std::string(refused.what()).find("an edge already, or given twice"), std::string::npos);
  }
  EXPECT_EQ(edges_of(g), "1>2=40 2>1=45 ");
  g.load_edges(arcs, repeated_arc::keep_lighter);
  EXPECT_EQ(edges_of(g), "0>3=2 1>2=30 2>1=45 3>4=5 5>6=1 6>7=2 7>0=2 ");
  g.load_edges(arcs);
  EXPECT_EQ(edges_of(g), "0>3=8 1>2=30 2>1=45 3>4=7 5>6=1 6>7=8 7>0=2 ") << "by default the last given";
  EXPECT_EQ(g.num_edges(), 7);
}

// A floating-point weight that is no number is refused where it enters,
// by each way in, naming the edge, with nothing changed: every sum and
// comparison with it is false, so a search would answer nonsense.
using rails =
    korvant::graph<int, int, double, same_key, korvant::instance{"TEST.RAILS"}, korvant::indexed_lookup<>>;
TYPED_TEST(GraphChange, WeightsThatAreNoNumberAreRefused) {
  const auto made = forms::make<typename TypeParam::template graph_t<rails, capacity>>(capacity);
  auto& g = *made;
  for (int key = 0; key < 4; ++key) {
    g.add_vertex(key);
  }
  g.add_edge({1, 2}, 0.5);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto edges = [&g] {
    std::string text;
    for (const auto& [from, to, weight] : g.edges()) {
      text += std::to_string(from) + '>' + std::to_string(to) + '=' + std::to_string(weight) + ' ';
    }
    return text;
  };
  const std::string before = edges();
  const std::vector<rails::arc_type> arcs = {{0, 1, 1.0}, {2, 3, nan}, {3, 0, 2.0}};
  const std::vector<std::pair<const char*, std::function<void()>>> entries{
      {" weight of edge 2 -> 3 not a number",
       [&] {
         g.add_edge({2, 3}, nan);
       }},
      {" weight of edge 1 -> 2 not a number", [&] { g.add_edge(1, 2, nan); }},
      {" weight of edge 0 -> 1 not a number",
       [&] {
         g.add_two_way({0, 1}, nan);
       }},
      {" weight of edge 2 -> 3 not a number", [&] { g.load_edges(arcs); }},
      {" weight of edge 2 -> 3 not a number", [&] { g.load_edges(arcs, korvant::repeated_arc::refuse); }},
  };
  for (const auto& [reason, enter] : entries) {
    SCOPED_TRACE(reason);
    try {
      enter();
      ADD_FAILURE() << "nothing raised";
    } catch (const rails::edge_error& refused) {
      EXPECT_TRUE(std::string_view{refused.message()}.ends_with(reason)) << refused.message();
    }
    EXPECT_EQ(edges(), before);
  }
  const korvant::add_edge_result refused{korvant::add_edge_status::not_a_number};
  EXPECT_EQ(g.try_add_edge({1, 2}, nan), refused);
  EXPECT_EQ(g.try_add_two_way({3, 2}, nan), refused);
  EXPECT_EQ(edges(), before);
}

// The vertices after a removed one move down a slot with their keys, marks
// and edges, every edge into or out of it goes, and its room and its slot
// are taken again with nothing left over. Whatever goes wrong changes nothing.
TYPED_TEST(GraphChange, RemovingAVertexMovesTheOnesAfterIt) {
  const auto made = forms::make<typename TypeParam::template graph_t<roads, capacity>>(capacity);
  auto& g = *made;
  for (const int key : {10, 11, 12, 13, 14, 15}) {
    g.add_vertex(key);
  }
  // 12's list is one run of the pool; 11 -> 12 and 12 -> 13 come and go.
  g.load_edges(std::vector<roads::arc_type>{{12, 10, 1},
                                            {12, 12, 2},
                                            {12, 13, 3},
                                            {12, 15, 4},
                                            {11, 12, 5},
                                            {13, 12, 6},
                                            {13, 15, 7},
                                            {15, 11, 8}});
  g.mark_vertex(13);
  g.mark_vertex(15);
  EXPECT_THROW(g.remove_vertex(16), roads::vertex_error);
  EXPECT_FALSE(g.try_remove_vertex(9));
  EXPECT_EQ(g.num_edges(), 8);

  g.remove_vertex(12);
  EXPECT_EQ(edges_of(g), "13>15=7 15>11=8 ");
  EXPECT_EQ(g.num_edges(), 2);
  std::string keys;
  for (const auto& [key, vertex] : g.vertices()) {
    keys += std::to_string(key) + (g.marked(key) ? "* " : " ");
  }
  EXPECT_EQ(keys, "10 11 13* 14 15* ");
  EXPECT_FALSE(g.contains(12));
  EXPECT_TRUE(g.try_remove_vertex(10));
  EXPECT_EQ(edges_of(g), "13>15=7 15>11=8 ");

  // A new vertex in the freed last slot has no edge of the one that was there.
  g.add_vertex(12);
  g.add_vertex(16);
  EXPECT_EQ(edges_of(g), "13>15=7 15>11=8 ");
  EXPECT_FALSE(g.marked(12));
  g.add_two_way({12, 16}, 9);
  g.add_edge({11, 12}, 10);
  EXPECT_EQ(edges_of(g), "11>12=10 13>15=7 15>11=8 12>16=9 16>12=9 ");
  g.remove_vertex(16); // the last slot: nothing moves
  g.remove_vertex(11);
  EXPECT_EQ(edges_of(g), "13>15=7 ");
  EXPECT_EQ(g.size(), 4);
}

// Numbered keys are the slots' numbers: only the last vertex can go, and
// the error says which can.
TYPED_TEST(GraphChange, NumberedVerticesGoFromTheLast) {
  using numbered =
      korvant::graph<int, int, int, same_key, korvant::instance{"TEST.NUMBERED"}, korvant::dense_lookup<1>>;
  const auto made = forms::make<typename TypeParam::template graph_t<numbered, capacity>>(capacity);
  auto& g = *made;
  for (int key = 1; key <= 4; ++key) {
    g.add_vertex(key);
  }
  g.add_edge({2, 4}, 24);
  g.add_edge({4, 2}, 42);
  try {
    g.remove_vertex(2);
    ADD_FAILURE() << "no error";
  } catch (const numbered::vertex_error& refused) {
    EXPECT_NE(std::string(refused.what()).find("key 2 not the last: only key 4 can be removed"),
              std::string::npos)
        << refused.what();
  }
  EXPECT_FALSE(g.try_remove_vertex(3));
  EXPECT_EQ(edges_of(g), "2>4=24 4>2=42 ");
  g.remove_vertex(4);
  g.add_vertex(4);
  EXPECT_EQ(edges_of(g), "");
  EXPECT_EQ(g.num_edges(), 0);
}

// Vertices and weights that are not trivially copied (kept in optionals)
// move down as the plain ones do.
TEST(GraphChange, RemovingAVertexMovesNamesAndTextWeights) {
  using names = korvant::graph<std::string, std::string, std::string, [](const std::string& s) { return s; },
                               korvant::instance{"TEST.NAMES"}, korvant::indexed_lookup<>>;
  const auto check = [](auto& g) {
    for (const char* name : {"ash", "birch", "cedar", "dogwood"}) {
      g.add_vertex(name);
    }
    g.add_edge({"cedar", "ash"}, "c-a");
    g.add_edge({"dogwood", "cedar"}, "d-c");
    g.add_edge({"ash", "birch"}, "a-b");
    g.remove_vertex("birch");
    std::string text;
    for (const auto& [from, to, weight] : g.edges()) {
      text.append(from).append(">").append(to).append("=").append(weight).append(" ");
    }
    EXPECT_EQ(text, "cedar>ash=c-a dogwood>cedar=d-c ");
    EXPECT_EQ(g.weight_of({"dogwood", "cedar"}), "d-c");
  };
  names::inline_graph_type<4> inside;
  check(inside);
  names::sparse_graph_type lists{4, 4};
  check(lists);
}

// Counts what is taken from and given back to the default resource.
class counting_resource : public std::pmr::memory_resource {
public:
  int taken = 0;
  int given_back = 0;

private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    ++taken;
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
    ++given_back;
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
  }
  [[nodiscard]] bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
};

// A move hands on the graph and a workspace with its last paths, in every
// form, allocating nothing. The forms over a resource leave the one moved
// from empty and with no room, usable as such, and a move assignment gives
// back the storage it replaces.
TYPED_TEST(GraphChange, MovesHandOnTheGraphAndTheWorkspace) {
  using searches = korvant::search<roads>;
  using graph_t = typename TypeParam::template graph_t<roads, capacity>;
  using workspace_t = typename TypeParam::template workspace_t<searches, capacity>;
  counting_resource counted;
  std::pmr::memory_resource* const was = std::pmr::set_default_resource(&counted);
  const auto made = forms::make<graph_t>(capacity);
  const auto work = forms::make<workspace_t>(capacity);
  for (int key = 0; key < 4; ++key) {
    made->add_vertex(key);
  }
  made->add_two_way({0, 1}, 5);
  made->add_edge({1, 2}, 6);
  made->mark_vertex(3);
  searches::shortest_paths(*made, 0, *work);
  const int taken = counted.taken;

  graph_t moved = std::move(*made);
  workspace_t moved_work = std::move(*work);
  EXPECT_EQ(counted.taken, taken);
  EXPECT_EQ(edges_of(moved), "0>1=5 1>0=5 1>2=6 ");
  EXPECT_TRUE(moved.marked(2)) << "reached by the search";
  EXPECT_FALSE(moved.marked(3));
  EXPECT_EQ(searches::distance_to(moved, moved_work, 2), 11);
  moved.add_edge({3, 0}, 1);
  EXPECT_EQ(moved.num_edges(), 4);

  if constexpr (graph_t::extent == korvant::dynamic_extent) {
    graph_t& left = *made;
    EXPECT_EQ(left.max_vertices(), 0);
    EXPECT_EQ(left.size(), 0);
    EXPECT_EQ(left.num_edges(), 0);
    EXPECT_FALSE(left.contains(0));
    EXPECT_EQ(edges_of(left), "");
    EXPECT_THROW(left.add_vertex(7), roads::overflow);
    EXPECT_THROW(left.add_edge({0, 1}, 1), roads::vertex_error);
    EXPECT_EQ(work->capacity(), 0);
    EXPECT_THROW(searches::shortest_paths(moved, 0, *work), searches::capacity_error);
    // Back again: the storage the one moved from had is none, so nothing is
    // given back until the graph that took it is dropped.
    left = std::move(moved);
    *work = std::move(moved_work);
    EXPECT_EQ(edges_of(left), "0>1=5 1>0=5 1>2=6 3>0=1 ");
    EXPECT_EQ(searches::distance_to(left, *work, 2), 11);
    EXPECT_EQ(moved.max_vertices(), 0); // NOLINT(bugprone-use-after-move): what a move leaves
    EXPECT_EQ(counted.given_back, 0);
    // A move over a graph with storage gives that storage back.
    auto other = forms::make<graph_t>(capacity);
    const int given_back = counted.given_back;
    *other = std::move(left);
    EXPECT_GT(counted.given_back, given_back);
    EXPECT_EQ(other->num_edges(), 4);
  }
  std::pmr::set_default_resource(was);
}

// A graph of a size known only at run time, made by a function and
// returned by value.
roads::sparse_graph_type ring_of(int vertices) {
  roads::sparse_graph_type ring{vertices, vertices};
  for (int key = 0; key < vertices; ++key) {
    ring.add_vertex(key);
  }
  for (int key = 0; key < vertices; ++key) {
    ring.add_edge({key, (key + 1) % vertices}, 1);
  }
  return ring;
}
TEST(GraphChange, AGraphOverAResourceIsReturnedFromAFunction) {
  const roads::sparse_graph_type ring = ring_of(3);
  EXPECT_EQ(edges_of(ring), "0>1=1 1>2=1 2>0=1 ");
  EXPECT_EQ(ring.max_edges(), 3);
}

// The forms over a memory resource own what they took: they move but do
// not copy (the forms inside the object copy: compile_time_test.cpp).
static_assert(!std::is_copy_constructible_v<roads::sparse_graph_type> &&
              std::is_nothrow_move_constructible_v<roads::sparse_graph_type> &&
              std::is_nothrow_move_assignable_v<roads::graph_type> &&
              !std::is_copy_constructible_v<roads::graph_type> &&
              !std::is_copy_assignable_v<korvant::search<roads>::workspace_type>);
static_assert(std::is_copy_constructible_v<roads::inline_sparse_graph_type<4, 3>> &&
              std::is_copy_assignable_v<roads::inline_graph_type<4>>);

} // namespace
