// The graph with its storage inside, as firmware keeps one: constinit objects
// at namespace scope, every operation called, errors handed to a handler of
// the program's. KORVANT_MCU_INDEXED takes the indexed lookup; KORVANT_MCU_BFS
// and KORVANT_MCU_PATHS add a breadth-first search or shortest paths,
// KORVANT_MCU_CONNECTED, KORVANT_MCU_STRONG and KORVANT_MCU_FOREST the
// connected or strong components or a spanning forest, each with its
// workspace inside too.
#define KORVANT_NO_MEMORY_RESOURCE 1
#include <korvant/graph.hpp>
#if defined(KORVANT_MCU_CONNECTED) || defined(KORVANT_MCU_STRONG) || defined(KORVANT_MCU_FOREST)
#define KORVANT_MCU_PARTS 1
#include <korvant/components.hpp>
#endif
#if defined(KORVANT_MCU_BFS) || defined(KORVANT_MCU_PATHS) || defined(KORVANT_MCU_PARTS)
#include <korvant/algorithms.hpp>
#endif

#include <functional> // std::hash

namespace {

constexpr int same(int v) { return v; }
#if defined(KORVANT_MCU_INDEXED)
using network =
    korvant::graph<int, int, int, same, korvant::instance{"MCU.NETWORK"}, korvant::indexed_lookup<>>;
#else
using network = korvant::graph<int, int, int, same, korvant::instance{"MCU.NETWORK"}>;
#endif
constexpr int capacity = 25;
constinit network::inline_graph_type<capacity> g;
constinit network::key_queue::inline_queue_type<capacity> next;
#if defined(KORVANT_MCU_BFS) || defined(KORVANT_MCU_PATHS) || defined(KORVANT_MCU_PARTS)
using searches = korvant::search<network, korvant::instance{"MCU.SEARCH"}>;
constinit searches::inline_workspace_type<capacity> work;
#endif

} // namespace

extern "C" [[noreturn]] void mcu_halt(const korvant::error& failure);

int mcu_work(int first) {
  const int second = first + 1;
  korvant::set_error_handler(mcu_halt);
  // The graph's state on entry is whatever earlier calls left: nothing folds.
  g.add_vertex(first);
  g.add_vertex(second);
  g.add_edge({first, second}, 7);
  int vertex = 0;
  g.retrieve(second, vertex);
  int sum = vertex + g.weight_of({first, second});
  g.get_adjacent_vertices(first, next);
  while (!next.empty()) {
    int key = 0;
    next.dequeue(key);
    sum += key;
  }
  g.clear_all_marks();
  g.mark_vertex(first);
  sum += g.marked(first) ? 1 : 0;
  sum += g.contains(second) ? 1 : 0;
  sum += g.edge_defined({second, first}) ? 1 : 0;
  if (const auto weight = g.try_weight_of({second, first})) {
    sum += *weight;
  }
#if defined(KORVANT_MCU_BFS)
  searches::breadth_first(g, first, work, next);
  sum += next.full() ? 1 : 0;
#endif
#if defined(KORVANT_MCU_PATHS)
  searches::shortest_paths(g, first, work);
  if (const auto far = searches::distance_to(g, work, second)) {
    sum += *far;
  }
#endif
#if defined(KORVANT_MCU_CONNECTED)
  sum += static_cast<int>(korvant::connected_components(g, work));
  sum += static_cast<int>(korvant::component_of(g, work, second).value_or(0));
#endif
#if defined(KORVANT_MCU_STRONG)
  sum += static_cast<int>(korvant::strong_components(g, work));
  sum += static_cast<int>(korvant::component_of(g, work, second).value_or(0));
#endif
#if defined(KORVANT_MCU_FOREST)
  sum += korvant::spanning_forest(g, work, [&](const network::arc_type& e) { sum += e.to; });
#endif
  if (sum > 100) {
    g.clear();
  }
  return sum;
}
