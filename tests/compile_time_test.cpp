// The forms with storage inside the object work in constant evaluation: a
// queue filled and drained across its wrap, and graphs of both lookups built
// and searched, all checked by static_assert. Nothing here runs: building
// this file is the test.
#define KORVANT_NO_MEMORY_RESOURCE 1 // and none of it needs a memory resource
#include <korvant/algorithms.hpp>
#include <korvant/components.hpp>
#include <korvant/graph.hpp>
#include <korvant/queue.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

// libstdc++'s guard: the whole include chain above stayed clear of it.
#if defined(_GLIBCXX_MEMORY_RESOURCE)
#error "<memory_resource> was included"
#endif

namespace {

using jobs = korvant::queue<int, korvant::instance{"CT.JOBS"}>;

// Fills a queue of 4, then keeps it half full across two turns of the ring;
// the try_ forms say where the raising ones would raise. The digits are the
// items in the order they came out.
constexpr std::int64_t queue_run() {
  jobs::inline_queue_type<4> q;
  std::int64_t out = 0;
  int item = 0;
  if (q.try_dequeue(item) || !q.empty() || q.full()) {
    return -1;
  }
  for (int i = 1; i <= 4; ++i) {
    q.enqueue(i);
  }
  if (!q.full() || q.try_enqueue(9)) {
    return -2;
  }
  for (int i = 5; i <= 9; ++i) {
    q.dequeue(item);
    out = out * 10 + item;
    q.enqueue(i);
  }
  while (q.try_dequeue(item)) {
    out = out * 10 + item;
  }
  q.clear();
  return q.empty() && q.max_size() == 4 ? out : -3;
}
static_assert(queue_run() == 123456789);

// An element with a default value of its own is kept in a slot of its own
// size, with no flag beside it, in constant evaluation too: each slot's value
// begins when it is written.
struct reading {
  std::int32_t channel = -1;
  std::int32_t value = 0;
};
using readings = korvant::queue<reading, korvant::instance{"CT.READINGS"}>;
static_assert(sizeof(readings::inline_queue_type<8>) <= 8 * sizeof(reading) + 2 * sizeof(std::size_t));
constexpr std::int32_t readings_run() {
  readings::inline_queue_type<2> q;
  reading out{};
  std::int32_t sum = 0;
  for (std::int32_t i = 1; i <= 5; ++i) {
    q.enqueue({i, 10 * i});
    q.dequeue(out);
    sum += out.channel + out.value;
  }
  return sum;
}
static_assert(readings_run() == 165);

// A town map by keys 10, 20, ...: 10 -> 20 -> 40 costs 3, 10 -> 30 -> 40
// costs 2; 50 is reached from nowhere.
constexpr int key_of(const int& town) { return town; }
struct mix {
  constexpr std::size_t operator()(int key) const noexcept { return static_cast<std::size_t>(key) * 7U; }
};
using linear_map = korvant::graph<int, int, int, key_of, korvant::instance{"CT.MAP"}>;
using indexed_map =
    korvant::graph<int, int, int, key_of, korvant::instance{"CT.INDEXED"}, korvant::indexed_lookup<mix>>;

template <typename Graph>
constexpr void build(Graph& g) {
  for (int town = 10; town <= 50; town += 10) {
    g.add_vertex(town);
  }
  g.add_edge({10, 20}, 1);
  g.add_edge({20, 40}, 2);
  g.add_edge({10, 30}, 1);
  g.add_edge({30, 40}, 1);
  g.add_edge({10, 20}, 1); // again: the weight replaced, nothing added
}

// Breadth-first order, then the distance to 40 and the route to it, then a
// topological order, each as digits of the towns' tens.
template <typename Map, typename Graph = typename Map::template inline_graph_type<6>>
constexpr std::int64_t map_run() {
  using searches = korvant::search<Map>;
  Graph g;
  build(g);
  typename searches::template inline_workspace_type<6> work;
  typename Map::key_queue::template inline_queue_type<6> keys;
  std::int64_t out = 0;
  int key = 0;
  searches::breadth_first(g, 10, work, keys);
  while (keys.try_dequeue(key)) {
    out = out * 10 + key / 10;
  }
  if (g.marked(50) || !g.marked(40) || g.contains(60) ||
      g.try_add_vertex(60).status != korvant::add_vertex_status::added) {
    return -1;
  }
  searches::shortest_paths(g, 10, work);
  out = out * 10 + *searches::distance_to(g, work, 40);
  if (searches::distance_to(g, work, 50) != std::nullopt || !searches::route_to(g, work, 40, keys)) {
    return -2;
  }
  while (keys.try_dequeue(key)) {
    out = out * 10 + key / 10;
  }
  searches::topological_order(g, work, keys);
  while (keys.try_dequeue(key)) {
    out = out * 10 + key / 10;
  }
  return out;
}
// bfs 1 2 3 4; distance 2; route 1 3 4; order 6 5 1 3 2 4 (finish order reversed)
static_assert(map_run<linear_map>() == 1234'2'134'651324);
static_assert(map_run<indexed_map>() == 1234'2'134'651324);
// The same with the edges in lists: room for the four edges and no more.
static_assert(map_run<linear_map, linear_map::inline_sparse_graph_type<6, 4>>() == 1234'2'134'651324);
static_assert(map_run<indexed_map, indexed_map::inline_sparse_graph_type<6, 4>>() == 1234'2'134'651324);

// The components of the same map with 50 -> 10 added: one connected
// component; five strong ones, since no arc leads back, the sink 40
// completed first; then each town's strong component, and the spanning
// forest's weight and edges (1 + 1 + 1 + 5: 20 -> 40 is the heavier way).
template <typename Map, typename Graph = typename Map::template inline_graph_type<6>>
constexpr std::int64_t components_run() {
  using searches = korvant::search<Map>;
  Graph g;
  build(g);
  g.add_edge({50, 10}, 5);
  typename searches::template inline_workspace_type<6> work;
  auto out = static_cast<std::int64_t>(korvant::connected_components(g, work));
  out = out * 10 + static_cast<std::int64_t>(korvant::strong_components(g, work));
  for (int town = 10; town <= 50; town += 10) {
    out = out * 10 + static_cast<std::int64_t>(*korvant::component_of(g, work, town));
  }
  int edges = 0;
  out = out * 100 + korvant::spanning_forest(g, work, [&](const auto&) { ++edges; });
  return out * 10 + edges;
}
// 1 connected, 5 strong: 40 first (0), then 20 (1), 30 (2), 10 (3), 50 (4); 8 in 4 edges
static_assert(components_run<linear_map>() == 15'31204'08'4);
static_assert(components_run<indexed_map, indexed_map::inline_sparse_graph_type<6, 5>>() == 15'31204'08'4);

// The forms with storage inside copy: a constexpr function returns one by
// value, and a copy changes apart from its original (both storages, and the
// workspace beside them).
template <typename Map, typename Graph>
constexpr Graph built() {
  Graph g;
  build(g);
  return g;
}
template <typename Map, typename Graph>
constexpr std::int64_t copies_run() {
  using searches = korvant::search<Map>;
  const Graph original = built<Map, Graph>();
  Graph copy = original;
  copy.add_edge({40, 50}, 9);
  copy.remove_edge({10, 20});
  typename searches::template inline_workspace_type<6> work;
  searches::shortest_paths(original, 10, work);
  auto kept = work; // the paths go with the copy
  searches::shortest_paths(copy, 10, work);
  return ((original.num_edges() * 10 + copy.num_edges()) * 10 + *searches::distance_to(original, kept, 40)) *
             100 +
         *searches::distance_to(copy, work, 50);
}
static_assert(copies_run<linear_map, linear_map::inline_graph_type<6>>() == 44'2'11);
static_assert(copies_run<indexed_map, indexed_map::inline_sparse_graph_type<6, 5>>() == 44'2'11);

// Removing a vertex in a constant expression: 30 goes with its two edges,
// 40 and 50 move down a slot, and the way to 40 is the one through 20.
template <typename Map, typename Graph>
constexpr std::int64_t removal_run() {
  using searches = korvant::search<Map>;
  Graph g = built<Map, Graph>();
  g.remove_vertex(30);
  typename searches::template inline_workspace_type<6> work;
  searches::shortest_paths(g, 10, work);
  return (g.size() * 10 + g.num_edges()) * 10 + *searches::distance_to(g, work, 40);
}
static_assert(removal_run<linear_map, linear_map::inline_graph_type<6>>() == 42'3);
static_assert(removal_run<indexed_map, indexed_map::inline_sparse_graph_type<6, 5>>() == 42'3);

// The counts and walks, and a search of a const graph, which leaves no mark:
// the vertices' tens, each vertex's edges as its targets' tens and weights,
// then the counts.
template <typename Map, typename Graph = typename Map::template inline_graph_type<6>>
constexpr std::int64_t walk_run() {
  Graph g;
  build(g);
  std::int64_t out = 0;
  for (const auto& [key, town] : g.vertices()) {
    out = out * 10 + key / 10 + (town - key);
  }
  for (const auto& [to, weight] : g.out_edges(10)) {
    out = out * 100 + to / 10 * 10 + weight;
  }
  int every = 0;
  for (const auto& [from, to, weight] : g.edges()) {
    every = every * 10 + (from + to) / 10 + weight;
  }
  if (every != 4588) { // 10>20 w1, 10>30 w1, 20>40 w2, 30>40 w1: (from + to) / 10 + weight
    return -2;
  }
  typename korvant::search<Map>::template inline_workspace_type<6> work;
  const Graph& shared = g;
  korvant::search<Map>::breadth_first(shared, 10, work, [](int) {});
  if (g.marked(10)) {
    return -1;
  }
  typename Map::key_queue::template inline_queue_type<3> queue;
  queue.enqueue(7);
  queue.enqueue(8);
  std::int64_t held = 0;
  for (const int item : queue) {
    held = held * 10 + item;
  }
  return ((out * 10 + g.size()) * 10 + g.num_edges()) * 100 + held + queue.length() * 1000;
}
// towns 1 2 3 4 5; from 10: 21 (to 20, weight 1), 31; 5 towns, 4 edges; queue 78, length 2
static_assert(walk_run<linear_map>() == ((12345'21'31LL * 10 + 5) * 10 + 4) * 100 + 78 + 2000);
static_assert(walk_run<indexed_map, indexed_map::inline_sparse_graph_type<6, 4>>() ==
              ((12345'21'31LL * 10 + 5) * 10 + 4) * 100 + 78 + 2000);

// A key function is called as std::invoke calls it: a function, a function
// object, a pointer to a data member or to a member function, and the same
// members through vertices that are pointers. Each graph finds 7 by its key
// and hands back the vertex that holds it.
struct depot {
  int id;
  [[nodiscard]] constexpr int number() const { return id; }
};
constexpr int depot_id(const depot& d) { return d.id; }
struct depot_id_of {
  constexpr int operator()(const depot& d) const { return d.id; }
};
constexpr depot north{3};
constexpr depot south{7};
constexpr const depot& held_depot(const depot& d) { return d; }
constexpr const depot& held_depot(const depot* d) { return *d; }
template <auto KeyOf, typename Vertex>
constexpr int key_function_run(Vertex first, Vertex second) {
  using depots = korvant::graph<Vertex, int, int, KeyOf, korvant::instance{"CT.DEPOTS"}>;
  typename depots::template inline_graph_type<2> g;
  g.add_vertex(first);
  g.add_vertex(second);
  Vertex found = first;
  g.retrieve(7, found);
  return g.contains(3) && !g.contains(5) ? depot_id(held_depot(found)) : -1;
}
static_assert(key_function_run<depot_id>(north, south) == 7);
static_assert(key_function_run<depot_id_of{}>(north, south) == 7);
static_assert(key_function_run<&depot::id>(north, south) == 7);
static_assert(key_function_run<&depot::number>(north, south) == 7);
static_assert(key_function_run<&depot::id>(&north, &south) == 7);
static_assert(key_function_run<&depot::number>(&north, &south) == 7);

} // namespace
