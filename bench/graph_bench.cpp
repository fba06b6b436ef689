// The graph's operations against Boost.Graph's adjacency_matrix with the
// key-to-vertex map its users write themselves. Both find a vertex by key,
// refuse a duplicate key, a missing key and a full graph, and forget a reused
// slot's old edges; korvant finds keys by a linear search, the peer by hashing.
#include <korvant/graph.hpp>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#if KORVANT_BENCH_PEERS
#include <boost/graph/adjacency_matrix.hpp>
#endif

namespace {

constexpr int same(int v) { return v; }

struct korvant_graph {
  using routes = korvant::graph<int, int, int, same>;

  explicit korvant_graph(std::int32_t capacity) : g(capacity), out(capacity) {}
  void clear() { g.clear(); }
  void add_vertex(int key) { g.add_vertex(key); }
  void add_edge(int from, int to, int weight) { g.add_edge({from, to}, weight); }
  [[nodiscard]] int weight_of(int from, int to) const { return g.weight_of({from, to}); }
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

  routes::graph_type g;
  routes::key_queue::queue_type out;
};

#if KORVANT_BENCH_PEERS
struct boost_graph {
  using matrix = boost::adjacency_matrix<boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, int>>;

  explicit boost_graph(std::int32_t room)
      : capacity(static_cast<std::size_t>(room)), g(capacity), keys(capacity) {
    index.reserve(capacity);
    out.reserve(capacity);
  }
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
    for (std::size_t other = 0; other <= count; ++other) {
      boost::remove_edge(other, count, g);
      boost::remove_edge(count, other, g);
    }
    index.emplace(key, count);
    keys[count++] = key;
  }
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
  int successors(int key) {
    out.clear();
    const auto [first, last] = boost::adjacent_vertices(find(key), g);
    for (auto it = first; it != last; ++it) {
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

  std::size_t capacity;
  matrix g;
  std::unordered_map<int, std::size_t> index;
  std::vector<int> keys;
  std::vector<int> out;
  std::size_t count = 0;
};
#endif

// A chain like the program's: vertices 0 .. n-1, a two-way edge between
// neighbours.
template <typename Graph>
void build_chain(Graph& g, int n) {
  g.clear();
  g.add_vertex(0);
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
    g.clear();
    for (int i = 0; i < n; ++i) {
      g.add_vertex(i);
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

template <typename Graph>
void BM_graph_add_edge(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Graph g{static_cast<std::int32_t>(state.range(1))};
  build_chain(g, n);
  for (auto _ : state) {
    for (int i = 1; i < n; ++i) {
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
      sum += g.successors(i);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The program's size first (20 vertices in 25 slots), then a series.
void sizes(benchmark::internal::Benchmark* b) {
  b->Args({20, 25});
  for (const int n : {16, 64, 256, 1024, 2048}) {
    b->Args({n, n});
  }
}

BENCHMARK(BM_graph_add_vertex<korvant_graph>)->Apply(sizes);
BENCHMARK(BM_graph_add_edge<korvant_graph>)->Apply(sizes);
BENCHMARK(BM_graph_weight_of<korvant_graph>)->Apply(sizes);
BENCHMARK(BM_graph_get_adjacent_vertices<korvant_graph>)->Apply(sizes);
#if KORVANT_BENCH_PEERS
BENCHMARK(BM_graph_add_vertex<boost_graph>)->Apply(sizes);
BENCHMARK(BM_graph_add_edge<boost_graph>)->Apply(sizes);
BENCHMARK(BM_graph_weight_of<boost_graph>)->Apply(sizes);
BENCHMARK(BM_graph_get_adjacent_vertices<boost_graph>)->Apply(sizes);
#endif

} // namespace
