// The graph's operations against Boost.Graph's adjacency_matrix with the
// key-to-vertex map its users write themselves. Both find a vertex by key,
// refuse a duplicate key, a missing key and a full graph, and forget a reused
// slot's old edges; korvant finds keys by a linear search (korvant_graph) or
// its own hash index (korvant_indexed), the peer by hashing.
#include <korvant/graph.hpp>

#include <benchmark/benchmark.h>

#include "side_by_side.hpp"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#if KORVANT_BENCH_PEERS
#include <boost/graph/adjacency_matrix.hpp>
#endif

namespace {

// Gives two graph libraries one set of member names, so that a single benchmark template can time
// either. A benchmark takes the vertex count and the capacity from its arguments, makes the
// adapter outside the timed loop and, where building is not what is measured, fills it with
// build_chain first. Vertices must be added before edges or lookups name them. Sums of what the
// reads return go to DoNotOptimize, which keeps the compiler from dropping the loops. A static
// initializer at the end registers the benchmarks before main runs.
constexpr int same(int v) { return v; }

// The int passed to add_vertex is both the vertex and its key, so retrieve(k) gives back k. Lookup
// is the one thing that differs between the two korvant contenders.
template <typename Lookup>
struct korvant_graph_with {
  using routes = korvant::graph<int, int, int, same, korvant::instance::anonymous("GRAPH"), Lookup>;

  explicit korvant_graph_with(std::int32_t capacity) : g(capacity), out(capacity) {}
  void clear() { g.clear(); }
  void add_vertex(int key) { g.add_vertex(key); }
  void add_edge(int from, int to, int weight) { g.add_edge({from, to}, weight); }
  [[nodiscard]] int weight_of(int from, int to) const { return g.weight_of({from, to}); }
  [[nodiscard]] int retrieve(int key) const {
    int vertex = 0;
    g.retrieve(key, vertex);
    return vertex;
  }
  void mark(int key) { g.mark_vertex(key); }
  [[nodiscard]] bool marked(int key) const { return g.marked(key); }
  // Drains the queue completely, so it is empty again for the next call. In the chain an inner
  // vertex i yields (i - 1) + (i + 1), so key 5 gives 10, while key 0 gives 1.
  int successors(int key) {
    g.get_adjacent_vertices(key, out);
    int sum = 0;
    int next = 0;
    while (!out.empty()) {
      out.dequeue(next);
      sum += next;
    }
    return sum;
  }

  typename routes::graph_type g;
  // As large as the graph, so a vertex joined to every vertex still fits.
  typename routes::key_queue::queue_type out;
};
using korvant_graph = korvant_graph_with<korvant::linear_lookup>;
using korvant_indexed = korvant_graph_with<korvant::indexed_lookup<>>;

#if KORVANT_BENCH_PEERS
struct boost_graph {
  using matrix = boost::adjacency_matrix<boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, int>>;

  explicit boost_graph(std::int32_t room)
      : capacity(static_cast<std::size_t>(room)), g(capacity), keys(capacity), marks(capacity) {
    // Room for capacity keys is set aside here, so the timed loops do not pay for rehashing or for
    // growing out.
    index.reserve(capacity);
    out.reserve(capacity);
  }
  // Leaves the matrix, keys and marks as they are: add_vertex resets a slot when it is taken
  // again, which keeps clear from touching capacity squared cells.
  void clear() {
    index.clear();
    count = 0;
  }
  void add_vertex(int key) {
    if (index.count(key) != 0) {
      throw std::invalid_argument("key present");
    }
    if (count == capacity) {
      throw std::length_error("full");
    }
    // Removes what an earlier vertex left in this slot, in both directions and including a
    // self-loop. With count at 2 it clears 0-2, 1-2 and 2-2. Edges to higher slots wait until
    // those slots are taken, when this loop reaches them from the other side.
    for (std::size_t other = 0; other <= count; ++other) {
      boost::remove_edge(other, count, g);
      boost::remove_edge(count, other, g);
    }
    index.emplace(key, count);
    // The slot may still carry the mark of the vertex it held before clear.
    marks[count] = 0;
    keys[count++] = key;
  }
  // Turns a key into its slot, which is also the matrix's vertex number. The other members that
  // take an existing key go through here, so a missing key throws before anything is changed.
  [[nodiscard]] std::size_t find(int key) const {
    const auto found = index.find(key);
    if (found == index.end()) {
      throw std::invalid_argument("no such key");
    }
    return found->second;
  }
  void add_edge(int from, int to, int weight) {
    const std::size_t u = find(from);
    const std::size_t v = find(to);
    // For an edge that already exists, add_edge returns its descriptor and leaves the old weight
    // alone. The separate put therefore stores the weight in both cases, which BM_graph_add_edge
    // depends on.
    const auto added = boost::add_edge(u, v, g);
    boost::put(boost::edge_weight, g, added.first, weight);
  }
  [[nodiscard]] int weight_of(int from, int to) const {
    const auto found = boost::edge(find(from), find(to), g);
    if (!found.second) {
      throw std::invalid_argument("no such edge");
    }
    return boost::get(boost::edge_weight, g, found.first);
  }
  [[nodiscard]] int retrieve(int key) const { return keys[find(key)]; }
  void mark(int key) { marks[find(key)] = 1; }
  [[nodiscard]] bool marked(int key) const { return marks[find(key)] != 0; }
  int successors(int key) {
    out.clear();
    // The iterators scan the whole matrix row and skip absent edges, so the cost follows the
    // capacity, not the number of successors.
    const auto [first, last] = boost::adjacent_vertices(find(key), g);
    for (auto it = first; it != last; ++it) {
      // A row has capacity columns, so out can fill its reserved room but not outgrow it.
      if (out.size() == capacity) {
        throw std::length_error("full");
      }
      out.push_back(keys[*it]);
    }
    int sum = 0;
    for (const int next : out) {
      sum += next;
    }
    return sum;
  }

  // Declared first because members are initialised in this order, and g, keys and marks are sized
  // from it.
  std::size_t capacity;
  matrix g;
  std::unordered_map<int, std::size_t> index;
  std::vector<int> keys;
  std::vector<char> marks;
  std::vector<int> out;
  std::size_t count = 0;
};
#endif

// A chain like the program's: vertices 0 .. n-1, a two-way edge between
// neighbours.
template <typename Graph>
void build_chain(Graph& g, int n) {
  // Without this a second call on the same graph would add key 0 again and be refused.
  g.clear();
  g.add_vertex(0);
  // Vertex i - 1 exists from the turn before, so both ends are present when the edges go in. For n
  // = 4 the weights are 10, 20 and 30, each stored in both directions, six edges in all.
  for (int i = 1; i < n; ++i) {
    g.add_vertex(i);
    g.add_edge(i, i - 1, 10 * i);
    g.add_edge(i - 1, i, 10 * i);
  }
}

// Arguments: the number of vertices, then the capacity.
template <typename Graph>
void BM_graph_add_vertex(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Graph g{static_cast<std::int32_t>(state.range(1))};
  for (auto _ : state) {
    // Part of the measured time, and needed: the keys of the previous iteration would be refused
    // as duplicates.
    g.clear();
    for (int i = 0; i < n; ++i) {
      g.add_vertex(i);
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// A graph cleared and built again, the program's chain in every slot: each
// add_vertex then resets the row and the column its slot's vertex used.
// Items are the vertices and edges added.
template <typename Graph>
void BM_graph_rebuild(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Graph g{static_cast<std::int32_t>(state.range(1))};
  for (auto _ : state) {
    build_chain(g, n);
  }
  // For 20 vertices this is 20 + 2 * 19 = 58 items per iteration.
  state.SetItemsProcessed(state.iterations() * (n + 2 * (n - 1)));
}

template <typename Graph>
void BM_graph_add_edge(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Graph g{static_cast<std::int32_t>(state.range(1))};
  build_chain(g, n);
  for (auto _ : state) {
    for (int i = 1; i < n; ++i) {
      // build_chain already made these edges, so the loop measures storing a weight over an
      // existing edge, not creating one.
      g.add_edge(i, i - 1, i);
      g.add_edge(i - 1, i, i);
    }
  }
  state.SetItemsProcessed(state.iterations() * 2 * (n - 1));
}

template <typename Graph>
void BM_graph_weight_of(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Graph g{static_cast<std::int32_t>(state.range(1))};
  build_chain(g, n);
  for (auto _ : state) {
    int sum = 0;
    for (int i = 1; i < n; ++i) {
      // Both directions weigh 10 * i, so 20 vertices sum to 3800; at 2048 the sum is about 42
      // million, well inside an int.
      sum += g.weight_of(i, i - 1) + g.weight_of(i - 1, i);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 2 * (n - 1));
}

template <typename Graph>
void BM_graph_get_adjacent_vertices(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Graph g{static_cast<std::int32_t>(state.range(1))};
  build_chain(g, n);
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0; i < n; ++i) {
      // For 16 vertices the total is 225: 1 from vertex 0, 14 from vertex 15 and 2 * i from those
      // between.
      sum += g.successors(i);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

template <typename Graph>
void BM_graph_retrieve(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Graph g{static_cast<std::int32_t>(state.range(1))};
  build_chain(g, n);
  for (auto _ : state) {
    int sum = 0;
    for (int i = 0; i < n; ++i) {
      sum += g.retrieve(i);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// mark_vertex and marked, one of each per item.
template <typename Graph>
void BM_graph_marks(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Graph g{static_cast<std::int32_t>(state.range(1))};
  build_chain(g, n);
  for (auto _ : state) {
    int count = 0;
    for (int i = 0; i < n; ++i) {
      g.mark(i);
      // Reads from the far end, so it asks about a different vertex than the one just marked, save
      // in the middle of an odd n. Marks are not cleared between iterations: with n = 20 the first
      // counts 10, later ones 20.
      count += g.marked(n - 1 - i) ? 1 : 0;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The program's size first (20 vertices in 25 slots), then a series.
const std::vector<std::vector<std::int64_t>> sizes{{20, 25},   {16, 16},     {64, 64},
                                                   {256, 256}, {1024, 1024}, {2048, 2048}};

#if KORVANT_BENCH_PEERS
// Expands to a braced list of name and function pairs. The argument is the benchmark's name
// without BM_, which is pasted on to pick the template.
#define KORVANT_GRAPH_CONTENDERS(operation)                                                                  \
  {                                                                                                          \
    {"korvant_graph", BM_##operation<korvant_graph>}, {"korvant_indexed", BM_##operation<korvant_indexed>},  \
    {                                                                                                        \
      "boost_graph", BM_##operation<boost_graph>                                                             \
    }                                                                                                        \
  }
#else
#define KORVANT_GRAPH_CONTENDERS(operation)                                                                  \
  {                                                                                                          \
    {"korvant_graph", BM_##operation<korvant_graph>}, { "korvant_indexed", BM_##operation<korvant_indexed> } \
  }
#endif

// Initialised after sizes, which it reads, because both are in this file and in that order. The &&
// chain stops at the first false result, leaving the later benchmarks unregistered.
[[maybe_unused]] const bool registered =
    bench::side_by_side("graph_add_vertex", KORVANT_GRAPH_CONTENDERS(graph_add_vertex), sizes) &&
    bench::side_by_side("graph_rebuild", KORVANT_GRAPH_CONTENDERS(graph_rebuild), sizes) &&
    bench::side_by_side("graph_add_edge", KORVANT_GRAPH_CONTENDERS(graph_add_edge), sizes) &&
    bench::side_by_side("graph_weight_of", KORVANT_GRAPH_CONTENDERS(graph_weight_of), sizes) &&
    bench::side_by_side("graph_get_adjacent_vertices", KORVANT_GRAPH_CONTENDERS(graph_get_adjacent_vertices),
                        sizes) &&
    bench::side_by_side("graph_retrieve", KORVANT_GRAPH_CONTENDERS(graph_retrieve), sizes) &&
    bench::side_by_side("graph_marks", KORVANT_GRAPH_CONTENDERS(graph_marks), sizes);

} // namespace
