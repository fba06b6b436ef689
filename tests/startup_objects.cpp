// Containers with storage inside the object, defined at namespace scope as
// firmware defines them: each must be constant-initialised, lie in zeroed
// memory (.bss) and need no constructor or destructor registration at
// start-up. tests/startup_check.sh reads this file's object.
#define KORVANT_NO_MEMORY_RESOURCE 1
#include <korvant/algorithms.hpp>
#include <korvant/graph.hpp>
#include <korvant/queue.hpp>
#include <korvant/ranged.hpp>

#include <cstddef>
#include <cstdint>

namespace startup {

using jobs = korvant::queue<int, korvant::instance{"START.JOBS"}>;
constexpr int key_of(const int& v) { return v; }
struct hash {
  std::size_t operator()(int key) const noexcept { return static_cast<std::size_t>(key); }
};
using linear_map = korvant::graph<int, int, int, key_of, korvant::instance{"START.MAP"}>;
using indexed_map =
    korvant::graph<int, int, int, key_of, korvant::instance{"START.INDEXED"}, korvant::indexed_lookup<hash>>;
using searches = korvant::search<linear_map>;
// Checked weights have a default value of their own: their cells are made by
// a constructor, which must still be a constant one.
using metres = korvant::ranged<std::int32_t, 0, 1'000'000>;
using checked_map = korvant::graph<int, int, metres, key_of, korvant::instance{"START.CHECKED"}>;

constinit jobs::inline_queue_type<25> pending;
constinit linear_map::inline_graph_type<25> linear_graph;
constinit indexed_map::inline_graph_type<25> indexed_graph;
constinit indexed_map::inline_sparse_graph_type<25, 100> sparse_graph;
constinit searches::inline_workspace_type<25> work;
constinit checked_map::inline_graph_type<25> checked_graph;

// Used, so that nothing is dropped as unreferenced.
void touch() {
  pending.enqueue(1);
  linear_graph.add_vertex(1);
  indexed_graph.add_vertex(1);
  sparse_graph.add_vertex(1);
  checked_graph.add_vertex(1);
  searches::breadth_first(linear_graph, 1, work, [](int) {});
}

} // namespace startup
