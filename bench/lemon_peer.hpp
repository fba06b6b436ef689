// LEMON's digraphs for the sparse graph benchmark, behind a class of our own:
// LEMON's maps call std::allocator members that C++20 removed, so they are
// built in a translation unit of their own, compiled as C++17.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace peer {

struct edge {
  int from;
  int to;
  int weight;
};

class lemon_graph {
public:
  // StaticDigraph built at once from the edges (sorted by source), or
  // ListDigraph built one node and one arc at a time.
  enum class kind { static_digraph, list_digraph };
  lemon_graph(kind k, int vertices, const edge* edges, std::size_t count);
  lemon_graph(const lemon_graph&) = delete;
  lemon_graph& operator=(const lemon_graph&) = delete;
  lemon_graph(lemon_graph&&) noexcept;
  lemon_graph& operator=(lemon_graph&&) = delete;
  ~lemon_graph();

  // From vertex 0: the sum of the reached vertices' numbers, and the
  // distance to last (-1 when unreached). The first call makes the maps and
  // heaps that later ones reuse.
  long long bfs();
  long long dijkstra(int last);
  // Every arc out of every node, as an adjacency list is read: the sum of
  // the targets' numbers and the weights.
  long long walk() const;
  // Dijkstra's method from each pair's first vertex, stopped at its second.
  long long queries(const std::vector<std::pair<int, int>>& pairs);
  // How many connected components (the arcs taken as two-way) and strong
  // components, and the weight of a minimum spanning forest (Kruskal's).
  long long connected();
  long long strong();
  long long forest();

private:
  template <typename Run>
  long long with_searches(Run run);
  struct impl;
  std::unique_ptr<impl> impl_;
};

} // namespace peer
