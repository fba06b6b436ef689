// The searches over large graphs with their edges in lists, against
// Boost.Graph's adjacency_list: random graphs of up to 100,000 vertices and
// road-like grids. Vertex i is in slot i on both sides and each vertex's edges
// are given in order of target, so both visit successors in the same order:
// the same breadth-first and depth-first orders, the same distances.
#include <korvant/algorithms.hpp>
#include <korvant/components.hpp>
#include <korvant/graph.hpp>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/depth_first_search.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace {

// Keys that are not slots, so that a slot taken for a key would show.
int key_of_slot(std::size_t slot) { return 7 + 3 * static_cast<int>(slot); }
int same(const int& key) { return key; }

using network =
    korvant::graph<int, int, int, same, korvant::instance{"TEST.NETWORK"}, korvant::indexed_lookup<>>;
using searches = korvant::search<network, korvant::instance{"TEST.LARGE"}>;
using peer_graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, int>>;
using peer_vertex = boost::graph_traits<peer_graph>::vertex_descriptor;

struct weighted_edge {
  std::size_t from;
  std::size_t to;
  int weight;
};

// A square grid of side `side`, each junction linked both ways to its
// neighbours, as streets are.
std::vector<weighted_edge> grid(std::size_t side, std::mt19937& random) {
  std::vector<weighted_edge> edges;
  for (std::size_t row = 0; row < side; ++row) {
    for (std::size_t column = 0; column < side; ++column) {
      const std::size_t at = row * side + column;
      const auto link = [&](std::size_t to) {
        edges.push_back({at, to, static_cast<int>(1 + random() % 100)});
      };
      if (row > 0) {
        link(at - side);
      }
      if (column > 0) {
        link(at - 1);
      }
      if (column + 1 < side) {
        link(at + 1);
      }
      if (row + 1 < side) {
        link(at + side);
      }
    }
  }
  return edges;
}

// degree random targets per vertex (repeats merged, as ours replaces them).
std::vector<weighted_edge> random_edges(std::size_t vertices, std::size_t degree, std::mt19937& random) {
  std::vector<weighted_edge> edges;
  std::vector<std::size_t> targets;
  for (std::size_t from = 0; from < vertices; ++from) {
    targets.clear();
    for (std::size_t i = 0; i < degree; ++i) {
      targets.push_back(random() % vertices);
    }
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    for (const std::size_t to : targets) {
      edges.push_back({from, to, static_cast<int>(random() % 1000)});
    }
  }
  return edges;
}

struct large_case {
  const char* what;
  std::size_t vertices;
  std::vector<weighted_edge> edges;
};

void searches_agree_with_the_peer(const large_case& c, std::mt19937& random) {
  SCOPED_TRACE(c.what);
  const std::size_t n = c.vertices;
  // The edges in a shuffled order on our side: the lists keep each source's
  // edges in slot order whatever order they come in.
  std::vector<weighted_edge> shuffled = c.edges;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  auto ours =
      std::make_unique<network::sparse_graph_type>(static_cast<int>(n), static_cast<int>(c.edges.size()));
  peer_graph theirs(n);
  for (std::size_t v = 0; v < n; ++v) {
    ours->add_vertex(key_of_slot(v));
  }
  for (const weighted_edge& e : shuffled) {
    ours->add_edge({key_of_slot(e.from), key_of_slot(e.to)}, e.weight);
  }
  for (const weighted_edge& e : c.edges) {
    boost::add_edge(e.from, e.to, e.weight, theirs);
  }
  ASSERT_EQ(ours->num_edges(), static_cast<int>(c.edges.size()));

  searches::workspace_type work{static_cast<int>(n)};
  network::key_queue::queue_type visited{static_cast<int>(n)};
  const std::size_t start = random() % n;
  SCOPED_TRACE(testing::Message() << "from " << start);

  struct recorder : boost::default_bfs_visitor {
    std::vector<int>* order;
    void discover_vertex(peer_vertex v, const peer_graph& /*g*/) const { order->push_back(key_of_slot(v)); }
  };
  std::vector<int> peer_order;
  boost::breadth_first_search(theirs, start, boost::visitor(recorder{{}, &peer_order}));
  searches::breadth_first(*ours, key_of_slot(start), work, visited);
  std::vector<int> our_order;
  for (int key = 0; visited.try_dequeue(key);) {
    our_order.push_back(key);
  }
  EXPECT_EQ(our_order, peer_order) << "breadth first";

  struct dfs_recorder : boost::default_dfs_visitor {
    std::vector<int>* order;
    void discover_vertex(peer_vertex v, const peer_graph& /*g*/) const { order->push_back(key_of_slot(v)); }
  };
  peer_order.clear();
  std::vector<boost::default_color_type> colours(n, boost::white_color);
  boost::depth_first_visit(
      theirs, start, dfs_recorder{{}, &peer_order},
      boost::make_iterator_property_map(colours.begin(), boost::get(boost::vertex_index, theirs)));
  our_order.clear();
  searches::depth_first(*ours, key_of_slot(start), work, [&](int key) { our_order.push_back(key); });
  EXPECT_EQ(our_order, peer_order) << "depth first";

  std::vector<int> distances(n);
  boost::dijkstra_shortest_paths(theirs, start,
                                 boost::distance_map(boost::make_iterator_property_map(
                                     distances.begin(), boost::get(boost::vertex_index, theirs))));
  searches::shortest_paths(*ours, key_of_slot(start), work);
  std::size_t differing = 0;
  for (std::size_t v = 0; v < n; ++v) {
    const std::optional<int> distance = searches::distance_to(*ours, work, key_of_slot(v));
    const std::optional<int> expected =
        distances[v] == std::numeric_limits<int>::max() ? std::nullopt : std::optional<int>{distances[v]};
    differing += distance != expected ? 1U : 0U;
  }
  EXPECT_EQ(differing, 0U) << "vertices whose distance differs";
}

TEST(LargeSparseSearch, AgreesWithThePeer) {
  std::mt19937 random{2026};
  const large_case cases[] = {
      {"grid of 316 x 316", std::size_t{316} * 316, grid(316, random)},
      {"random, 100,000 vertices, degree 4", 100'000, random_edges(100'000, 4, random)},
      {"random, 20,000 vertices, degree 1", 20'000, random_edges(20'000, 1, random)},
      {"random, 2,000 vertices, degree 16", 2'000, random_edges(2'000, 16, random)},
  };
  for (const large_case& c : cases) {
    searches_agree_with_the_peer(c, random);
  }
}

// A path of 2^20 vertices, each arc to the next: depth first, it is a
// million calls deep, which the components take in the workspace and not on
// the stack (a recursive search would overflow it). Then closed into a
// ring, one strong component.
TEST(LargeSparseSearch, ComponentsOfAPathTakeNoStack) {
  constexpr std::size_t n = std::size_t{1} << 20;
  auto path = std::make_unique<network::sparse_graph_type>(static_cast<int>(n), static_cast<int>(n));
  for (std::size_t v = 0; v < n; ++v) {
    path->add_vertex(key_of_slot(v));
  }
  for (std::size_t v = 0; v + 1 < n; ++v) {
    path->add_edge({key_of_slot(v), key_of_slot(v + 1)}, 1);
  }
  searches::workspace_type work{static_cast<int>(n)};
  EXPECT_EQ(korvant::strong_components(*path, work), n);
  EXPECT_EQ(korvant::component_of(*path, work, key_of_slot(0)), n - 1) << "the start completes last";
  EXPECT_EQ(korvant::component_of(*path, work, key_of_slot(n - 1)), 0U);
  EXPECT_EQ(korvant::connected_components(*path, work), 1U);
  std::size_t tree_edges = 0;
  EXPECT_EQ(korvant::spanning_forest(*path, work, [&](const network::arc_type&) { ++tree_edges; }),
            static_cast<int>(n - 1));
  EXPECT_EQ(tree_edges, n - 1);

  path->add_edge({key_of_slot(n - 1), key_of_slot(0)}, 1);
  EXPECT_EQ(korvant::strong_components(*path, work), 1U);
  EXPECT_EQ(korvant::component_of(*path, work, key_of_slot(n / 2)), 0U);
}

} // namespace
