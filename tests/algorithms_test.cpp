// The searches against Boost.Graph's on many random graphs with fixed seeds:
// the same orders where both visit successors by index, the same distances,
// valid routes and topological orders, and errors that change nothing.
#include <korvant/algorithms.hpp>
#include <korvant/graph.hpp>

#include <boost/graph/adjacency_matrix.hpp>
#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/depth_first_search.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <boost/graph/topological_sort.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "forms.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility> // std::as_const
#include <vector>

namespace {

// Another program's own vertex: a town with a postcode as its key.
struct town {
  int postcode;
  std::string name;
};
// The graph is given this function as a template argument and gets a vertex's key through it,
// which is why add_vertex takes a town alone and add_edge then names towns by postcode.
int postcode_of(const town& t) { return t.postcode; }

using roads =
    korvant::graph<town, int, int, postcode_of, korvant::instance{"TEST.ROADS"}, korvant::indexed_lookup<>>;
using searches = korvant::search<roads, korvant::instance{"TEST.SEARCH"}>;
// The graph, its result queues and the workspace, in one form.
template <typename Form>
struct kit {
  using graph_type = typename Form::template graph_t<roads, 64>;
  using queue_type = typename Form::template queue_t<roads::key_queue, 64>;
  using workspace_type = typename Form::template workspace_t<searches, 64>;
};

using peer_graph =
    boost::adjacency_matrix<boost::directedS, boost::no_property, boost::property<boost::edge_weight_t, int>>;
using peer_vertex = boost::graph_traits<peer_graph>::vertex_descriptor;

// This is both the size handed to forms::make and the 64 written into the kit aliases, and the
// largest shape below has 64 vertices. A larger shape needs this constant, the aliases and the
// literal 64s in the tests raised together.
constexpr int capacity = 64;
// Slot 0 gives 1000, slot 1 gives 1037 and slot 63 gives 3331. The keys rise with the slot and
// leave gaps, so a slot mistaken for a key, or the reverse, shows up as a wrong value, and 1001 is
// sure to be absent.
int postcode(std::size_t slot) { return 1000 + 37 * static_cast<int>(slot); } // keys that are not slots

// The same random graph in korvant (slot i holds postcode(i)) and in the peer
// (vertex i); dag keeps only edges from lower to higher slots.
template <typename Form>
struct twin {
  // This owns the graph that ours refers to. Members are initialised in the order they are
  // declared, so it must stay above ours, or the reference would be bound through a pointer not
  // yet set.
  std::unique_ptr<typename kit<Form>::graph_type> made =
      forms::make<typename kit<Form>::graph_type>(capacity);
  typename kit<Form>::graph_type& ours = *made;
  peer_graph theirs;
  std::size_t count;

  // The generator is taken by reference, so a test goes on drawing its start and target from the
  // same sequence after the graphs are built. Changing the number or order of draws here changes
  // every later choice for a given seed.
  twin(std::mt19937& random, std::size_t n, unsigned density_percent, bool dag) : theirs(n), count(n) {
    // The vertices go in first and in slot order: the edges below name them by key, and the tests
    // rely on slot i here being vertex i of the peer.
    for (std::size_t i = 0; i < n; ++i) {
      ours.add_vertex({postcode(i), "town " + std::to_string(i)});
    }
    for (std::size_t from = 0; from < n; ++from) {
      for (std::size_t to = 0; to < n; ++to) {
        // The draw is the left operand of &&, so it is made for each pair even when dag then drops
        // the edge. A density of 30 accepts the remainders 0 to 29 of 100. Without dag, from may
        // equal to, so edges from a vertex to itself occur; with dag they are dropped as well.
        if (random() % 100 < density_percent && !(dag && from >= to)) {
          // Weights run from 0 to 49. None is negative, which Dijkstra's method needs on both
          // sides, and a route through 64 vertices is at most 63 * 49 = 3087, far inside an int.
          // Zero weights make ties between routes common.
          const int weight = static_cast<int>(random() % 50);
          ours.add_edge({postcode(from), postcode(to)}, weight);
          // add_edge of the peer returns the edge's descriptor with a flag that tells whether it
          // was added; first is the descriptor the weight is stored under. Each pair comes up once
          // in these loops, so no edge is added twice.
          boost::put(boost::edge_weight, theirs, boost::add_edge(from, to, theirs).first, weight);
        }
      }
    }
  }
};

// Reading the keys empties the queue, so one queue can serve search after search without keys of
// an earlier result turning up in a later one.
template <typename Queue>
std::vector<int> drain(Queue& q) {
  std::vector<int> keys;
  int key = 0;
  while (q.try_dequeue(key)) {
    keys.push_back(key);
  }
  return keys;
}

// Boost takes its visitors by value, so the recorder holds a pointer to the caller's vector; a
// vector held here would be filled in a copy and lost. The pointer also lets the const callback
// append.
struct discovery_recorder : boost::default_bfs_visitor {
  std::vector<int>* order;
  // The peer's vertex is turned into the key korvant reports, so the two orders can be compared
  // element by element.
  void discover_vertex(peer_vertex v, const peer_graph&) const { order->push_back(postcode(v)); }
};
// A vertex is recorded when it is discovered, not when it is finished, so the order is the one in
// which a depth-first search first enters the vertices.
struct dfs_recorder : boost::default_dfs_visitor {
  std::vector<int>* order;
  void discover_vertex(peer_vertex v, const peer_graph&) const { order->push_back(postcode(v)); }
};

struct graph_shape {
  std::size_t vertices;
  // Compared with a draw from 0 to 99 for each ordered pair: 64 vertices at 3 percent give about
  // 4096 * 0.03, or 123 edges, roughly two out of each vertex.
  unsigned density_percent;
};
// The shapes run from a single vertex, whose one possible edge is to itself, through sparse graphs
// where much is unreachable, to dense ones. The two with 64 vertices fill the graph, the workspace
// and the queues to their capacity.
constexpr graph_shape shapes[] = {{1, 50}, {2, 50}, {7, 30}, {20, 10}, {20, 40}, {64, 3}, {64, 20}};

// Every search runs over both forms of the graph, its workspace and its queues.
template <typename Form>
class Search : public testing::Test {};
// Each TYPED_TEST below is compiled and run once for each type in forms::graph_forms, with that
// type as TypeParam.
TYPED_TEST_SUITE(Search, forms::graph_forms, forms::form_name);

// The vertices by number, as a search of the caller's own reads them: each
// number's key, vertex, arcs and marks agree with what the graph answers
// by key, and a breadth-first search over the cursors visits in the
// library's order.
TYPED_TEST(Search, TheVerticesByNumberAnswerAsTheKeysDo) {
  // One workspace serves graphs of every shape and seed in turn, so anything an earlier search
  // left behind that a later one wrongly read would show as a difference.
  const auto made_work = forms::make<typename kit<TypeParam>::workspace_type>(capacity);
  auto& work = *made_work;
  for (const graph_shape& shape : shapes) {
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
      std::mt19937 random{seed};
      twin<TypeParam> g{random, shape.vertices, shape.density_percent, false};
      const auto& ours = std::as_const(g.ours);
      const std::size_t n = shape.vertices;
      SCOPED_TRACE(testing::Message() << n << " vertices, seed " << seed);
      ASSERT_EQ(ours.vertex_count(), n);
      // 1001 falls in the gap between the first two postcodes, 1000 and 1037, so it is the key of
      // no vertex and must have no number.
      EXPECT_EQ(ours.number_of(postcode(0) + 1), std::nullopt);
      for (std::size_t at = 0; at < n; ++at) {
        EXPECT_EQ(ours.number_of(postcode(at)), at);
        EXPECT_EQ(ours.key_at(at), postcode(at));
        EXPECT_EQ(ours.vertex_at(at).name, "town " + std::to_string(at));
        std::vector<std::pair<int, int>> by_number;
        std::vector<std::pair<int, int>> by_key;
        // arcs_from gives targets as numbers while out_edges gives them as keys. The numbers are
        // turned into keys first, and the pairs are compared as sequences, so the order of the
        // arcs has to agree as well as their content.
        for (const auto& [to, weight] : ours.arcs_from(at)) {
          by_number.emplace_back(ours.key_at(to), weight);
        }
        for (const auto& [to, weight] : ours.out_edges(postcode(at))) {
          by_key.emplace_back(to, weight);
        }
        EXPECT_EQ(by_number, by_key) << "arcs of " << at;
        for (std::size_t to = 0; to < n; ++to) {
          const int* const weight = ours.find_edge(at, to);
          // A missing edge is a null pointer by number and an empty optional by key. The pointer
          // is mapped to an optional before the comparison, so absence has to agree too, over all
          // n * n pairs.
          EXPECT_EQ(weight == nullptr ? std::nullopt : std::optional<int>{*weight},
                    ours.try_weight_of({postcode(at), postcode(to)}));
        }
      }

      const std::size_t start = random() % n;
      std::vector<int> library;
      // The graph is passed as not const because the marks this search leaves are read further
      // down; a search over the const reference would leave them untouched.
      searches::breadth_first(g.ours, postcode(start), work, std::back_inserter(library));
      // This vector is both the queue still to be worked through and, at the end, the visiting
      // order: nothing is taken out, and next moves along it.
      std::vector<std::size_t> frontier{start};
      std::vector<bool> reached(n);
      reached[start] = true;
      // The loop goes by index and reads the size anew each time because the body appends.
      // Iterators, as in a range-for, could be left dangling when push_back moves the storage; for
      // the same reason at is a copy and not a reference.
      for (std::size_t next = 0; next < frontier.size(); ++next) {
        const std::size_t at = frontier[next];
        // The cursor walk needs the vertex as well as the edge to step on, and stops at edges_end,
        // one end value used for whichever vertex is walked.
        for (std::size_t e = ours.first_edge(at); e != ours.edges_end(); e = ours.next_edge(at, e)) {
          if (!reached[ours.edge_target(e)]) {
            // A vertex is noted as reached when it is appended, not when its turn comes. Otherwise
            // two vertices of the frontier with an edge to the same third one would both append
            // it.
            reached[ours.edge_target(e)] = true;
            frontier.push_back(ours.edge_target(e));
          }
        }
      }
      std::vector<int> own;
      own.reserve(frontier.size());
      for (const std::size_t at : frontier) {
        own.push_back(ours.key_at(at));
      }
      EXPECT_EQ(own, library);

      // The library's search marked what it reached; marks by number read
      // and set the same marks.
      for (std::size_t at = 0; at < n; ++at) {
        EXPECT_EQ(ours.marked_at(at), reached[at]) << at;
      }
      // The marks are cleared first so that the one read back by key can only have come from
      // mark_at, not from the search above.
      g.ours.clear_all_marks();
      g.ours.mark_at(n - 1);
      EXPECT_TRUE(ours.marked(postcode(n - 1)));
      EXPECT_EQ(ours.view().vertex_count(), n);
      EXPECT_EQ(ours.view().key_at(n - 1), postcode(n - 1));
    }
  }
}

TYPED_TEST(Search, TraversalsVisitAsThePeerDoes) {
  using forms_kit = kit<TypeParam>;
  const auto made_work = forms::make<typename forms_kit::workspace_type>(capacity);
  const auto made_visited = forms::make<typename forms_kit::queue_type>(capacity);
  auto& work = *made_work;
  auto& visited = *made_visited;
  for (const graph_shape& shape : shapes) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      std::mt19937 random{seed};
      twin<TypeParam> g{random, shape.vertices, shape.density_percent, false};
      const std::size_t start = random() % shape.vertices;
      SCOPED_TRACE(testing::Message() << shape.vertices << " vertices, seed " << seed << ", from " << start);

      std::vector<int> peer_order;
      // breadth_first_search sets the colours to white itself before it starts, so no initial
      // value is given. depth_first_visit further down does not, which is why its colours are
      // passed in white.
      std::vector<boost::default_color_type> colours(shape.vertices);
      boost::breadth_first_search(g.theirs, start,
                                  boost::visitor(discovery_recorder{{}, &peer_order})
                                      .color_map(boost::make_iterator_property_map(
                                          colours.begin(), boost::get(boost::vertex_index, g.theirs))));
      searches::breadth_first(g.ours, postcode(start), work, visited);
      EXPECT_EQ(drain(visited), peer_order) << "breadth first";
      // Exactly the visited vertices are left marked.
      for (std::size_t i = 0; i < shape.vertices; ++i) {
        // A colour other than white means the peer discovered the vertex, so the marks are checked
        // in both directions: reached vertices are marked and the others are not.
        EXPECT_EQ(g.ours.marked(postcode(i)), colours[i] != boost::white_color) << i;
      }

      // The same vector collects the second order, so the breadth-first keys must go before the
      // next visitor appends.
      peer_order.clear();
      std::vector<boost::default_color_type> dfs_colours(shape.vertices, boost::white_color);
      // depth_first_visit explores from start alone. depth_first_search would go on to the
      // vertices that start cannot reach, which korvant's search does not visit.
      boost::depth_first_visit(
          g.theirs, start, dfs_recorder{{}, &peer_order},
          boost::make_iterator_property_map(dfs_colours.begin(), boost::get(boost::vertex_index, g.theirs)));
      std::vector<int> ours;
      // The result goes to a visit here, where the breadth-first run above used a queue.
      searches::depth_first(g.ours, postcode(start), work, [&](int key) { ours.push_back(key); });
      EXPECT_EQ(ours, peer_order) << "depth first";

      // Reachability and a fewest-edges path, against the peer's BFS levels.
      std::vector<int> levels(shape.vertices, -1);
      // A level is the number of edges on a shortest way from start, with -1 for not reached yet.
      // The start has level 0, so a target equal to the start counts as reachable.
      levels[start] = 0;
      std::vector<std::size_t> frontier{start};
      // One pass handles one whole level and collects the next. A vertex gets its level the first
      // time it is seen, which is the smallest one, and the test for a negative level keeps it
      // from being collected again.
      while (!frontier.empty()) {
        std::vector<std::size_t> next;
        for (const std::size_t u : frontier) {
          for (std::size_t v = 0; v < shape.vertices; ++v) {
            if (boost::edge(u, v, g.theirs).second && levels[v] < 0) {
              levels[v] = levels[u] + 1;
              next.push_back(v);
            }
          }
        }
        frontier = next;
      }
      const std::size_t target = random() % shape.vertices;
      EXPECT_EQ(searches::reachable(g.ours, postcode(start), postcode(target), work), levels[target] >= 0);
      const auto made_path = forms::make<typename forms_kit::queue_type>(capacity);
      auto& path = *made_path;
      const bool found = searches::find_path(g.ours, postcode(start), postcode(target), work, path);
      ASSERT_EQ(found, levels[target] >= 0);
      const std::vector<int> route = drain(path);
      if (found) {
        // A path of k edges has k + 1 vertices: a target at level 3 needs four keys, and a target
        // equal to the start gives a route of one key.
        ASSERT_EQ(route.size(), static_cast<std::size_t>(levels[target]) + 1) << "fewest edges";
        EXPECT_EQ(route.front(), postcode(start));
        EXPECT_EQ(route.back(), postcode(target));
        // Several paths may have equally few edges, so the route is not compared with one
        // particular path. Its length, its ends and the existence of each step together show that
        // it is a valid shortest one.
        for (std::size_t i = 1; i < route.size(); ++i) {
          EXPECT_TRUE(g.ours.edge_defined({route[i - 1], route[i]}));
        }
      }
    }
  }
}

TYPED_TEST(Search, ShortestPathsMatchThePeer) {
  using forms_kit = kit<TypeParam>;
  const auto made_work = forms::make<typename forms_kit::workspace_type>(capacity);
  const auto made_route = forms::make<typename forms_kit::queue_type>(capacity);
  auto& work = *made_work;
  auto& route = *made_route;
  for (const graph_shape& shape : shapes) {
    for (std::uint32_t seed = 100; seed < 120; ++seed) {
      std::mt19937 random{seed};
      twin<TypeParam> g{random, shape.vertices, shape.density_percent, false};
      const std::size_t start = random() % shape.vertices;
      SCOPED_TRACE(testing::Message() << shape.vertices << " vertices, seed " << seed << ", from " << start);
      std::vector<int> distances(shape.vertices);
      std::vector<peer_vertex> parents(shape.vertices);
      // The peer gives vertices it cannot reach the largest int as their distance; the loop below
      // takes that value as unreached. Real distances stay at 3087 or less, so the two cannot be
      // confused.
      boost::dijkstra_shortest_paths(
          g.theirs, start,
          boost::distance_map(
              boost::make_iterator_property_map(distances.begin(), boost::get(boost::vertex_index, g.theirs)))
              .predecessor_map(boost::make_iterator_property_map(parents.begin(),
                                                                 boost::get(boost::vertex_index, g.theirs))));
      // This fills the workspace, and distance_to and route_to below only read it. One run
      // therefore answers for every vertex, as long as no other search by weight uses work in
      // between.
      searches::shortest_paths(g.ours, postcode(start), work);
      for (std::size_t v = 0; v < shape.vertices; ++v) {
        const std::optional<int> ours = searches::distance_to(g.ours, work, postcode(v));
        const bool reached = distances[v] != std::numeric_limits<int>::max();
        ASSERT_EQ(ours.has_value(), reached) << "vertex " << v;
        EXPECT_EQ(g.ours.marked(postcode(v)), reached) << "settled vertices are marked";
        if (!reached) {
          EXPECT_FALSE(searches::route_to(g.ours, work, postcode(v), route));
          continue;
        }
        EXPECT_EQ(*ours, distances[v]) << "vertex " << v;
        ASSERT_TRUE(searches::route_to(g.ours, work, postcode(v), route));
        const std::vector<int> keys = drain(route);
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys.front(), postcode(start));
        EXPECT_EQ(keys.back(), postcode(v));
        int length = 0;
        // Equal distances can come from different routes, so the route is checked by adding up its
        // weights and not vertex by vertex against the peer. The loop starts at 1 because each
        // step needs the key before it; for the start itself the sum stays 0.
        for (std::size_t i = 1; i < keys.size(); ++i) {
          length += g.ours.weight_of({keys[i - 1], keys[i]});
        }
        EXPECT_EQ(length, distances[v]) << "the route is as long as the distance";
      }
    }
  }
}

// A search from one vertex to another, stopped there, by Dijkstra's method
// and by A* (with no estimate, an exact one, and one that is admissible but
// not consistent, so that a settled vertex is reached shorter again), gives
// the distance the full search gives, and a route as long.
TYPED_TEST(Search, PointToPointMatchesTheFullSearch) {
  using forms_kit = kit<TypeParam>;
  // Two workspaces are kept because a search by weight replaces the results in the one it is
  // given: full holds the reference answers while the stopped searches run one after another in
  // stop.
  const auto made_full = forms::make<typename forms_kit::workspace_type>(capacity);
  const auto made_stop = forms::make<typename forms_kit::workspace_type>(capacity);
  const auto made_route = forms::make<typename forms_kit::queue_type>(capacity);
  auto& full = *made_full;
  auto& stop = *made_stop;
  auto& route = *made_route;
  for (const graph_shape& shape : shapes) {
    for (std::uint32_t seed = 500; seed < 510; ++seed) {
      std::mt19937 random{seed};
      twin<TypeParam> g{random, shape.vertices, shape.density_percent, false};
      const int from = postcode(random() % shape.vertices);
      const int to = postcode(random() % shape.vertices);
      SCOPED_TRACE(testing::Message()
                   << shape.vertices << " vertices, seed " << seed << ", " << from << " to " << to);
      // Every vertex's exact distance to `to`, by a full search from it.
      std::map<int, int> left;
      // Edges have a direction, so a single search out of the target would measure the wrong way.
      // One search from each vertex is run instead, and the distance to the target is read from
      // it. A vertex that cannot reach the target gets 0, which as an estimate overstates nothing.
      for (std::size_t v = 0; v < shape.vertices; ++v) {
        searches::shortest_paths(g.ours, postcode(v), full);
        left[postcode(v)] = searches::distance_to(g.ours, full, to).value_or(0);
      }
      // This has to come after the loop, which leaves full holding the results from the last
      // vertex. The expected distance and the comparison of kept distances below both read the
      // results from this start.
      searches::shortest_paths(g.ours, from, full);
      const std::optional<int> expected = searches::distance_to(g.ours, full, to);
      const auto exact = [&](int key) { return left.at(key); };
      // key / 37 is 27 plus the slot, so slot 0 (1000 / 37 = 27) gets 0 and slot 1 (1037 / 37 =
      // 28) gets its exact distance. No estimate is too high, but one can drop by more than an
      // edge weighs: from 30 at slot 1 to 0 at slot 2 over an edge of 5.
      const auto inconsistent = [&](int key) { return (key / 37) % 2 == 0 ? left.at(key) : 0; };
      // With an estimate of 0 everywhere, A* ranks vertices by the distance so far alone, as
      // Dijkstra's method does.
      const auto none = [](int) { return 0; };
      // The four lambdas have four different types, so std::function gives them one that fits an
      // array. They capture by reference and are called while the graph, the keys and the
      // workspace of this round still exist.
      const struct {
        const char* what;
        std::function<std::optional<int>()> run;
      } stopped[] = {
          {"Dijkstra", [&] { return searches::shortest_path(g.ours, from, to, stop); }},
          {"A*, no estimate", [&] { return searches::shortest_path(g.ours, from, to, stop, none); }},
          {"A*, exact", [&] { return searches::shortest_path(g.ours, from, to, stop, exact); }},
          {"A*, admissible only",
           [&] { return searches::shortest_path(g.ours, from, to, stop, inconsistent); }},
      };
      for (const auto& c : stopped) {
        // The run comes first because it fills stop, which the next two checks read. Its return
        // value and the distance kept in the workspace must both match the full search, including
        // when there is no route.
        ASSERT_EQ(c.run(), expected) << c.what;
        ASSERT_EQ(searches::distance_to(g.ours, stop, to), expected) << c.what;
        ASSERT_EQ(searches::route_to(g.ours, stop, to, route), expected.has_value()) << c.what;
        const std::vector<int> keys = drain(route);
        int length = 0;
        for (std::size_t i = 1; i < keys.size(); ++i) {
          length += g.ours.weight_of({keys[i - 1], keys[i]});
        }
        // Without a route the queue held nothing, so keys is empty and front must not be called.
        if (expected) {
          EXPECT_EQ(keys.front(), from) << c.what;
          EXPECT_EQ(length, *expected) << c.what;
        }
        // What is kept besides is exact, or reads as unreachable.
        for (std::size_t v = 0; v < shape.vertices; ++v) {
          // A search that stops at its target may have reached other vertices without settling
          // them. Such a vertex must not show a provisional distance: either it has no value, or
          // its value equals that of the full search.
          const std::optional<int> kept = searches::distance_to(g.ours, stop, postcode(v));
          if (kept) {
            EXPECT_EQ(kept, searches::distance_to(g.ours, full, postcode(v))) << c.what << ", vertex " << v;
          }
        }
      }
    }
  }
}

TYPED_TEST(Search, TopologicalOrdersAreValidAndCyclesNamed) {
  using forms_kit = kit<TypeParam>;
  const auto made_work = forms::make<typename forms_kit::workspace_type>(capacity);
  const auto made_order = forms::make<typename forms_kit::queue_type>(capacity);
  auto& work = *made_work;
  auto& order = *made_order;
  for (const graph_shape& shape : shapes) {
    for (std::uint32_t seed = 200; seed < 220; ++seed) {
      std::mt19937 random{seed};
      // Even seeds give graphs without cycles by construction. Odd seeds may give either kind, so
      // what is expected comes from the peer's answer and not from this flag.
      const bool dag = seed % 2 == 0;
      twin<TypeParam> g{random, shape.vertices, shape.density_percent, dag};
      SCOPED_TRACE(testing::Message() << shape.vertices << " vertices, seed " << seed);
      bool peer_cycle = false;
      std::vector<peer_vertex> peer_order;
      try {
        // Only whether this throws is used. Boost writes a reverse topological order, and a graph
        // may have many valid orders, so korvant's order is checked against the edges below
        // instead.
        boost::topological_sort(g.theirs, std::back_inserter(peer_order));
      } catch (const boost::not_a_dag&) {
        peer_cycle = true;
      }
      // This checks the test's own graphs: one built without cycles must not appear to the peer to
      // have one.
      EXPECT_TRUE(!dag || !peer_cycle);
      // find_cycle answers as the peer does, with a real cycle: each key has
      // an edge to the next, the last to the first, and none comes twice.
      std::vector<int> cycle;
      // The result is the number of vertices on the cycle, 0 when there is none, so comparing it
      // with 0 gives a yes or no to set against the peer's. The graph is passed as const, and the
      // workspace is the only other state used.
      EXPECT_EQ(searches::find_cycle(std::as_const(g.ours), work, std::back_inserter(cycle)) != 0,
                peer_cycle);
      for (std::size_t i = 0; i < cycle.size(); ++i) {
        // The remainder wraps the last key round to the first: in a cycle of three, index 2 is
        // followed by 3 % 3 = 0. A cycle of one checks the edge from the vertex to itself.
        EXPECT_TRUE(g.ours.edge_defined({cycle[i], cycle[(i + 1) % cycle.size()]})) << i;
        EXPECT_EQ(std::count(cycle.begin(), cycle.end(), cycle[i]), 1);
      }
      try {
        searches::topological_order(g.ours, work, order);
        EXPECT_FALSE(peer_cycle) << "the peer found a cycle";
        const std::vector<int> keys = drain(order);
        ASSERT_EQ(keys.size(), shape.vertices);
        // Maps each key to its position in the order. A key that came twice would overwrite its
        // earlier entry and leave the map smaller than the graph, which the size check catches.
        std::map<int, std::size_t> place;
        for (std::size_t i = 0; i < keys.size(); ++i) {
          place[keys[i]] = i;
        }
        ASSERT_EQ(place.size(), shape.vertices) << "every vertex once";
        for (std::size_t u = 0; u < shape.vertices; ++u) {
          for (std::size_t v = 0; v < shape.vertices; ++v) {
            if (boost::edge(u, v, g.theirs).second) {
              // This is the definition of a topological order, checked edge by edge: the source
              // must stand before the target.
              EXPECT_LT(place[postcode(u)], place[postcode(v)]) << u << " -> " << v;
            }
          }
        }
      } catch (const searches::cycle_error& raised) {
        EXPECT_TRUE(peer_cycle) << "the peer found none";
        EXPECT_TRUE(drain(order).empty());
        // The key named lies on a cycle: it reaches itself through an edge.
        const std::string message{raised.message()};
        // The message ends in a space and then the key, so what follows the last space is parsed
        // as the number.
        const int key = std::stoi(message.substr(message.rfind(' ') + 1));
        bool on_cycle = false;
        const auto successors = forms::make<typename forms_kit::queue_type>(capacity);
        // A vertex reaches itself with no edges at all, so asking whether key reaches key would
        // prove nothing. Starting from its successors makes the way back use at least one edge.
        g.ours.get_adjacent_vertices(key, *successors);
        for (const int next : drain(*successors)) {
          on_cycle = on_cycle || searches::reachable(g.ours, next, key, work);
        }
        EXPECT_TRUE(on_cycle) << message;
        // find_cycle and topological_order run separately over the same graph and must begin with
        // the same vertex, so a caller can catch the error and then ask for the cycle it spoke of.
        EXPECT_EQ(key, cycle.front()) << "the cycle topological_order names";
      }
    }
  }
}

// With text keys, a cycle is named by a key quoted, and find_cycle gives the
// cycle itself, as a build tool prints it; its results go anywhere, with
// room for the cycle alone.
std::string target_of(const std::string& target) { return target; }
using targets = korvant::graph<std::string, std::string, int, target_of, korvant::instance{"TEST.BUILD"},
                               korvant::indexed_lookup<>>;
using builds = korvant::search<targets, korvant::instance{"TEST.BUILD.SEARCH"}>;
TEST(Cycles, TextKeysAreNamedAndTheCycleGiven) {
  // The graph has a cycle between libnet and libcore. The app target leads into it and libio hangs
  // off app, and neither lies on it, so an answer that named every vertex on the way, or the first
  // vertex added, would fail.
  targets::graph_type g{8};
  builds::workspace_type work{8};
  for (const char* target : {"app", "lib/libnet.a", "lib/libcore.a", "lib/libio.a"}) {
    g.add_vertex(target);
  }
  g.add_edge("app", "lib/libnet.a", 1);
  g.add_edge("lib/libnet.a", "lib/libcore.a", 1);
  g.add_edge("lib/libcore.a", "lib/libnet.a", 1);
  g.add_edge("app", "lib/libio.a", 1);
  try {
    // The visit does nothing because the exception alone is of interest here.
    builds::topological_order(g, work, [](const std::string&) {});
    ADD_FAILURE() << "no cycle_error";
  } catch (const builds::cycle_error& raised) {
    EXPECT_THAT(std::string{raised.message()}, testing::EndsWith(R"( cycle through key "lib/libnet.a")"));
  }
  std::string printed;
  const std::size_t length =
      builds::find_cycle(g, work, [&printed](const std::string& target) { printed += target + " -> "; });
  // Two vertices make the cycle, and the visit gets each once: the first is not repeated to close
  // the loop, so the text ends in an arrow.
  EXPECT_EQ(length, 2U);
  EXPECT_EQ(printed, "lib/libnet.a -> lib/libcore.a -> ");

  // Room for two keys is enough although the graph has four vertices, since the need is measured
  // by the cycle found.
  targets::key_queue::queue_type held{2};
  EXPECT_TRUE(builds::find_cycle(g, work, held));
  EXPECT_EQ(held.front(), "lib/libnet.a");
  // One place is too few for a cycle of two. The old text is there to show that nothing is written
  // before the size is checked, not even the first key.
  std::string one[1] = {"kept"};
  EXPECT_THROW((void)builds::find_cycle(g, work, std::span<std::string>{one}), builds::capacity_error);
  EXPECT_EQ(one[0], "kept");
  targets::key_queue::queue_type short_queue{1};
  // A key already in the queue shows afterwards that the failed call neither cleared it nor added
  // to it.
  short_queue.enqueue("kept");
  try {
    (void)builds::find_cycle(g, work, short_queue);
    ADD_FAILURE() << "no capacity_error";
  } catch (const builds::capacity_error& raised) {
    EXPECT_THAT(std::string{raised.message()}, testing::EndsWith(" cycle of 2 vertices, result queue of 1"));
  }
  EXPECT_EQ(short_queue.front(), "kept");

  // Without the edge back from libcore the graph has no cycle. The queue still holds the two keys
  // from the earlier call, so finding it empty shows that a search without a result clears it.
  g.remove_edge({"lib/libcore.a", "lib/libnet.a"});
  EXPECT_FALSE(builds::find_cycle(g, work, held));
  EXPECT_TRUE(held.empty());
  g.add_edge("lib/libio.a", "lib/libio.a", 1);
  std::vector<std::string> loop;
  EXPECT_EQ(builds::find_cycle(g, work, std::back_inserter(loop)), 1U);
  EXPECT_EQ(loop, std::vector<std::string>{"lib/libio.a"}) << "an edge to itself is a cycle of one";
}

// Every search takes a const graph, answers as over the same graph not const,
// and leaves its marks alone: it writes nothing of the graph.
TYPED_TEST(Search, ConstGraphsGiveTheSameAnswersAndKeepTheirMarks) {
  using forms_kit = kit<TypeParam>;
  const auto made_work = forms::make<typename forms_kit::workspace_type>(capacity);
  const auto made_out = forms::make<typename forms_kit::queue_type>(capacity);
  auto& work = *made_work;
  auto& out = *made_out;
  for (const graph_shape& shape : shapes) {
    for (std::uint32_t seed = 300; seed < 305; ++seed) {
      std::mt19937 random{seed};
      // Even seeds give graphs that have a topological order; odd seeds may bring out the cycle
      // error, so both kinds of answer can be compared.
      twin<TypeParam> g{random, shape.vertices, shape.density_percent, seed % 2 == 0};
      SCOPED_TRACE(testing::Message() << shape.vertices << " vertices, seed " << seed);
      const int from = postcode(random() % shape.vertices);
      const int to = postcode(random() % shape.vertices);
      // Everything the searches answer, over either graph.
      const auto answers = [&](auto& graph) {
        std::vector<std::string> seen;
        // Reads the queue the last search filled and empties it, so it must be called before the
        // next search writes its own keys there.
        const auto keys = [&] {
          std::string text;
          for (const int key : drain(out)) {
            text += std::to_string(key) + ' ';
          }
          return text;
        };
        searches::breadth_first(graph, from, work, out);
        seen.push_back("bfs " + keys());
        searches::depth_first(graph, from, work, out);
        seen.push_back("dfs " + keys());
        seen.push_back(searches::reachable(graph, from, to, work) ? "reached" : "not reached");
        seen.push_back(searches::find_path(graph, from, to, work, out) ? "path " + keys() : "no path");
        // distance_to and route_to take their answers from this run in the workspace, so it has to
        // come before them.
        searches::shortest_paths(graph, from, work);
        const std::optional<int> far = searches::distance_to(graph, work, to);
        seen.push_back("distance " + (far ? std::to_string(*far) : "-"));
        seen.push_back(searches::route_to(graph, work, to, out) ? "route " + keys() : "no route");
        try {
          searches::topological_order(graph, work, out);
          seen.push_back("order " + keys());
        } catch (const searches::cycle_error& raised) {
          // A failure is an answer too: its message goes into the list, so both graphs must fail
          // in the same way and name the same key.
          seen.emplace_back(raised.message());
        }
        return seen;
      };
      const auto marks = [&] {
        std::vector<bool> marked;
        for (std::size_t i = 0; i < shape.vertices; ++i) {
          marked.push_back(g.ours.marked(postcode(i)));
        }
        return marked;
      };
      g.ours.clear_all_marks();
      // Slots 0, 3, 6 and so on are marked, a mixed pattern, so that a search that set marks and
      // one that cleared them would both be noticed.
      for (std::size_t i = 0; i < shape.vertices; i += 3) {
        g.ours.mark_vertex(postcode(i));
      }
      const std::vector<bool> marked_before = marks();
      // The const graph is searched first. The searches over the graph that is not const rewrite
      // the marks, which would spoil the comparison with marked_before.
      const std::vector<std::string> over_const = answers(std::as_const(g.ours));
      EXPECT_EQ(marks(), marked_before);
      EXPECT_EQ(answers(g.ours), over_const);
    }
  }
}

// Every result that a key queue takes also goes to a visit, an output
// iterator or a span, the same keys in the same order; a span with too
// little room is a capacity error that changes nothing; parent_of is the
// vertex before the last on a route.
TYPED_TEST(Search, ResultsGoWhereTheCallerWants) {
  using forms_kit = kit<TypeParam>;
  const auto made_work = forms::make<typename forms_kit::workspace_type>(capacity);
  const auto made_out = forms::make<typename forms_kit::queue_type>(capacity);
  auto& work = *made_work;
  auto& out = *made_out;
  for (const graph_shape& shape : shapes) {
    for (std::uint32_t seed = 400; seed < 404; ++seed) {
      std::mt19937 random{seed};
      twin<TypeParam> g{random, shape.vertices, shape.density_percent, seed % 2 == 0};
      SCOPED_TRACE(testing::Message() << shape.vertices << " vertices, seed " << seed);
      const int from = postcode(random() % shape.vertices);
      const int to = postcode(random() % shape.vertices);
      // Each search into the queue, then into each other form: the same keys.
      const auto same_keys = [&](const char* what, const auto& into_queue, const auto& into_other) {
        SCOPED_TRACE(what);
        into_queue(out);
        const std::vector<int> expected = drain(out);
        std::vector<int> visited;
        EXPECT_EQ(into_other([&visited](int key) { visited.push_back(key); }), expected.size());
        EXPECT_EQ(visited, expected);
        std::vector<int> written;
        EXPECT_EQ(into_other(std::back_inserter(written)), expected.size());
        EXPECT_EQ(written, expected);
        // The span has one place more than the graph has vertices, so spare room must be accepted.
        // The returned count tells how much was used. The places start at -1, which is no
        // postcode, so a key counted but not written would show after the resize.
        std::vector<int> room(shape.vertices + 1, -1);
        EXPECT_EQ(into_other(std::span<int>{room}), expected.size());
        room.resize(expected.size());
        EXPECT_EQ(room, expected);
      };
      same_keys(
          "breadth first", [&](auto& q) { searches::breadth_first(g.ours, from, work, q); },
          [&](auto&& o) { return searches::breadth_first(g.ours, from, work, o); });
      same_keys(
          "depth first", [&](auto& q) { searches::depth_first(g.ours, from, work, q); },
          [&](auto&& o) { return searches::depth_first(g.ours, from, work, o); });
      // No path is an acceptable result: the queue is then empty, and the other forms must return
      // 0 and write nothing.
      same_keys(
          "find_path", [&](auto& q) { (void)searches::find_path(g.ours, from, to, work, q); },
          [&](auto&& o) { return searches::find_path(g.ours, from, to, work, o); });
      // Run once for all the route_to and parent_of calls that follow, which read this result from
      // the workspace.
      searches::shortest_paths(g.ours, from, work);
      same_keys(
          "route_to", [&](auto& q) { (void)searches::route_to(g.ours, work, to, q); },
          [&](auto&& o) { return searches::route_to(g.ours, work, to, o); });
      (void)searches::route_to(g.ours, work, to, out);
      const std::vector<int> route = drain(out);
      const std::optional<int> parent = searches::parent_of(g.ours, work, to);
      // On a route of three keys the parent is at index 1. There is none when the target cannot be
      // reached, which gives no keys, or when it is the start, which gives one.
      EXPECT_EQ(parent, route.size() >= 2 ? std::optional<int>{route[route.size() - 2]} : std::nullopt);
      // Odd seeds may hold a cycle, and topological_order would then raise its error instead of
      // giving keys to compare.
      if (seed % 2 == 0) {
        same_keys(
            "topological order", [&](auto& q) { searches::topological_order(g.ours, work, q); },
            [&](auto&& o) { return searches::topological_order(g.ours, work, o); });
      }
      // Too short a span for a traversal: the graph's size, before anything changes.
      if (shape.vertices > 1) {
        // The searches above left marks behind. With them cleared, an unmarked start afterwards
        // shows that the refused traversal had not begun, since the start is the first vertex it
        // would mark.
        g.ours.clear_all_marks();
        std::vector<int> short_room(shape.vertices - 1, -1);
        EXPECT_THROW((void)searches::breadth_first(g.ours, from, work, std::span<int>{short_room}),
                     searches::capacity_error);
        EXPECT_EQ(short_room, std::vector<int>(shape.vertices - 1, -1));
        EXPECT_FALSE(g.ours.marked(from));
      }
    }
  }
}

// A visit that returns false stops the search there: what it visited is
// what a whole search visits first, and exactly that is marked.
TYPED_TEST(Search, AVisitCanStopTheSearch) {
  using forms_kit = kit<TypeParam>;
  const auto made_work = forms::make<typename forms_kit::workspace_type>(capacity);
  const auto made_out = forms::make<typename forms_kit::queue_type>(capacity);
  auto& work = *made_work;
  auto& out = *made_out;
  std::mt19937 random{77};
  twin<TypeParam> g{random, 64, 20, false};
  for (const bool depth_first : {false, true}) {
    SCOPED_TRACE(depth_first ? "depth first" : "breadth first");
    // The parameter accepts the queue as well as a lambda, so the whole search and the stopped
    // ones go through the same call.
    const auto run = [&](auto&& visit) {
      if (depth_first) {
        searches::depth_first(g.ours, postcode(0), work, visit);
      } else {
        searches::breadth_first(g.ours, postcode(0), work, visit);
      }
    };
    run(out);
    const std::vector<int> whole = drain(out);
    // More than ten visited vertices keep the stopping points 1, 5 and size - 1 distinct, and each
    // of them short of the whole search.
    ASSERT_GT(whole.size(), 10U);
    for (const std::size_t wanted : {std::size_t{1}, std::size_t{5}, whole.size() - 1}) {
      std::vector<int> visited;
      // The key is counted before the answer is given: with wanted at 5 the visit returns true for
      // the first four keys and false at the fifth, so the fifth is still part of the result.
      run([&](int key) {
        visited.push_back(key);
        return visited.size() < wanted;
      });
      EXPECT_EQ(visited,
                std::vector<int>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(wanted)));
      for (std::size_t i = 0; i < 64; ++i) {
        const bool was_visited = std::find(visited.begin(), visited.end(), postcode(i)) != visited.end();
        // Vertices discovered but still waiting for their visit must not be marked. Each run
        // follows one that marked other vertices, so this also shows that marks from an earlier
        // search do not survive.
        EXPECT_EQ(g.ours.marked(postcode(i)), was_visited) << i;
      }
    }
  }
}

// A route goes into a queue with room for the route alone; a route longer
// than the queue's room is a capacity error that names both sizes and
// leaves the queue, the marks and the last shortest paths as they were.
TYPED_TEST(Search, RoutesNeedRoomForTheRouteAlone) {
  const auto made_graph = forms::make<typename TypeParam::template graph_t<roads, 64>>(capacity);
  auto& g = *made_graph;
  // The vertices form a chain from 1 to 5 with edges of weight 1, so there is one route between
  // two stops and its length is known. An edge is added once both of its ends exist.
  for (int key = 1; key <= 5; ++key) {
    g.add_vertex({key, "stop"});
    if (key > 1) {
      g.add_edge(key - 1, key, 1);
    }
  }
  const auto made_work = forms::make<typename TypeParam::template workspace_t<searches, 64>>(capacity);
  const auto made_small = forms::make<typename TypeParam::template queue_t<roads::key_queue, 2>>(2);
  auto& work = *made_work;
  auto& small = *made_small;
  // These results stay in the workspace for the rest of the test: route_to reads them, and the
  // find_path calls in between must leave them alone.
  searches::shortest_paths(g, 1, work);
  g.clear_all_marks();
  g.mark_vertex(5);
  // The route 1, 2 fills the queue of two exactly, though the graph has five vertices.
  ASSERT_TRUE(searches::find_path(g, 1, 2, work, small));
  EXPECT_EQ(drain(small), (std::vector<int>{1, 2}));
  ASSERT_TRUE(searches::route_to(g, work, 2, small));
  EXPECT_EQ(drain(small), (std::vector<int>{1, 2}));
  // find_path comes first, so the route_to round also depends on the workspace having come through
  // the failed path search.
  for (const bool by_route : {false, true}) {
    SCOPED_TRACE(by_route ? "route_to" : "find_path");
    g.clear_all_marks();
    g.mark_vertex(5);
    // 7 is the key of no stop, so finding it alone in the queue afterwards shows that nothing was
    // removed or added.
    small.enqueue(7);
    try {
      (void)(by_route ? searches::route_to(g, work, 5, small) : searches::find_path(g, 1, 5, work, small));
      ADD_FAILURE() << "nothing raised";
    } catch (const searches::capacity_error& raised) {
      EXPECT_TRUE(raised.message().ends_with(" route of 5 vertices, result queue of 2")) << raised.message();
    }
    EXPECT_EQ(drain(small), std::vector<int>{7});
    for (int key = 1; key <= 4; ++key) {
      EXPECT_FALSE(g.marked(key)) << key;
    }
    EXPECT_TRUE(g.marked(5));
    // Four edges of weight 1 lead from 1 to 5; the distance must still be there after the failure.
    EXPECT_EQ(searches::distance_to(g, work, 5), std::optional<int>(4));
  }
}

// Keys that number the vertices (from 1000) give every search the answers
// that the same keys give through the hash index, in every form.
int same_key(const int& key) { return key; }
using numbered_roads =
    korvant::graph<int, int, int, same_key, korvant::instance{"TEST.NUMBERED"}, korvant::dense_lookup<1000>>;
using hashed_roads =
    korvant::graph<int, int, int, same_key, korvant::instance{"TEST.HASHED"}, korvant::indexed_lookup<>>;

// Builds a graph from the seed and returns the results of the searches as text. The draws do not
// depend on the key lookup, so two kinds of graph given the same seed hold the same roads and
// their lists can be compared directly.
template <typename Form, typename Roads>
std::vector<std::string> numbered_answers(std::uint32_t seed) {
  using roads_search = korvant::search<Roads, korvant::instance{"TEST.NUMBERED.SEARCH"}>;
  const auto made_graph = forms::make<typename Form::template graph_t<Roads, 64>>(capacity);
  const auto made_work = forms::make<typename Form::template workspace_t<roads_search, 64>>(capacity);
  const auto made_out = forms::make<typename Form::template queue_t<typename Roads::key_queue, 64>>(capacity);
  auto& g = *made_graph;
  auto& work = *made_work;
  auto& out = *made_out;
  std::mt19937 random{seed};
  constexpr int n = 40;
  for (int i = 0; i < n; ++i) {
    g.add_vertex(1000 + i);
  }
  // The ends are drawn freely from keys 1000 to 1039, so a pair may be drawn more than once and a
  // vertex may be joined to itself; both lookups have to treat such cases alike.
  for (int e = 0; e < 90; ++e) {
    g.add_edge(1000 + static_cast<int>(random() % n), 1000 + static_cast<int>(random() % n),
               static_cast<int>(random() % 20));
  }
  std::vector<std::string> seen;
  const auto keys = [&] {
    std::string text;
    for (const int key : drain(out)) {
      text += std::to_string(key) + ' ';
    }
    return text;
  };
  roads_search::breadth_first(g, 1000, work, out);
  seen.push_back(keys());
  roads_search::depth_first(g, 1003, work, out);
  seen.push_back(keys());
  seen.push_back(roads_search::find_path(g, 1001, 1000 + n - 1, work, out) ? keys() : "no path");
  roads_search::shortest_paths(g, 1002, work);
  for (int i = 0; i < n; ++i) {
    const std::optional<int> far = roads_search::distance_to(g, work, 1000 + i);
    seen.push_back(far ? std::to_string(*far) : "-");
  }
  seen.push_back(roads_search::route_to(g, work, 1000 + n - 1, out) ? keys() : "no route");
  try {
    roads_search::topological_order(g, work, out);
    seen.push_back(keys());
  } catch (const typename roads_search::cycle_error& raised) {
    // Only the text from the last space on is kept, which is the key named on the cycle.
    seen.emplace_back(raised.message().substr(raised.message().rfind(' ')));
  }
  // The edges are listed as well, for instance as 1003>1017=12, so the two graphs must hold the
  // same edges in the same order and not merely give the same search results.
  for (const auto& [from, to, weight] : g.edges()) {
    seen.push_back(std::to_string(from) + '>' + std::to_string(to) + '=' + std::to_string(weight));
  }
  return seen;
}

TYPED_TEST(Search, NumberedKeysAnswerAsTheIndex) {
  for (std::uint32_t seed = 400; seed < 410; ++seed) {
    // The extra parentheses keep the comma between the template arguments from being read by the
    // macro as a separator between its own arguments.
    EXPECT_EQ((numbered_answers<TypeParam, numbered_roads>(seed)),
              (numbered_answers<TypeParam, hashed_roads>(seed)))
        << "seed " << seed;
  }
}

// A search that fails changes nothing: not the marks, not the caller's
// queues, not the last shortest paths kept in the workspace. The graph has a
// negative edge out of 3 (given after its earlier shortest paths, from 1,
// since a search by weight refuses a graph that holds one) and a cycle
// 2 <-> 4, and only 3 is marked.
struct failing_search {
  const char* what;
  // The call is stored without arguments, with its graph, workspace and queues captured by
  // reference, so building the list runs nothing.
  std::function<void()> call;
  const char* full_name;   // nullptr: the caller's own exception, from visit
  const char* reason = ""; // what the message ends with
};

TYPED_TEST(Search, FailuresChangeNothing) {
  const auto made_graph = forms::make<typename TypeParam::template graph_t<roads, 64>>(capacity);
  auto& g = *made_graph;
  for (int key = 1; key <= 4; ++key) {
    g.add_vertex({key, "town"});
  }
  g.add_edge({1, 2}, 5);
  g.add_edge({2, 4}, 1);
  g.add_edge({4, 2}, 1);
  const auto made_work = forms::make<typename TypeParam::template workspace_t<searches, 64>>(capacity);
  // A workspace too small for the graph: at creation, since an inline one
  // with an inline graph would not compile.
  const auto made_small = forms::make<searches::workspace_type>(2);
  auto& work = *made_work;
  auto& small = *made_small;
  // The searches out of 1 find 2 at 5 and 4 at 5 + 1 = 6, and leave 3 without a distance. These
  // are the results that each failing call must preserve.
  searches::shortest_paths(g, 1, work);
  g.add_edge({3, 1}, -1);
  g.clear_all_marks();
  g.mark_vertex(3);
  const auto made_queue = forms::make<typename TypeParam::template queue_t<roads::key_queue, 64>>(capacity);
  const auto made_short = forms::make<typename TypeParam::template queue_t<roads::key_queue, 2>>(2);
  auto& queue = *made_queue;
  auto& short_queue = *made_short;
  // One key that is not in the graph is put into each queue, so that both clearing and adding
  // would be noticed.
  queue.enqueue(7);
  short_queue.enqueue(7);
  // Puts the distances, the marks and the queues' contents into text, so one comparison covers
  // them all and a mismatch prints what changed.
  const auto snapshot = [&] {
    std::vector<std::string> state;
    for (int key = 1; key <= 4; ++key) {
      const std::optional<int> far = searches::distance_to(g, work, key);
      state.push_back(std::to_string(key) + (g.marked(key) ? " marked" : "") + " at " +
                      (far ? std::to_string(*far) : "-"));
    }
    const auto hold = [&state](auto& q) {
      const std::vector<int> held = drain(q);
      for (const int key : held) {
        // Draining is the only way this helper reads the queue, so the keys go back in the same
        // order. Without that the snapshot itself would change the state it records.
        q.enqueue(key);
        state.push_back("queue holds " + std::to_string(key));
      }
    };
    hold(queue);
    hold(short_queue);
    return state;
  };
  const std::vector<std::string> before = snapshot();
  ASSERT_THAT(before, testing::ElementsAre("1 at 0", "2 at 5", "3 marked at -", "4 at 6", "queue holds 7",
                                           "queue holds 7"));
  // From 1 the traversals visit 1 and then 2, so the exception comes in the middle of a search,
  // after one visit has already succeeded.
  const auto throw_on_2 = [](int key) {
    if (key == 2) {
      throw std::runtime_error("visit refuses 2");
    }
  };
  const std::vector<failing_search> cases{
      {"breadth first, absent start", [&] { searches::breadth_first(g, 9, work, queue); },
       "TEST.ROADS.VERTEX_ERROR", " absent key 9"},
      {"depth first, absent start", [&] { searches::depth_first(g, 9, work, queue); },
       "TEST.ROADS.VERTEX_ERROR"},
      {"breadth first, small workspace", [&] { searches::breadth_first(g, 1, small, queue); },
       "TEST.SEARCH.CAPACITY_ERROR"},
      {"depth first, short result queue", [&] { searches::depth_first(g, 1, work, short_queue); },
       "TEST.SEARCH.CAPACITY_ERROR"},
      {"reachable, absent target", [&] { (void)searches::reachable(g, 1, 9, work); },
       "TEST.ROADS.VERTEX_ERROR"},
      // Both keys absent: the first, as the caller wrote them.
      {"reachable, both keys absent", [&] { (void)searches::reachable(g, 8, 9, work); },
       "TEST.ROADS.VERTEX_ERROR", " absent key 8"},
      {"find_path, both keys absent", [&] { (void)searches::find_path(g, 8, 9, work, queue); },
       "TEST.ROADS.VERTEX_ERROR", " absent key 8"},
      {"shortest path, both keys absent", [&] { (void)searches::shortest_path(g, 8, 9, work); },
       "TEST.ROADS.VERTEX_ERROR", " absent key 8"},
      {"A*, both keys absent", [&] { (void)searches::shortest_path(g, 8, 9, work, [](int) { return 0; }); },
       "TEST.ROADS.VERTEX_ERROR", " absent key 8"},
      {"find_path, short path queue", [&] { (void)searches::find_path(g, 1, 4, work, short_queue); },
       "TEST.SEARCH.CAPACITY_ERROR"},
      {"shortest paths, absent start", [&] { searches::shortest_paths(g, 9, work); },
       "TEST.ROADS.VERTEX_ERROR"},
      {"shortest paths, negative weight", [&] { searches::shortest_paths(g, 3, work); },
       "TEST.SEARCH.WEIGHT_ERROR", " weight -1 of edge 3 -> 1"},
      {"shortest paths, small workspace", [&] { searches::shortest_paths(g, 1, small); },
       "TEST.SEARCH.CAPACITY_ERROR"},
      {"route, short route queue", [&] { (void)searches::route_to(g, work, 4, short_queue); },
       "TEST.SEARCH.CAPACITY_ERROR"},
      {"topological order of a cycle", [&] { searches::topological_order(g, work, queue); },
       "TEST.SEARCH.CYCLE_ERROR"},
      {"topological order, small workspace", [&] { searches::topological_order(g, small, queue); },
       "TEST.SEARCH.CAPACITY_ERROR"},
      {"breadth first, visit throws", [&] { searches::breadth_first(g, 1, work, throw_on_2); }, nullptr},
      {"depth first, visit throws", [&] { searches::depth_first(g, 1, work, throw_on_2); }, nullptr},
  };
  for (const failing_search& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      ADD_FAILURE() << "nothing raised";
    } catch (const korvant::error& raised) {
      // A library error raised in a case that expects the visit's own exception fails here, since
      // its name is compared with a null pointer.
      EXPECT_STREQ(raised.full_name(), c.full_name);
      EXPECT_THAT(std::string{raised.message()}, testing::EndsWith(c.reason));
    } catch (const std::runtime_error&) {
      // The exception thrown by the visit must come out as it is. A case that expected a library
      // error and ended up here fails on its name.
      EXPECT_EQ(c.full_name, nullptr);
    }
    // Compared after each case and not once at the end, because the cases share one state: a
    // change is then reported under the case that made it.
    EXPECT_EQ(snapshot(), before);
  }
  // A capacity error says both sizes.
  try {
    searches::breadth_first(g, 1, small, queue);
  } catch (const searches::capacity_error& raised) {
    EXPECT_TRUE(raised.message().ends_with(" graph of 4 vertices, workspace of 2")) << raised.message();
  }
  try {
    searches::topological_order(g, work, short_queue);
  } catch (const searches::capacity_error& raised) {
    EXPECT_TRUE(raised.message().ends_with(" graph of 4 vertices, result queue of 2")) << raised.message();
  }
}

// The range error is raised exactly when a shortest distance does not fit
// the weight type, whatever the order in which vertices settle: a longer sum
// out of range is no distance at all. The error is the type's own (a checked
// type's, or a plain integer's constraint_error), and it keeps the last
// shortest paths.
int same(int v) { return v; }
struct weighted_edge {
  int from;
  int to;
  // Given before scaling: the test multiplies it by the scale of the weight type under test.
  int weight;
};
struct range_case {
  const char* what;
  std::vector<weighted_edge> edges;
  std::optional<int> distance_to_4; // empty: a range error
};

// Runs the same small graphs with any weight type. The scale stretches weights written for a range
// of 1000 to the range of that type, so a sum above 1000 is out of range in both runs.
template <typename Weight>
void range_errors_only_for_distances_out_of_range(int scale, const std::vector<range_case>& cases) {
  using short_roads = korvant::graph<int, int, Weight, same, korvant::instance{"TEST.SHORT"}>;
  using short_search = korvant::search<short_roads>;
  for (const range_case& c : cases) {
    SCOPED_TRACE(c.what);
    typename short_roads::graph_type g{4};
    for (int v = 1; v <= 4; ++v) {
      g.add_vertex(v);
    }
    typename short_search::workspace_type work{4};
    // Run before any edge exists, this leaves 1 at distance 0 and the others unreachable. It is
    // the earlier result that a range error must keep, and the two checks in the error branch look
    // for exactly it.
    short_search::shortest_paths(g, 1, work);
    for (const weighted_edge& e : c.edges) {
      // The largest weight in the cases is 950, so with int the product is 950 * 2147483 =
      // 2040108850, which still fits. Overflow can only arise from sums inside the search.
      g.add_edge({e.from, e.to}, Weight(e.weight * scale));
    }
    if (c.distance_to_4) {
      ASSERT_NO_THROW(short_search::shortest_paths(g, 1, work));
      EXPECT_EQ(short_search::distance_to(g, work, 4), std::optional<Weight>(*c.distance_to_4 * scale));
    } else {
      EXPECT_THROW(short_search::shortest_paths(g, 1, work), korvant::constraint_error);
      EXPECT_EQ(short_search::distance_to(g, work, 1), std::optional<Weight>(0)) << "the last result kept";
      EXPECT_FALSE(short_search::distance_to(g, work, 4).has_value());
    }
  }
}

TEST(SearchRange, RangeErrorsOnlyForDistancesOutOfRange) {
  // Weights in thousandths of the range: 0 .. 1000.
  const std::vector<range_case> cases{
      {"an overflowing sum settled after the short one",
       {{1, 2, 900}, {1, 3, 10}, {3, 4, 10}, {2, 4, 900}},
       20},
      {"an overflowing sum before the short one", {{1, 2, 900}, {1, 4, 950}, {2, 4, 900}}, 950},
      {"a sum out of range into a vertex reached later in range",
       {{1, 2, 900}, {1, 3, 950}, {2, 3, 900}, {3, 4, 0}},
       950},
      {"the only route out of range", {{1, 2, 600}, {2, 4, 600}}, std::nullopt},
      {"out of range beyond a vertex in range", {{1, 2, 500}, {2, 3, 500}, {3, 4, 1}}, std::nullopt},
  };
  // With this type the limit is 1000 itself, so the weights are used as written.
  range_errors_only_for_distances_out_of_range<korvant::ranged<std::int32_t, 0, 1000>>(1, cases);
  // A plain int: the same shapes at a scale where the thousand is near its end.
  range_errors_only_for_distances_out_of_range<int>(std::numeric_limits<int>::max() / 1000, cases);
}

// A search by weight refuses a graph that holds a negative weight anywhere,
// before it starts, whatever it would reach: past one, a distance found
// could be wrong (1 -> 4 is 1, by 1 -> 3 -> 4, where Dijkstra's method would
// settle 4 at 2), and on a negative cycle there is no shortest distance at
// all. The error names the first negative edge in slot order; once the
// graph holds none, the search answers.
struct negative_case {
  const char* what;
  std::vector<weighted_edge> edges;
  int from;
  int to;
  // The end of the expected message, with the weight and both keys of the edge the error must
  // name.
  const char* reason;
  std::optional<int> distance_without; // once the negative edges are gone
};
TYPED_TEST(Search, ANegativeWeightAnywhereIsRefused) {
  const std::vector<negative_case> cases{
      {"a shorter route through a negative edge",
       {{1, 2, 1}, {1, 3, 3}, {2, 4, 1}, {3, 4, -2}},
       1,
       4,
       " weight -2 of edge 3 -> 4",
       2},
      {"a negative cycle, into it", {{8, 9, -7}, {9, 8, 3}}, 9, 8, " weight -7 of edge 8 -> 9", 3},
      {"a negative cycle, start and target one",
       {{8, 9, -7}, {9, 8, 3}},
       8,
       8,
       " weight -7 of edge 8 -> 9",
       0},
      {"a negative edge the search never reaches",
       {{1, 2, 5}, {6, 7, -1}},
       1,
       2,
       " weight -1 of edge 6 -> 7",
       5},
  };
  // An estimate of 0 suits every case and makes the third search below take the A* form.
  const auto zero = [](int /*key*/) { return 0; };
  for (const negative_case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto made_graph = forms::make<typename TypeParam::template graph_t<roads, 64>>(capacity);
    auto& g = *made_graph;
    // The keys go in from 1 to 9, so slot order is key order, and the expected edge is the
    // negative one with the lowest source.
    for (int key = 1; key <= 9; ++key) {
      g.add_vertex({key, "town"});
    }
    const auto made_work = forms::make<typename TypeParam::template workspace_t<searches, 64>>(capacity);
    auto& work = *made_work;
    for (const weighted_edge& e : c.edges) {
      g.add_edge({e.from, e.to}, e.weight);
    }
    // The full search, the search to one target, A*, and the search over a const graph are
    // separate calls, and each must refuse the graph by itself.
    const std::vector<std::function<void()>> searches_by_weight{
        [&] { searches::shortest_paths(g, c.from, work); },
        [&] { (void)searches::shortest_path(g, c.from, c.to, work); },
        [&] { (void)searches::shortest_path(g, c.from, c.to, work, zero); },
        [&] { (void)searches::shortest_path(std::as_const(g), c.from, c.to, work); },
    };
    for (const auto& search : searches_by_weight) {
      try {
        search();
        ADD_FAILURE() << "no weight_error";
      } catch (const searches::weight_error& raised) {
        EXPECT_THAT(std::string{raised.message()}, testing::EndsWith(c.reason));
      }
    }
    // Only the negative edges go. The first case keeps 1 -> 2 -> 4 with distance 2, the second
    // keeps 9 -> 8 with 3, the third has its start as target and so 0, and the fourth keeps 1 -> 2
    // with 5.
    for (const weighted_edge& e : c.edges) {
      if (e.weight < 0) {
        g.remove_edge({e.from, e.to});
      }
    }
    // The workspace has been through four refusals by now and must still give a correct answer.
    EXPECT_EQ(searches::shortest_path(g, c.from, c.to, work), c.distance_without);
  }
}

// Each family of searches, named on its own, works in the workspace that
// korvant::search makes, and leaves its results there for the others.
TEST(SearchFamilies, ShareOneWorkspace) {
  // An instance is its name and the place it is written: one constant for all.
  static constexpr korvant::instance site{"TEST.FAMILIES"};
  using whole = korvant::search<roads, site>;
  using traversals = korvant::traversal_search<roads, site>;
  using paths = korvant::shortest_path_search<roads, site>;
  using orders = korvant::topological_search<roads, site>;
  // The workspace types must be identical, not merely convertible, so that a result one family
  // writes can be read by another; the calls further down rely on it.
  static_assert(std::is_same_v<traversals::workspace_type, whole::workspace_type>);
  static_assert(std::is_same_v<paths::workspace_type, whole::workspace_type>);
  static_assert(std::is_same_v<orders::workspace_type, whole::workspace_type>);
  static_assert(!korvant::workspace_of<searches::workspace_type, traversals>,
                "the searches of another Site have workspaces of their own");
  roads::inline_graph_type<8> g;
  // The fourth vertex gets no edges. The traversal must leave it out, while the topological order
  // must include it.
  for (std::size_t slot = 0; slot < 4; ++slot) {
    g.add_vertex({postcode(slot), "town"});
  }
  g.add_edge({postcode(0), postcode(1)}, 5);
  g.add_edge({postcode(1), postcode(2)}, 5);
  // The direct road costs 20 and the way through slot 1 costs 5 + 5 = 10, so a distance of 10
  // shows that weights were compared, not numbers of edges.
  g.add_edge({postcode(0), postcode(2)}, 20);
  whole::workspace_type work{8};
  std::vector<int> visited;
  traversals::breadth_first(g, postcode(0), work, std::back_inserter(visited));
  EXPECT_EQ(visited, (std::vector<int>{postcode(0), postcode(1), postcode(2)}));
  paths::shortest_paths(g, postcode(0), work);
  // The result is written through the shortest path family and read through the whole search, by
  // way of the shared workspace.
  EXPECT_EQ(whole::distance_to(g, work, postcode(2)), 10);
  std::vector<int> order;
  EXPECT_EQ(orders::topological_order(g, work, std::back_inserter(order)), 4U);
  // Read again after the topological search has used the same workspace, so that search must not
  // overwrite what the distances are kept in.
  EXPECT_EQ(whole::distance_to(g, work, postcode(2)), 10) << "an order keeps the last shortest paths";
}

} // namespace
