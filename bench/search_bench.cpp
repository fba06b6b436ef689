// Breadth-first traversal and shortest paths against Boost.Graph's on
// adjacency_matrix, on the same random graphs. Each benchmark also counts the
// allocations one search makes.
#include <korvant/algorithms.hpp>
#include <korvant/graph.hpp>

#include <benchmark/benchmark.h>

#include "side_by_side.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#if KORVANT_BENCH_PEERS
#include <boost/graph/adjacency_matrix.hpp>
#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#endif

namespace {
// Running count for the whole program. It is never reset, so a benchmark takes a reading before
// its loop and subtracts it afterwards.
std::size_t allocations = 0;
} // namespace

void* operator new(std::size_t size) {
  ++allocations;
  // malloc may answer a request for 0 bytes with null, which would look like exhausted memory
  // here, so one byte is requested instead.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

int same(int v) { return v; }
using network =
    korvant::graph<int, int, int, same, korvant::instance::anonymous("NETWORK"), korvant::indexed_lookup<>>;
using searches = korvant::search<network>;

// A random graph of n vertices with about four edges out of each, weights 1 .. 100.
struct edge {
  int from;
  int to;
  int weight;
};
// The fixed seed makes each call with the same n return the same list, which is how both libraries
// get identical graphs. Targets are drawn freely, so a vertex may get an edge to itself or the
// same target twice.
std::vector<edge> random_edges(int n) {
  std::mt19937 random{42};
  std::vector<edge> edges;
  for (int from = 0; from < n; ++from) {
    for (int k = 0; k < 4; ++k) {
      edges.push_back({from, static_cast<int>(random() % static_cast<unsigned>(n)),
                       1 + static_cast<int>(random() % 100)});
    }
  }
  return edges;
}

struct korvant_search {
  explicit korvant_search(int n) : g(n), work(n), visited(n) {
    // Vertices go in before the edges, which name their ends by key.
    for (int v = 0; v < n; ++v) {
      g.add_vertex(v);
    }
    for (const edge& e : random_edges(n)) {
      g.add_edge({e.from, e.to}, e.weight);
    }
  }
  // Sums the keys visited so that the search has a result to hand back. With 2048 vertices the sum
  // is at most 2047 * 2048 / 2 = 2,096,128, well within int. The workspace is a member, so making
  // it is not part of the measured search.
  int breadth_first() {
    int sum = 0;
    searches::breadth_first(g, 0, work, [&](int key) { sum += key; });
    return sum;
  }
  int shortest_paths(int n) {
    searches::shortest_paths(g, 0, work);
    // Reads the distance that the call above left in the workspace, so the order matters. Weights
    // are at least 1, so -1 cannot be mistaken for a real distance.
    return searches::distance_to(g, work, n - 1).value_or(-1);
  }
  network::graph_type g;
  searches::workspace_type work;
  network::key_queue::queue_type visited;
};

#if KORVANT_BENCH_PEERS
struct boost_search {
  using matrix = boost::adjacency_matrix<boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, int>>;
  using vertex = boost::graph_traits<matrix>::vertex_descriptor;

  struct summing : boost::default_bfs_visitor {
    // A pointer, because Boost passes visitors by value: each copy still adds to the caller's one
    // total.
    int* sum;
    void discover_vertex(vertex v, const matrix&) const { *sum += static_cast<int>(v); }
  };

  explicit boost_search(int n) : g(static_cast<std::size_t>(n)) {
    for (const edge& e : random_edges(n)) {
      // add_edge returns the edge and whether it was new. The edge is used either way, so for a
      // repeated pair the later weight replaces the earlier one.
      boost::put(boost::edge_weight, g,
                 boost::add_edge(static_cast<vertex>(e.from), static_cast<vertex>(e.to), g).first, e.weight);
    }
  }
  // As its users call it: the colour map and the queue are the library's own.
  int breadth_first() {
    int sum = 0;
    boost::breadth_first_search(g, boost::vertex(0, g), boost::visitor(summing{{}, &sum}));
    return sum;
  }
  int shortest_paths(int n) {
    // Made afresh on each call, so this vector counts among the allocations of a search. Boost
    // fills it with the largest int first, and that value stays for a vertex it cannot reach.
    std::vector<int> distances(boost::num_vertices(g));
    boost::dijkstra_shortest_paths(g, boost::vertex(0, g),
                                   boost::distance_map(boost::make_iterator_property_map(
                                       distances.begin(), boost::get(boost::vertex_index, g))));
    return distances[static_cast<std::size_t>(n - 1)];
  }
  matrix g;
};
#endif

template <typename Search>
void BM_search_breadth_first(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Search s{n};
  // Read after the graph is built, so construction is left out. kAvgIterations then divides the
  // difference by the iterations: 3000 allocations over 1000 searches report as 3.
  const std::size_t before = allocations;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.breadth_first());
  }
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());
}

template <typename Search>
void BM_search_shortest_paths(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Search s{n};
  const std::size_t before = allocations;
  for (auto _ : state) {
    // The search starts at vertex 0 and n only picks the vertex whose distance is returned, the
    // last one.
    benchmark::DoNotOptimize(s.shortest_paths(n));
  }
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());
}

// Each inner list is one argument set, whose single value arrives as state.range(0). Must stay
// above registered, whose initialiser reads it.
const std::vector<std::vector<std::int64_t>> sizes{{20}, {256}, {2048}};

#if KORVANT_BENCH_PEERS
// Pastes the operation onto BM_, so search_breadth_first gives
// BM_search_breadth_first<korvant_search> and its Boost counterpart, korvant first.
#define KORVANT_SEARCH_CONTENDERS(operation)                                                                 \
  {                                                                                                          \
    {"korvant_search", BM_##operation<korvant_search>}, { "boost_search", BM_##operation<boost_search> }     \
  }
#else
#define KORVANT_SEARCH_CONTENDERS(operation)                                                                 \
  {                                                                                                          \
    { "korvant_search", BM_##operation<korvant_search> }                                                     \
  }
#endif

// Initialising this constant is what registers the benchmarks. side_by_side returns true, so &&
// goes on to the second call.
[[maybe_unused]] const bool registered =
    bench::side_by_side("search_breadth_first", KORVANT_SEARCH_CONTENDERS(search_breadth_first), sizes) &&
    bench::side_by_side("search_shortest_paths", KORVANT_SEARCH_CONTENDERS(search_shortest_paths), sizes);

} // namespace
