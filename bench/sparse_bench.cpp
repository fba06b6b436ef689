// The graph with its edges in lists against the sparse graphs of Boost.Graph
// (compressed_sparse_row_graph, adjacency_list) and LEMON (StaticDigraph,
// ListDigraph), on road-like grids and random graphs: building a graph from
// its edge list, breadth-first search and shortest paths from one vertex, and
// the bytes each keeps. Every benchmark counts the allocations an iteration
// makes and the bytes the graph holds; bench/sparse_run tabulates them.
#include <korvant/algorithms.hpp>
#include <korvant/components.hpp>
#include <korvant/dot.hpp>
#include <korvant/graph.hpp>
#include <korvant/text_io.hpp>

#include <benchmark/benchmark.h>

#include "lemon_peer.hpp"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/connected_components.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <boost/graph/kruskal_min_spanning_tree.hpp>
#include <boost/graph/strong_components.hpp>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h> // malloc_usable_size
#include <memory>
#include <new>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {
// Allocations, and bytes held as the C library counts them (a block's usable
// size, the same measure for every graph).
std::size_t allocations = 0;
std::size_t bytes_held = 0;
} // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    bytes_held += malloc_usable_size(memory);
    return memory;
  }
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
  bytes_held -= malloc_usable_size(memory);
  std::free(memory);
}
// The default memory resource asks for its blocks with their alignment.
void* operator new(std::size_t size, std::align_val_t alignment) {
  ++allocations;
  if (void* memory = std::aligned_alloc(static_cast<std::size_t>(alignment),
                                        (size + static_cast<std::size_t>(alignment) - 1) &
                                            ~(static_cast<std::size_t>(alignment) - 1))) {
    bytes_held += malloc_usable_size(memory);
    return memory;
  }
  throw std::bad_alloc();
}
void operator delete(void* memory, std::align_val_t /*alignment*/) noexcept { operator delete(memory); }
void operator delete(void* memory, std::size_t /*size*/, std::align_val_t /*alignment*/) noexcept {
  operator delete(memory);
}
void operator delete(void* memory, std::size_t /*size*/) noexcept { operator delete(memory); }

namespace {

// A junction is known by its number; the graph finds it through its index,
// or (numbered) the number is the vertex's place, as the peers' vertices are.
int same(const int& key) { return key; }
using network =
    korvant::graph<int, int, int, same, korvant::instance::anonymous("ROADS"), korvant::indexed_lookup<>>;
using numbered_network =
    korvant::graph<int, int, int, same, korvant::instance::anonymous("ROADS"), korvant::dense_lookup<0>>;

using edge = peer::edge;

// The edges, by source and then target, as a file of a network would list them.
struct workload {
  int vertices;
  std::vector<edge> edges;
};

// A square grid of 2^bits junctions, each linked both ways to its four
// neighbours (fewer at the border), weights 1 .. 100.
workload grid(int bits) {
  const int side = 1 << (bits / 2);
  std::mt19937 random{7};
  workload w{side * side, {}};
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      const int at = row * side + column;
      const auto link = [&](int to) { w.edges.push_back({at, to, 1 + static_cast<int>(random() % 100)}); };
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
  return w;
}

// 2^bits vertices, eight edges out of each to random targets (distinct).
workload random_graph(int bits) {
  const int n = 1 << bits;
  std::mt19937 random{11};
  workload w{n, {}};
  std::vector<int> targets;
  for (int from = 0; from < n; ++from) {
    targets.clear();
    while (targets.size() < 8) {
      const int to = static_cast<int>(random() % static_cast<unsigned>(n));
      if (std::find(targets.begin(), targets.end(), to) == targets.end()) {
        targets.push_back(to);
      }
    }
    std::sort(targets.begin(), targets.end());
    for (const int to : targets) {
      w.edges.push_back({from, to, 1 + static_cast<int>(random() % 100)});
    }
  }
  return w;
}

// Workloads are made once: the grid and random graph of each size.
const workload& load(int kind, int bits) {
  static std::unique_ptr<workload> made[2][21];
  auto& slot = made[kind][bits];
  if (!slot) {
    slot = std::make_unique<workload>(kind == 0 ? grid(bits) : random_graph(bits));
  }
  return *slot;
}

// --- korvant, edges in lists -------------------------------------------

template <typename Network = network>
struct korvant_graph {
  std::unique_ptr<typename Network::sparse_graph_type> g;
  // Loaded from the workload's arcs, as korvant's arc type, at once.
  korvant_graph(const workload& w, const std::vector<typename Network::arc_type>& arcs)
      : g(std::make_unique<typename Network::sparse_graph_type>(w.vertices,
                                                                static_cast<int>(w.edges.size()))) {
    for (int v = 0; v < w.vertices; ++v) {
      g->add_vertex(v);
    }
    g->load_edges(arcs);
  }
};
template <typename Network>
std::vector<typename Network::arc_type> korvant_arcs(const workload& w) {
  std::vector<typename Network::arc_type> arcs;
  arcs.reserve(w.edges.size());
  for (const edge& e : w.edges) {
    arcs.push_back({e.from, e.to, e.weight});
  }
  return arcs;
}

// The pairs that point-to-point queries run between, the same for everyone.
std::vector<std::pair<int, int>> query_pairs(int vertices) {
  std::mt19937 random{99};
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < 16; ++i) {
    pairs.emplace_back(static_cast<int>(random() % static_cast<unsigned>(vertices)),
                       static_cast<int>(random() % static_cast<unsigned>(vertices)));
  }
  return pairs;
}
template <typename Graph>
struct korvant_searches {
  using searches = korvant::search<typename Graph::unit_type>;
  Graph& g;
  typename searches::workspace_type work;
  korvant_searches(Graph& graph, int n) : g(graph), work(n), frontier(static_cast<std::size_t>(n)) {}
  // Every edge with its weight, by the graph's walk over all its edges.
  long long walk() const {
    long long sum = 0;
    for (const auto& [from, to, weight] : g.edges()) {
      sum += to + weight;
    }
    return sum;
  }
  long long bfs() {
    long long sum = 0;
    searches::breadth_first(g, 0, work, [&](int key) { sum += key; });
    return sum;
  }
  // Breadth first as a caller writes it over the vertices by number: a
  // queue of its own, the graph's marks, each target read with no lookup.
  std::vector<std::uint32_t> frontier;
  long long own_bfs() {
    long long sum = 0;
    g.clear_all_marks();
    std::size_t head = 0;
    std::size_t tail = 0;
    const std::size_t start = *g.number_of(0);
    g.mark_at(start);
    frontier[tail++] = static_cast<std::uint32_t>(start);
    while (head < tail) {
      const std::size_t at = frontier[head++];
      sum += g.key_at(at);
      for (const auto& [to, weight] : g.arcs_from(at)) {
        if (!g.marked_at(to)) {
          g.mark_at(to);
          frontier[tail++] = static_cast<std::uint32_t>(to);
        }
      }
    }
    return sum;
  }
  long long dijkstra(int last) {
    searches::shortest_paths(g, 0, work);
    return searches::distance_to(g, work, last).value_or(-1);
  }
  // Dijkstra's method from one vertex, stopped at another, for each pair.
  long long queries(const std::vector<std::pair<int, int>>& pairs) {
    long long sum = 0;
    for (const auto& [from, to] : pairs) {
      sum += searches::shortest_path(g, from, to, work).value_or(-1);
    }
    return sum;
  }
  // The whole-graph questions, each answer in the workspace.
  long long connected() { return static_cast<long long>(korvant::connected_components(g, work)); }
  long long strong() { return static_cast<long long>(korvant::strong_components(g, work)); }
  long long forest() {
    return korvant::spanning_forest(g, work, [](const typename Graph::unit_type::arc_type&) {});
  }
};

// --- Boost.Graph ---------------------------------------------------------

using csr_graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property,
                                                     boost::property<boost::edge_weight_t, int>>;
using list_graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, int>>;

// The same CSR graph with its weight as a plain bundled int rather than a
// weight property (whose record is padded to 8 bytes an edge), and that one
// with 32-bit vertex and edge numbers: the smallest Boost CSR graph for these
// workloads. Measured for their bytes alone.
using csr_plain_graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, int>;
using csr_plain32_graph =
    boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, int, boost::no_property,
                                       std::uint32_t, std::uint32_t>;

struct csr_input {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  std::vector<int> weights;
  explicit csr_input(const workload& w) {
    for (const edge& e : w.edges) {
      pairs.emplace_back(e.from, e.to);
      weights.push_back(e.weight);
    }
  }
};
struct boost_csr {
  std::unique_ptr<csr_graph> g;
  explicit boost_csr(const workload& w, const csr_input& input)
      : g(std::make_unique<csr_graph>(boost::edges_are_sorted, input.pairs.begin(), input.pairs.end(),
                                      input.weights.begin(), static_cast<std::size_t>(w.vertices))) {}
};
struct boost_list {
  std::unique_ptr<list_graph> g;
  explicit boost_list(const workload& w) : g(std::make_unique<list_graph>()) {
    for (int v = 0; v < w.vertices; ++v) {
      boost::add_vertex(*g);
    }
    for (const edge& e : w.edges) {
      boost::add_edge(static_cast<std::size_t>(e.from), static_cast<std::size_t>(e.to), e.weight, *g);
    }
  }
};

// The arcs as undirected edges, for the questions that take them two-way:
// Boost's connected components and Kruskal's forest need an undirected graph.
using undirected_graph =
    boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                          boost::property<boost::edge_weight_t, int>>;
struct boost_undirected {
  std::unique_ptr<undirected_graph> g;
  std::vector<int> parts;
  std::vector<boost::graph_traits<undirected_graph>::edge_descriptor> tree;
  explicit boost_undirected(const workload& w)
      : g(std::make_unique<undirected_graph>(static_cast<std::size_t>(w.vertices))),
        parts(static_cast<std::size_t>(w.vertices)) {
    for (const edge& e : w.edges) {
      boost::add_edge(static_cast<std::size_t>(e.from), static_cast<std::size_t>(e.to), e.weight, *g);
    }
  }
  long long connected() { return boost::connected_components(*g, parts.data()); }
  long long forest() {
    tree.clear();
    boost::kruskal_minimum_spanning_tree(*g, std::back_inserter(tree));
    long long total = 0;
    for (const auto& e : tree) {
      total += boost::get(boost::edge_weight, *g, e);
    }
    return total;
  }
};

struct counting_visitor : boost::default_bfs_visitor {
  long long* sum;
  template <typename Vertex, typename Graph>
  void discover_vertex(Vertex v, const Graph& /*g*/) const {
    *sum += static_cast<long long>(v);
  }
};
template <typename Graph>
struct boost_searches {
  Graph& g;
  std::vector<boost::default_color_type> colours;
  std::vector<int> distances;
  std::vector<std::size_t> parents;
  explicit boost_searches(Graph& graph, int n) : g(graph), colours(n), distances(n), parents(n) {}
  // Every edge with its weight: the out-edges of each vertex in turn. The
  // weight is a property, or (a graph whose edge is a plain bundled int)
  // the edge's own bundle.
  long long walk() const {
    long long sum = 0;
    for (const auto v : boost::make_iterator_range(boost::vertices(g))) {
      for (const auto e : boost::make_iterator_range(boost::out_edges(v, g))) {
        if constexpr (std::is_same_v<typename Graph::edge_bundled, int>) {
          sum += static_cast<long long>(boost::target(e, g)) + g[e];
        } else {
          sum += static_cast<long long>(boost::target(e, g)) + boost::get(boost::edge_weight, g, e);
        }
      }
    }
    return sum;
  }
  long long bfs() {
    long long sum = 0;
    boost::breadth_first_search(g, 0,
                                boost::visitor(counting_visitor{{}, &sum})
                                    .color_map(boost::make_iterator_property_map(
                                        colours.begin(), boost::get(boost::vertex_index, g))));
    return sum;
  }
  long long dijkstra(int last) {
    boost::dijkstra_shortest_paths(
        g, 0,
        boost::distance_map(
            boost::make_iterator_property_map(distances.begin(), boost::get(boost::vertex_index, g)))
            .predecessor_map(
                boost::make_iterator_property_map(parents.begin(), boost::get(boost::vertex_index, g))));
    return distances[static_cast<std::size_t>(last)];
  }
  // The strong components, into a map made once (Boost's own state, the
  // roots and times, is made by each call).
  long long strong() {
    return static_cast<long long>(boost::strong_components(
        g, boost::make_iterator_property_map(distances.begin(), boost::get(boost::vertex_index, g))));
  }
  // Boost's Dijkstra has no target: a visitor stops it by throwing once the
  // target is settled, the way its documentation shows.
  struct reached_target {};
  struct stop_at : boost::default_dijkstra_visitor {
    std::size_t target;
    template <typename Vertex, typename G>
    void examine_vertex(Vertex v, const G& /*g*/) const {
      if (static_cast<std::size_t>(v) == target) {
        throw reached_target{};
      }
    }
  };
  long long queries(const std::vector<std::pair<int, int>>& pairs) {
    long long sum = 0;
    for (const auto& [from, to] : pairs) {
      try {
        boost::dijkstra_shortest_paths(
            g, static_cast<std::size_t>(from),
            boost::distance_map(
                boost::make_iterator_property_map(distances.begin(), boost::get(boost::vertex_index, g)))
                .predecessor_map(
                    boost::make_iterator_property_map(parents.begin(), boost::get(boost::vertex_index, g)))
                .visitor(stop_at{{}, static_cast<std::size_t>(to)}));
        sum -= 1; // never reached
      } catch (const reached_target&) {
        sum += distances[static_cast<std::size_t>(to)];
      }
    }
    return sum;
  }
};

// --- LEMON (lemon_peer.cpp) -----------------------------------------------

peer::lemon_graph lemon_build(const workload& w, peer::lemon_graph::kind k) {
  return peer::lemon_graph(k, w.vertices, w.edges.data(), w.edges.size());
}

// --- the benchmarks ----------------------------------------------------

const char* const kinds[] = {"grid", "random8"};

void report(benchmark::State& state, std::size_t allocated, std::size_t bytes) {
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(state.iterations()));
  state.counters["bytes"] = static_cast<double>(bytes);
}

template <typename Build>
void run_build(benchmark::State& state, Build build) {
  const workload& w = load(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const csr_input input(w);
  std::size_t bytes = 0;
  const std::size_t before = allocations;
  for (auto _ : state) {
    const std::size_t held = bytes_held;
    auto made = build(w, input);
    bytes = bytes_held - held;
    benchmark::DoNotOptimize(made);
  }
  report(state, allocations - before, bytes);
}

template <typename Network>
void build_korvant(benchmark::State& state) {
  const std::vector<typename Network::arc_type> arcs =
      korvant_arcs<Network>(load(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
  run_build(state, [&arcs](const workload& w, const csr_input&) { return korvant_graph<Network>(w, arcs); });
}
void build_boost_csr(benchmark::State& state) {
  run_build(state, [](const workload& w, const csr_input& input) { return boost_csr(w, input); });
}
// Boost's CSR graph Csr, its vertices and edges numbered by Index, its
// weights bundled. The input's own vectors are freed before the bytes are
// counted.
template <typename Csr, typename Index>
std::unique_ptr<Csr> boost_csr_variant(const workload& w) {
  std::vector<std::pair<Index, Index>> pairs;
  std::vector<int> weights;
  pairs.reserve(w.edges.size());
  weights.reserve(w.edges.size());
  for (const edge& e : w.edges) {
    pairs.emplace_back(static_cast<Index>(e.from), static_cast<Index>(e.to));
    weights.push_back(e.weight);
  }
  return std::make_unique<Csr>(boost::edges_are_sorted, pairs.begin(), pairs.end(), weights.begin(),
                               static_cast<Index>(w.vertices));
}
template <typename Csr, typename Index>
void build_boost_csr_variant(benchmark::State& state) {
  run_build(state, [](const workload& w, const csr_input&) { return boost_csr_variant<Csr, Index>(w); });
}
void build_boost_list(benchmark::State& state) {
  run_build(state, [](const workload& w, const csr_input&) { return boost_list(w); });
}
void build_lemon_static(benchmark::State& state) {
  run_build(state, [](const workload& w, const csr_input&) {
    return lemon_build(w, peer::lemon_graph::kind::static_digraph);
  });
}
void build_lemon_list(benchmark::State& state) {
  run_build(state, [](const workload& w, const csr_input&) {
    return lemon_build(w, peer::lemon_graph::kind::list_digraph);
  });
}

// Runs search(kit) per iteration over a kit made once; counts the
// allocations the searches make.
// Runs search(kit) per iteration over a kit made once; counts the
// allocations the searches make, and reports the bytes the graph holds.
template <typename Kit, typename Search>
void run_search(benchmark::State& state, Kit& kit, std::size_t graph_bytes, Search search) {
  benchmark::DoNotOptimize(search(kit)); // maps and heaps that a first run makes
  const std::size_t before = allocations;
  for (auto _ : state) {
    benchmark::DoNotOptimize(search(kit));
  }
  report(state, allocations - before, graph_bytes);
}

// The bytes that making a graph leaves held.
template <typename Make>
auto measured(std::size_t& bytes, Make make) {
  const std::size_t held = bytes_held;
  auto made = make();
  bytes = bytes_held - held;
  return made;
}

const workload& workload_of(const benchmark::State& state) {
  return load(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

// What a search benchmark runs over a kit: breadth first, shortest paths, or
// a walk over every edge.
enum class task { bfs, own_bfs, dijkstra, walk, queries, connected, strong, forest };
template <task Task, typename Kit>
long long run_task(Kit& kit, int vertices) {
  if constexpr (Task == task::bfs) {
    return kit.bfs();
  } else if constexpr (Task == task::own_bfs) {
    return kit.own_bfs();
  } else if constexpr (Task == task::dijkstra) {
    return kit.dijkstra(vertices - 1);
  } else if constexpr (Task == task::walk) {
    return kit.walk();
  } else if constexpr (Task == task::connected) {
    return kit.connected();
  } else if constexpr (Task == task::strong) {
    return kit.strong();
  } else if constexpr (Task == task::forest) {
    return kit.forest();
  } else {
    static const std::vector<std::pair<int, int>> pairs = query_pairs(vertices);
    return kit.queries(pairs);
  }
}

template <task Task, typename Network = network>
void search_korvant(benchmark::State& state) {
  const workload& w = workload_of(state);
  std::size_t bytes = 0;
  const std::vector<typename Network::arc_type> arcs = korvant_arcs<Network>(w);
  korvant_graph<Network> made = measured(bytes, [&] { return korvant_graph<Network>(w, arcs); });
  korvant_searches<typename Network::sparse_graph_type> kit(*made.g, w.vertices);
  run_search(state, kit, bytes, [&](auto& k) { return run_task<Task>(k, w.vertices); });
}
// The same graph with its edges in a matrix, for the scaling plot.
void bfs_korvant_matrix(benchmark::State& state) {
  const workload& w = workload_of(state);
  std::size_t bytes = 0;
  auto made = measured(bytes, [&] {
    auto g = std::make_unique<network::graph_type>(w.vertices);
    for (int v = 0; v < w.vertices; ++v) {
      g->add_vertex(v);
    }
    for (const edge& e : w.edges) {
      g->add_edge({e.from, e.to}, e.weight);
    }
    return g;
  });
  korvant_searches<network::graph_type> kit(*made, w.vertices);
  run_search(state, kit, bytes, [&](auto& k) { return k.bfs(); });
}
template <task Task>
void search_boost_csr(benchmark::State& state) {
  const workload& w = workload_of(state);
  std::size_t bytes = 0;
  const csr_input input(w);
  boost_csr made = measured(bytes, [&] { return boost_csr(w, input); });
  boost_searches<csr_graph> kit(*made.g, w.vertices);
  run_search(state, kit, bytes, [&](auto& k) { return run_task<Task>(k, w.vertices); });
}
// The edge walk over the CSR graph that a user of compressed rows would
// pick for it: a plain int weight and 32-bit numbers.
void walk_boost_csr_int32(benchmark::State& state) {
  const workload& w = workload_of(state);
  std::size_t bytes = 0;
  const auto made = measured(bytes, [&] { return boost_csr_variant<csr_plain32_graph, std::uint32_t>(w); });
  boost_searches<csr_plain32_graph> kit(*made, w.vertices);
  run_search(state, kit, bytes, [](auto& k) { return k.walk(); });
}
template <task Task>
void search_boost_list(benchmark::State& state) {
  const workload& w = workload_of(state);
  std::size_t bytes = 0;
  boost_list made = measured(bytes, [&] { return boost_list(w); });
  boost_searches<list_graph> kit(*made.g, w.vertices);
  run_search(state, kit, bytes, [&](auto& k) { return run_task<Task>(k, w.vertices); });
}
template <task Task>
void search_boost_undirected(benchmark::State& state) {
  const workload& w = workload_of(state);
  std::size_t bytes = 0;
  boost_undirected kit = measured(bytes, [&] { return boost_undirected(w); });
  run_search(state, kit, bytes, [&](auto& k) { return run_task<Task>(k, w.vertices); });
}
template <task Task, peer::lemon_graph::kind Kind>
void search_lemon(benchmark::State& state) {
  const workload& w = workload_of(state);
  std::size_t bytes = 0;
  peer::lemon_graph kit = measured(bytes, [&] { return lemon_build(w, Kind); });
  run_search(state, kit, bytes, [&](auto& k) { return run_task<Task>(k, w.vertices); });
}

// A hub: one vertex with an edge to each of 32,768 others, added one at a
// time in ascending or in descending order of target, as a sorted file or
// its reverse gives them, or in a random order; and the random order loaded
// at once by load_edges.
enum class hub_order { ascending, descending, random, random_loaded };
template <hub_order Order>
void hub(benchmark::State& state) {
  constexpr int spokes = 1 << 15;
  std::vector<numbered_network::arc_type> arcs;
  for (int i = 1; i <= spokes; ++i) {
    arcs.push_back({0, Order == hub_order::descending ? spokes + 1 - i : i, i});
  }
  if (Order == hub_order::random || Order == hub_order::random_loaded) {
    std::shuffle(arcs.begin(), arcs.end(), std::mt19937{5});
  }
  for (auto _ : state) {
    numbered_network::sparse_graph_type g{spokes + 1, spokes};
    for (int v = 0; v <= spokes; ++v) {
      g.add_vertex(v);
    }
    if (Order == hub_order::random_loaded) {
      g.load_edges(arcs);
    } else {
      for (const auto& arc : arcs) {
        g.add_edge(arc.from, arc.to, arc.weight);
      }
    }
    benchmark::DoNotOptimize(g.num_edges());
  }
}

// The picture of a road grid of 500 x 500 junctions (998,000 arcs), written
// to a file as a user writes one, against one write of the same text to
// the same file.
numbered_network::sparse_graph_type& picture_grid() {
  static const auto made = [] {
    constexpr int side = 500;
    auto g = std::make_unique<numbered_network::sparse_graph_type>(side * side, 4 * side * side);
    for (int v = 0; v < side * side; ++v) {
      g->add_vertex(v);
    }
    for (int v = 0; v < side * side; ++v) {
      const int row = v / side;
      const int column = v % side;
      for (const int to : {row > 0 ? v - side : -1, column > 0 ? v - 1 : -1, column + 1 < side ? v + 1 : -1,
                           row + 1 < side ? v + side : -1}) {
        if (to >= 0) {
          g->add_edge(v, to, 1 + (v + to) % 97);
        }
      }
    }
    return g;
  }();
  return *made;
}
// A junction's name: its number, in a buffer that the next name reuses
// (write_dot puts each name before it asks for the next).
std::string_view junction_name(int junction) {
  static char text[16];
  const auto end = std::to_chars(text, text + sizeof text, junction).ptr;
  return {text, static_cast<std::size_t>(end - text)};
}
// The file the pictures go to, emptied before each write.
const std::string& picture_path() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / "korvant_bench_picture.dot").string();
  return path;
}
template <typename Write>
void write_picture_file(benchmark::State& state, Write write) {
  for (auto _ : state) {
    korvant::file_type out;
    out.open(korvant::file_mode::out_file, picture_path().c_str());
    write(out);
    out.close();
  }
  std::remove(picture_path().c_str());
}
void picture(benchmark::State& state) {
  auto& g = picture_grid();
  write_picture_file(state,
                     [&g](korvant::file_type& out) { korvant::write_dot(out, g, junction_name, "grid"); });
}
void picture_one_write(benchmark::State& state) {
  static const std::string text = [] {
    const std::string& path = picture_path();
    {
      korvant::file_type out;
      out.open(korvant::file_mode::out_file, path.c_str());
      korvant::write_dot(out, picture_grid(), junction_name, "grid");
      out.close();
    }
    std::string all;
    korvant::file_type in;
    in.open(korvant::file_mode::in_file, path.c_str());
    for (int c = in.get_char(); c != -1; c = in.get_char()) {
      all.push_back(static_cast<char>(c));
    }
    in.close();
    return all;
  }();
  write_picture_file(state, [](korvant::file_type& out) { out.put_lines(text); });
}

// --- searches that cost what they reach ----------------------------------

// Point-to-point queries between junctions four edges apart, in the 256 x
// 256 grid of 2^16 junctions and in the same 256 x 256 junctions as the
// middle of the 1024 x 1024 grid of 2^20: the same queries, which should
// cost the same on both.
std::vector<std::pair<int, int>> near_pairs(int bits) {
  const int side = 1 << (bits / 2);
  const int offset = (side - 256) / 2;
  std::mt19937 random{5};
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < 64; ++i) {
    const int row = offset + static_cast<int>(random() % 250);
    const int column = offset + static_cast<int>(random() % 250);
    pairs.emplace_back(row * side + column, (row + 2) * side + column + 2);
  }
  return pairs;
}
void near_korvant(benchmark::State& state) {
  const workload& w = workload_of(state);
  const auto arcs = korvant_arcs<numbered_network>(w);
  const korvant_graph<numbered_network> made(w, arcs);
  korvant_searches<numbered_network::sparse_graph_type> kit(*made.g, w.vertices);
  const auto pairs = near_pairs(static_cast<int>(state.range(1)));
  run_search(state, kit, 0, [&](auto& k) { return k.queries(pairs); });
}
void near_boost_csr(benchmark::State& state) {
  const workload& w = workload_of(state);
  const csr_input input(w);
  const boost_csr made(w, input);
  boost_searches<csr_graph> kit(*made.g, w.vertices);
  const auto pairs = near_pairs(static_cast<int>(state.range(1)));
  run_search(state, kit, 0, [&](auto& k) { return k.queries(pairs); });
}

// Dijkstra's method and A* between far junctions of the 2^20 grid, A*'s
// estimate the grid distance at the least weight (1), a few instructions;
// each reports how many vertices it settled (the marks it left).
const std::pair<int, int> far_pairs[] = {
    {0, (1 << 20) - 1}, {1023, (1 << 20) - 1024}, {300 * 1024 + 10, 700 * 1024 + 900}};
template <bool Guided>
void far_korvant(benchmark::State& state) {
  const workload& w = workload_of(state);
  const auto arcs = korvant_arcs<numbered_network>(w);
  const korvant_graph<numbered_network> made(w, arcs);
  auto& g = *made.g;
  korvant::search<numbered_network>::workspace_type work{w.vertices};
  const auto run = [&] {
    long long sum = 0;
    for (const auto& [from, to] : far_pairs) {
      const int to_row = to >> 10;
      const int to_column = to & 1023;
      const auto remaining = [to_row, to_column](int v) {
        return std::abs((v >> 10) - to_row) + std::abs((v & 1023) - to_column);
      };
      if constexpr (Guided) {
        sum += korvant::search<numbered_network>::shortest_path(g, from, to, work, remaining).value_or(-1);
      } else {
        sum += korvant::search<numbered_network>::shortest_path(g, from, to, work).value_or(-1);
      }
    }
    return sum;
  };
  for (auto _ : state) {
    benchmark::DoNotOptimize(run());
  }
  // The last query's settled vertices: its marks.
  int settled = 0;
  for (int v = 0; v < w.vertices; ++v) {
    settled += g.marked(v) ? 1 : 0;
  }
  state.counters["settled"] = settled;
}

// Connected components of a graph of 2^19 two-vertex components (each pair
// linked both ways), found by a loop of breadth-first searches from each
// vertex not yet seen, over the graph as const (no marks) or not (each
// search leaving its marks), against one walk of every edge.
workload pair_graph() {
  workload w{1 << 20, {}};
  for (int v = 0; v < w.vertices; ++v) {
    w.edges.push_back({v, v ^ 1, 1});
  }
  return w;
}
const workload& pairs_workload() {
  static const workload made = pair_graph();
  return made;
}
template <int How>
void components(benchmark::State& state) {
  const workload& w = pairs_workload();
  const auto arcs = korvant_arcs<numbered_network>(w);
  const korvant_graph<numbered_network> made(w, arcs);
  auto& g = *made.g;
  korvant::search<numbered_network>::workspace_type work{w.vertices};
  std::vector<int> component(static_cast<std::size_t>(w.vertices));
  const auto find = [&](auto& graph) {
    std::fill(component.begin(), component.end(), -1);
    int found = 0;
    for (int v = 0; v < w.vertices; ++v) {
      if (component[static_cast<std::size_t>(v)] < 0) {
        (void)korvant::search<numbered_network>::breadth_first(
            graph, v, work, [&](int key) { component[static_cast<std::size_t>(key)] = found; });
        ++found;
      }
    }
    return found;
  };
  for (auto _ : state) {
    if constexpr (How == 0) {
      benchmark::DoNotOptimize(find(std::as_const(g)));
    } else if constexpr (How == 1) {
      benchmark::DoNotOptimize(find(g));
    } else {
      long long sum = 0;
      for (const auto& [from, to, weight] : g.edges()) {
        sum += to + weight;
      }
      benchmark::DoNotOptimize(sum);
    }
  }
}

// Each operation and workload for korvant, then for each peer, back to back.
void register_all() {
  struct entry {
    const char* name;
    void (*run)(benchmark::State&);
  };
  const entry builds[] = {
      {"korvant", build_korvant<network>},  {"korvant_numbered", build_korvant<numbered_network>},
      {"boost_csr", build_boost_csr},       {"boost_adjacency_list", build_boost_list},
      {"lemon_static", build_lemon_static}, {"lemon_list", build_lemon_list}};
  using lemon_kind = peer::lemon_graph::kind;
  const entry bfs[] = {{"korvant", search_korvant<task::bfs>},
                       {"korvant_numbered", search_korvant<task::bfs, numbered_network>},
                       {"boost_csr", search_boost_csr<task::bfs>},
                       {"boost_adjacency_list", search_boost_list<task::bfs>},
                       {"lemon_static", search_lemon<task::bfs, lemon_kind::static_digraph>},
                       {"lemon_list", search_lemon<task::bfs, lemon_kind::list_digraph>}};
  const entry dijkstra[] = {{"korvant", search_korvant<task::dijkstra>},
                            {"korvant_numbered", search_korvant<task::dijkstra, numbered_network>},
                            {"boost_csr", search_boost_csr<task::dijkstra>},
                            {"boost_adjacency_list", search_boost_list<task::dijkstra>},
                            {"lemon_static", search_lemon<task::dijkstra, lemon_kind::static_digraph>},
                            {"lemon_list", search_lemon<task::dijkstra, lemon_kind::list_digraph>}};
  const entry walk[] = {{"korvant", search_korvant<task::walk>},
                        {"korvant_numbered", search_korvant<task::walk, numbered_network>},
                        {"boost_csr", search_boost_csr<task::walk>},
                        {"boost_csr_int32", walk_boost_csr_int32},
                        {"boost_adjacency_list", search_boost_list<task::walk>},
                        {"lemon_static", search_lemon<task::walk, lemon_kind::static_digraph>},
                        {"lemon_list", search_lemon<task::walk, lemon_kind::list_digraph>}};
  const entry queries[] = {{"korvant", search_korvant<task::queries>},
                           {"korvant_numbered", search_korvant<task::queries, numbered_network>},
                           {"boost_csr", search_boost_csr<task::queries>},
                           {"boost_adjacency_list", search_boost_list<task::queries>},
                           {"lemon_static", search_lemon<task::queries, lemon_kind::static_digraph>},
                           {"lemon_list", search_lemon<task::queries, lemon_kind::list_digraph>}};
  // The questions of a whole graph; Boost's adjacency_list is an undirected
  // one where the arcs are taken two-way.
  const entry connected[] = {{"korvant", search_korvant<task::connected>},
                             {"korvant_numbered", search_korvant<task::connected, numbered_network>},
                             {"boost_adjacency_list", search_boost_undirected<task::connected>},
                             {"lemon_static", search_lemon<task::connected, lemon_kind::static_digraph>},
                             {"lemon_list", search_lemon<task::connected, lemon_kind::list_digraph>}};
  const entry strong[] = {{"korvant", search_korvant<task::strong>},
                          {"korvant_numbered", search_korvant<task::strong, numbered_network>},
                          {"boost_csr", search_boost_csr<task::strong>},
                          {"boost_adjacency_list", search_boost_list<task::strong>},
                          {"lemon_static", search_lemon<task::strong, lemon_kind::static_digraph>},
                          {"lemon_list", search_lemon<task::strong, lemon_kind::list_digraph>}};
  const entry forest[] = {{"korvant", search_korvant<task::forest>},
                          {"korvant_numbered", search_korvant<task::forest, numbered_network>},
                          {"boost_adjacency_list", search_boost_undirected<task::forest>},
                          {"lemon_static", search_lemon<task::forest, lemon_kind::static_digraph>},
                          {"lemon_list", search_lemon<task::forest, lemon_kind::list_digraph>}};
  // Breadth first written by a caller over the vertices by number, beside
  // the bfs rows' korvant on the same graph.
  const entry own[] = {{"korvant", search_korvant<task::own_bfs>}};
  const struct {
    const char* operation;
    std::span<const entry> entries;
  } operations[] = {{"build", builds},        {"bfs", bfs},       {"own", own},
                    {"dijkstra", dijkstra},   {"walk", walk},     {"queries", queries},
                    {"connected", connected}, {"strong", strong}, {"forest", forest}};
  // Breadth first over random graphs of degree 8 at more sizes, for the plot
  // of docs/sparse_scaling.svg (2^16 and 2^20 are the bfs rows); the matrix
  // only while its cells fit in memory.
  const entry matrix{"korvant_matrix", bfs_korvant_matrix};
  constexpr int contenders = 6; // korvant by index and numbered, and the four peers
  for (const int bits : {8, 10, 12, 14, 16, 18}) {
    for (int i = 0; i <= contenders; ++i) {
      // The plot has the index's korvant beside the peers, and the matrix.
      const bool wanted = i < contenders ? bits != 16 && i != 1 : bits <= 12;
      if (!wanted) {
        continue;
      }
      const entry& who = i < contenders ? bfs[i] : matrix;
      const std::string name = "scale/random8/" + std::to_string(bits) + "/" + who.name;
      benchmark::RegisterBenchmark(name.c_str(), who.run)
          ->Args({1, bits})
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  // The smaller Boost CSR graphs, for the bytes table.
  const entry csr_variants[] = {
      {"boost_csr_int", build_boost_csr_variant<csr_plain_graph, std::size_t>},
      {"boost_csr_int32", build_boost_csr_variant<csr_plain32_graph, std::uint32_t>}};
  for (int kind = 0; kind < 2; ++kind) {
    for (const int bits : {16, 20}) {
      for (const entry& variant : csr_variants) {
        const std::string name =
            std::string{"bytes/"} + kinds[kind] + "/" + std::to_string(bits) + "/" + variant.name;
        benchmark::RegisterBenchmark(name.c_str(), variant.run)
            ->Args({kind, bits})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
      }
    }
  }
  for (const entry& each :
       {entry{"hub/ascending/15/korvant", hub<hub_order::ascending>},
        entry{"hub/descending/15/korvant", hub<hub_order::descending>},
        entry{"hub/random/15/korvant", hub<hub_order::random>},
        entry{"hub/random/15/korvant_loaded", hub<hub_order::random_loaded>},
        entry{"picture/grid/18/korvant", picture}, entry{"picture/grid/18/one_write", picture_one_write},
        entry{"components/pairs/20/korvant_const", components<0>},
        entry{"components/pairs/20/korvant_marked", components<1>},
        entry{"components/pairs/20/walk", components<2>}}) {
    benchmark::RegisterBenchmark(each.name, each.run)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  for (const auto& [name, run, bits] : {std::tuple{"near/grid/16/korvant_numbered", &near_korvant, 16},
                                        std::tuple{"near/grid/20/korvant_numbered", &near_korvant, 20},
                                        std::tuple{"near/grid/20/boost_csr", &near_boost_csr, 20},
                                        std::tuple{"far/grid/20/korvant_dijkstra", &far_korvant<false>, 20},
                                        std::tuple{"far/grid/20/korvant_astar", &far_korvant<true>, 20}}) {
    benchmark::RegisterBenchmark(name, run)->Args({0, bits})->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  for (const auto& op : operations) {
    for (int kind = 0; kind < 2; ++kind) {
      for (const int bits : {16, 20}) {
        for (const entry& who : op.entries) {
          const std::string name =
              std::string{op.operation} + "/" + kinds[kind] + "/" + std::to_string(bits) + "/" + who.name;
          benchmark::RegisterBenchmark(name.c_str(), who.run)
              ->Args({kind, bits})
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
        }
      }
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
