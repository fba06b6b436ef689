// The components and the spanning forest against Boost.Graph's, on random
// graphs with fixed seeds, over every form of graph and workspace and for
// keys found by a hash index and by number; and their failures, which
// change nothing.
#include <korvant/algorithms.hpp>
#include <korvant/components.hpp>
#include <korvant/graph.hpp>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/connected_components.hpp>
#include <boost/graph/kruskal_min_spanning_tree.hpp>
#include <boost/graph/strong_components.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "forms.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

int same_key(const int& key) { return key; }
// Keys found by a hash index (spread, so that a slot taken for a key would
// show) and keys that number the vertices from 1000.
struct hashed {
  using roads =
      korvant::graph<int, int, int, same_key, korvant::instance{"TEST.HASHED"}, korvant::indexed_lookup<>>;
  static int key(std::size_t slot) { return 1000 + 37 * static_cast<int>(slot); }
};
struct numbered {
  using roads = korvant::graph<int, int, int, same_key, korvant::instance{"TEST.NUMBERED"},
                               korvant::dense_lookup<1000>>;
  static int key(std::size_t slot) { return 1000 + static_cast<int>(slot); }
};

constexpr int capacity = 64;

using directed_peer = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;
using undirected_peer = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS,
                                              boost::no_property, boost::property<boost::edge_weight_t, int>>;

struct arc {
  std::size_t from;
  std::size_t to;
  int weight;
};

// A random graph of n vertices, each arc there with the given chance; some
// arcs' opposites are given too, with a weight of their own.
std::vector<arc> random_arcs(std::mt19937& random, std::size_t n, unsigned density_percent) {
  std::vector<arc> arcs;
  for (std::size_t from = 0; from < n; ++from) {
    for (std::size_t to = 0; to < n; ++to) {
      if (from != to && random() % 100 < density_percent) {
        arcs.push_back({from, to, static_cast<int>(random() % 20)});
      }
    }
  }
  return arcs;
}

struct graph_shape {
  std::size_t vertices;
  unsigned density_percent;
};
// From one vertex to many small components, one giant one and a dense core.
constexpr graph_shape shapes[] = {{1, 50}, {2, 50}, {7, 30}, {20, 3}, {20, 10}, {40, 4}, {64, 2}, {64, 20}};

template <typename Form>
class Components : public testing::Test {};
TYPED_TEST_SUITE(Components, forms::graph_forms, forms::form_name);

template <typename Form, typename Keys>
void agree_with_the_peer(std::uint32_t seed) {
  using roads = typename Keys::roads;
  using searches = korvant::search<roads, korvant::instance{"TEST.PARTS"}>;
  std::mt19937 random{seed};
  for (const graph_shape& shape : shapes) {
    const std::size_t n = shape.vertices;
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << n << " vertices, " << shape.density_percent
                                    << "%");
    const auto made_graph = forms::make<typename Form::template graph_t<roads, capacity>>(capacity);
    const auto made_work = forms::make<typename Form::template workspace_t<searches, capacity>>(capacity);
    auto& g = *made_graph;
    auto& work = *made_work;
    const std::vector<arc> arcs = random_arcs(random, n, shape.density_percent);
    directed_peer directed(n);
    undirected_peer undirected(n);
    for (std::size_t v = 0; v < n; ++v) {
      g.add_vertex(Keys::key(v));
    }
    for (const arc& a : arcs) {
      g.add_edge({Keys::key(a.from), Keys::key(a.to)}, a.weight);
      boost::add_edge(a.from, a.to, directed);
      boost::add_edge(a.from, a.to, a.weight, undirected);
    }

    // Connected: Boost numbers them as it meets them by vertex, as ours are.
    std::vector<int> peer(n);
    const std::size_t connected = korvant::connected_components(g, work);
    ASSERT_EQ(connected, static_cast<std::size_t>(boost::connected_components(undirected, peer.data())));
    for (std::size_t v = 0; v < n; ++v) {
      EXPECT_EQ(korvant::component_of(g, work, Keys::key(v)), static_cast<std::size_t>(peer[v])) << v;
      EXPECT_EQ(korvant::component_at(work, v), static_cast<std::size_t>(peer[v])) << v;
    }
    EXPECT_EQ(korvant::component_at(work, n), std::nullopt);

    // Strong: the same sets as the peer's, and numbered so that every arc
    // between two goes from a higher number to a lower.
    const std::size_t strong = korvant::strong_components(g, work);
    ASSERT_EQ(strong, static_cast<std::size_t>(boost::strong_components(directed, peer.data())));
    std::map<std::size_t, int> ours_to_theirs;
    std::vector<std::size_t> ours(n);
    for (std::size_t v = 0; v < n; ++v) {
      ours[v] = korvant::component_at(work, v).value_or(n);
      ASSERT_LT(ours[v], strong) << v;
      EXPECT_EQ(korvant::component_of(g, work, Keys::key(v)), ours[v]);
      EXPECT_EQ(ours_to_theirs.try_emplace(ours[v], peer[v]).first->second, peer[v]) << v;
    }
    EXPECT_EQ(ours_to_theirs.size(), strong);
    for (const arc& a : arcs) {
      EXPECT_GE(ours[a.from], ours[a.to]) << a.from << " -> " << a.to;
    }

    // The forest: Kruskal's total, an edge fewer than vertices for each
    // component, no cycle, each edge the lighter of the arcs it stands for.
    std::vector<boost::graph_traits<undirected_peer>::edge_descriptor> peer_tree;
    boost::kruskal_minimum_spanning_tree(undirected, std::back_inserter(peer_tree));
    int peer_total = 0;
    for (const auto& e : peer_tree) {
      peer_total += boost::get(boost::edge_weight, undirected, e);
    }
    std::vector<std::size_t> set(n);
    for (std::size_t v = 0; v < n; ++v) {
      set[v] = v;
    }
    const std::function<std::size_t(std::size_t)> find = [&](std::size_t v) {
      return set[v] == v ? v : set[v] = find(set[v]);
    };
    std::map<int, std::size_t> slot_of;
    for (std::size_t v = 0; v < n; ++v) {
      slot_of[Keys::key(v)] = v;
    }
    std::size_t tree_edges = 0;
    const int total = korvant::spanning_forest(g, work, [&](const typename roads::arc_type& e) {
      ++tree_edges;
      const std::size_t from = slot_of.at(e.from);
      const std::size_t to = slot_of.at(e.to);
      EXPECT_NE(find(from), find(to)) << "a cycle at " << e.from << " -> " << e.to;
      set[find(from)] = find(to);
      int lightest = std::numeric_limits<int>::max();
      for (const arc& a : arcs) {
        if ((a.from == from && a.to == to) || (a.from == to && a.to == from)) {
          lightest = std::min(lightest, a.weight);
        }
      }
      EXPECT_EQ(e.weight, lightest) << e.from << " -> " << e.to;
    });
    EXPECT_EQ(total, peer_total);
    EXPECT_EQ(tree_edges, n - connected);
    // The forest leaves the strong components read as they were.
    EXPECT_EQ(korvant::component_at(work, 0), ours[0]);
  }
}

TYPED_TEST(Components, AgreeWithThePeer) {
  for (std::uint32_t seed = 100; seed < 104; ++seed) {
    agree_with_the_peer<TypeParam, hashed>(seed);
    agree_with_the_peer<TypeParam, numbered>(seed);
  }
}

// Three rings of three joined one way, 1 -> 2 -> 3 (first by key): one
// connected component, three strong ones numbered in reverse topological
// order.
TYPED_TEST(Components, StrongComponentsComeInReverseTopologicalOrder) {
  using roads = hashed::roads;
  using searches = korvant::search<roads, korvant::instance{"TEST.PARTS"}>;
  const auto made_graph = forms::make<typename TypeParam::template graph_t<roads, capacity>>(capacity);
  const auto made_work = forms::make<typename TypeParam::template workspace_t<searches, capacity>>(capacity);
  auto& g = *made_graph;
  auto& work = *made_work;
  for (const int key : {10, 11, 12, 20, 21, 22, 30, 31, 32}) {
    g.add_vertex(key);
  }
  for (const int ring : {10, 20, 30}) {
    g.add_edge({ring, ring + 1}, 1);
    g.add_edge({ring + 1, ring + 2}, 1);
    g.add_edge({ring + 2, ring}, 1);
  }
  g.add_edge({22, 10}, 1);
  g.add_edge({31, 21}, 1);
  EXPECT_EQ(korvant::connected_components(g, work), 1U);
  EXPECT_EQ(korvant::strong_components(g, work), 3U);
  EXPECT_EQ(korvant::component_of(g, work, 12), 0U);
  EXPECT_EQ(korvant::component_of(g, work, 20), 1U);
  EXPECT_EQ(korvant::component_of(g, work, 32), 2U);
}

// The components are read until the next search on the workspace; a
// failure reads as before: the graph's marks, the components and the last
// shortest paths are kept. The graph holds 1 -> 2 -> 3 and 4 alone.
TYPED_TEST(Components, FailuresChangeNothing) {
  using roads = hashed::roads;
  using searches = korvant::search<roads, korvant::instance{"TEST.PARTS"}>;
  const auto made_graph = forms::make<typename TypeParam::template graph_t<roads, capacity>>(capacity);
  const auto made_work = forms::make<typename TypeParam::template workspace_t<searches, capacity>>(capacity);
  const auto made_small = forms::make<searches::workspace_type>(2);
  auto& g = *made_graph;
  auto& work = *made_work;
  for (int key = 1; key <= 4; ++key) {
    g.add_vertex(key);
  }
  constexpr int heavy = std::numeric_limits<int>::max() / 2 + 1;
  g.add_edge({1, 2}, heavy);
  EXPECT_EQ(korvant::component_at(work, 0), std::nullopt) << "no components found yet";
  searches::shortest_paths(g, 1, work);
  g.add_edge({2, 3}, heavy); // after the paths, whose distance to 3 would be out of range
  g.clear_all_marks();
  g.mark_vertex(4);
  EXPECT_EQ(korvant::connected_components(g, work), 2U);

  struct failure {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  std::size_t handed = 0;
  const failure failures[] = {
      {"connected components, small workspace", [&] { korvant::connected_components(g, *made_small); },
       "graph of 4 vertices, workspace of 2"},
      {"strong components, small workspace", [&] { korvant::strong_components(g, *made_small); },
       "graph of 4 vertices, workspace of 2"},
      {"spanning forest, small workspace",
       [&] { korvant::spanning_forest(g, *made_small, [&](const auto&) { ++handed; }); },
       "graph of 4 vertices, workspace of 2"},
      {"spanning forest, total out of range",
       [&] { korvant::spanning_forest(g, work, [&](const auto&) { ++handed; }); }, "range check failed"},
      {"component of an absent key", [&] { (void)korvant::component_of(g, work, 9); }, "absent key 9"},
  };
  for (const failure& f : failures) {
    SCOPED_TRACE(f.what);
    try {
      f.call();
      ADD_FAILURE() << "no error";
    } catch (const std::exception& raised) {
      EXPECT_THAT(std::string(raised.what()), testing::HasSubstr(f.message));
    }
    EXPECT_TRUE(g.marked(4));
    EXPECT_FALSE(g.marked(1));
    EXPECT_EQ(korvant::component_of(g, work, 3), 0U);
    EXPECT_EQ(korvant::component_of(g, work, 4), 1U);
    EXPECT_EQ(searches::distance_to(g, work, 2), heavy);
    EXPECT_EQ(searches::distance_to(g, work, 4), std::nullopt);
  }
  EXPECT_EQ(handed, 2U) << "every tree edge handed on before the total is found out of range";

  // Another search forgets the components.
  searches::breadth_first(g, 4, work, [](int) {});
  EXPECT_EQ(korvant::component_of(g, work, 4), std::nullopt);
}

// A spanning forest's total is out of range only when the total itself is:
// with weights of mixed sign, a sum on the way may leave the range (the
// chain's first two edges pass INT_MAX) while the whole lies in it. The
// edges are given in both orders, and the 64-bit type wraps on the way.
template <typename Weight>
void forest_totals(const char* what, std::vector<Weight> chain, std::optional<Weight> total) {
  using lines = korvant::graph<int, int, Weight, same_key, korvant::instance{"TEST.TOTALS"}>;
  using searches = korvant::search<lines, korvant::instance{"TEST.TOTALS.SEARCH"}>;
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(std::string{what} + (reversed ? ", reversed" : ""));
    const auto n = static_cast<int>(chain.size()) + 1;
    typename lines::graph_type g{n};
    typename searches::workspace_type work{n};
    for (int key = 1; key <= n; ++key) {
      g.add_vertex(key);
    }
    for (int i = 0; i + 1 < n; ++i) {
      const int from = reversed ? n - i : i + 1;
      g.add_edge({from, reversed ? from - 1 : from + 1}, chain[static_cast<std::size_t>(i)]);
    }
    std::size_t handed = 0;
    if (total) {
      EXPECT_EQ(korvant::spanning_forest(g, work, [&](const auto&) { ++handed; }), *total);
    } else {
      EXPECT_THROW(korvant::spanning_forest(g, work, [&](const auto&) { ++handed; }),
                   korvant::constraint_error);
    }
    EXPECT_EQ(handed, chain.size());
  }
}
TEST(SpanningForest, TotalsOutOfRangeOnlyAtTheEnd) {
  constexpr int top = std::numeric_limits<int>::max();
  constexpr int bottom = std::numeric_limits<int>::min();
  forest_totals<int>("past the top on the way", {top - 10, 20, -30}, top - 20);
  forest_totals<int>("past the bottom on the way", {bottom + 10, -20, 30}, bottom + 20);
  forest_totals<int>("past the top at the end", {top - 10, 20, -5}, std::nullopt);
  forest_totals<int>("past the bottom at the end", {bottom, -1}, std::nullopt);
  constexpr long long wide_top = std::numeric_limits<long long>::max();
  forest_totals<long long>("64 bits, past the top on the way", {wide_top - 10, 20, -30}, wide_top - 20);
  forest_totals<long long>("64 bits, twice past the top",
                           {wide_top, wide_top, wide_top, -wide_top, -wide_top}, wide_top);
  forest_totals<long long>("64 bits, past the top at the end", {wide_top, 1}, std::nullopt);
  using short_weight = korvant::ranged<std::int32_t, -100, 100>;
  forest_totals<short_weight>("a checked type past its top on the way", {90, 20, -30}, short_weight{80});
  forest_totals<short_weight>("a checked type past its top", {90, 20}, std::nullopt);
}

} // namespace
