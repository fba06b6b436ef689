// Compiled as C++17: see lemon_peer.hpp.
#include "lemon_peer.hpp"

#include <lemon/adaptors.h>
#include <lemon/bfs.h>
#include <lemon/connectivity.h>
#include <lemon/dijkstra.h>
#include <lemon/kruskal.h>
#include <lemon/list_graph.h>
#include <lemon/static_graph.h>

#include <iterator>
#include <utility>
#include <vector>

namespace peer {
namespace {

// Holds one graph in either of two LEMON digraph types and runs the same searches on whichever was
// chosen. The constructor fills the digraph and its weight map once. Each search method then hands
// a generic lambda to with_searches, which makes the matching searches object at first use and
// calls the lambda on it, while walk reads the digraph directly. Vertex numbers serve as LEMON
// node ids throughout, so nodes must be created in number order.
template <typename Digraph>
struct searches {
  using weights = typename Digraph::template ArcMap<int>;
  // A reference into impl, as weight is. impl lives on the heap, so moving a lemon_graph moves
  // just the pointer and these references stay valid.
  const Digraph& g;
  lemon::Bfs<Digraph> bfs_run;
  lemon::Dijkstra<Digraph, weights> dijkstra_run;
  const weights& weight;
  searches(const Digraph& graph, const weights& w)
      : g(graph), bfs_run(graph), dijkstra_run(graph, w), weight(w) {}
  long long bfs() {
    // Needs at least one vertex, since the search starts at node 0.
    bfs_run.run(g.nodeFromId(0));
    long long sum = 0;
    for (typename Digraph::NodeIt v(g); v != lemon::INVALID; ++v) {
      sum += bfs_run.reached(v) ? g.id(v) : 0;
    }
    return sum;
  }
  // Searches the whole graph, without stopping at last. Weights must not be negative, as
  // Dijkstra's method requires.
  long long dijkstra(int last) {
    dijkstra_run.run(g.nodeFromId(0));
    const auto target = g.nodeFromId(last);
    return dijkstra_run.reached(target) ? dijkstra_run.dist(target) : -1;
  }
  long long queries(const std::vector<std::pair<int, int>>& pairs) {
    long long sum = 0;
    for (const auto& [from, to] : pairs) {
      const auto target = g.nodeFromId(to);
      // run returns false when the target is unreachable, and such a pair adds -1: distances 7 and
      // 3 with one unreachable pair sum to 9.
      sum += dijkstra_run.run(g.nodeFromId(from), target) ? dijkstra_run.dist(target) : -1;
    }
    return sum;
  }
  // The whole-graph questions: connected components and the spanning forest
  // over the digraph seen as undirected (LEMON's Undirector, whose edges are
  // the arcs, so the arcs' weights serve), strong components over the
  // digraph; a component number per node, and the tree's edges, in maps and
  // a vector made once.
  typename Digraph::template NodeMap<int> parts{g};
  std::vector<typename lemon::Undirector<const Digraph>::Edge> tree;
  // Writes component numbers into parts, which strong overwrites with its own; the count returned
  // is what callers get.
  long long connected() { return lemon::connectedComponents(lemon::undirector(g), parts); }
  long long strong() { return lemon::stronglyConnectedComponents(g, parts); }
  long long forest() {
    // kruskal appends to tree, so the edges of the previous call must go first. clear keeps the
    // vector's memory for reuse.
    tree.clear();
    return lemon::kruskal(lemon::undirector(g), weight, std::back_inserter(tree));
  }
};

// An arc to node 3 with weight 5 adds 8. The sum does not depend on arc order, so both digraph
// types give the same total for the same edges.
template <typename Digraph, typename Weights>
long long walk_arcs(const Digraph& g, const Weights& weights) {
  long long sum = 0;
  for (typename Digraph::NodeIt v(g); v != lemon::INVALID; ++v) {
    for (typename Digraph::OutArcIt a(g, v); a != lemon::INVALID; ++a) {
      sum += g.id(g.target(a)) + weights[a];
    }
  }
  return sum;
}

} // namespace

// Both digraphs exist, but just the one named by k is filled. Each digraph is declared before the
// map bound to it, and the searches come last so that they are destroyed before the digraphs they
// refer to.
struct lemon_graph::impl {
  explicit impl(kind made) : k(made) {}
  kind k;
  lemon::StaticDigraph fixed;
  lemon::StaticDigraph::ArcMap<int> fixed_weight{fixed};
  lemon::ListDigraph listed;
  lemon::ListDigraph::ArcMap<int> listed_weight{listed};
  std::unique_ptr<searches<lemon::StaticDigraph>> fixed_searches;
  std::unique_ptr<searches<lemon::ListDigraph>> listed_searches;
};

lemon_graph::lemon_graph(kind k, int vertices, const edge* edges, std::size_t count)
    : impl_(std::make_unique<impl>(k)) {
  if (k == kind::static_digraph) {
    std::vector<std::pair<int, int>> arcs;
    arcs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      arcs.emplace_back(edges[i].from, edges[i].to);
    }
    // build needs the arcs in ascending order of source. It also resizes the attached weight map,
    // so weights can be stored only afterwards.
    impl_->fixed.build(vertices, arcs.begin(), arcs.end());
    for (std::size_t i = 0; i < count; ++i) {
      // arc(i) is the i-th pair given to build, so the index matches edges[i].
      impl_->fixed_weight[impl_->fixed.arc(static_cast<int>(i))] = edges[i].weight;
    }
  } else {
    lemon::ListDigraph& g = impl_->listed;
    g.reserveNode(vertices);
    g.reserveArc(static_cast<int>(count));
    std::vector<lemon::ListDigraph::Node> nodes;
    nodes.reserve(static_cast<std::size_t>(vertices));
    for (int v = 0; v < vertices; ++v) {
      // A fresh ListDigraph numbers its nodes 0, 1, 2 and so on, which is what makes nodeFromId(v)
      // find vertex v later.
      nodes.push_back(g.addNode());
    }
    for (std::size_t i = 0; i < count; ++i) {
      // The ends index nodes unchecked, so from and to must lie in 0 to vertices - 1. The map
      // grows as addArc adds an arc.
      impl_->listed_weight[g.addArc(nodes[static_cast<std::size_t>(edges[i].from)],
                                    nodes[static_cast<std::size_t>(edges[i].to)])] = edges[i].weight;
    }
  }
}
// Defaulted here, where impl is complete, because unique_ptr needs that to delete it. A moved-from
// object holds null and may only be destroyed.
lemon_graph::lemon_graph(lemon_graph&&) noexcept = default;
lemon_graph::~lemon_graph() = default;

// The searches of whichever digraph this is, made at their first use.
template <typename Run>
long long lemon_graph::with_searches(Run run) {
  // run is instantiated for both searches types, so a lambda passed in must compile for each and
  // return a number.
  if (impl_->k == kind::static_digraph) {
    if (!impl_->fixed_searches) {
      impl_->fixed_searches =
          std::make_unique<searches<lemon::StaticDigraph>>(impl_->fixed, impl_->fixed_weight);
    }
    return run(*impl_->fixed_searches);
  }
  if (!impl_->listed_searches) {
    impl_->listed_searches =
        std::make_unique<searches<lemon::ListDigraph>>(impl_->listed, impl_->listed_weight);
  }
  return run(*impl_->listed_searches);
}

long long lemon_graph::bfs() {
  return with_searches([](auto& s) { return s.bfs(); });
}
long long lemon_graph::dijkstra(int last) {
  return with_searches([last](auto& s) { return s.dijkstra(last); });
}
long long lemon_graph::queries(const std::vector<std::pair<int, int>>& pairs) {
  return with_searches([&pairs](auto& s) { return s.queries(pairs); });
}
long long lemon_graph::connected() {
  return with_searches([](auto& s) { return s.connected(); });
}
long long lemon_graph::strong() {
  return with_searches([](auto& s) { return s.strong(); });
}
long long lemon_graph::forest() {
  return with_searches([](auto& s) { return s.forest(); });
}

long long lemon_graph::walk() const {
  if (impl_->k == kind::static_digraph) {
    return walk_arcs(impl_->fixed, impl_->fixed_weight);
  }
  return walk_arcs(impl_->listed, impl_->listed_weight);
}

} // namespace peer
