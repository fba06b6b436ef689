// The graph on a microcontroller: made from a static buffer, every operation
// called, errors handed to a handler of the program's.
#include <korvant/graph.hpp>

#include <cstddef>
#include <memory_resource>

namespace {

// Builds a graph and a key queue in one static buffer, joins two vertices by a single edge and
// adds the results of the calls into the returned int, so they stay in use.
constexpr int same(int v) { return v; }
using network = korvant::graph<int, int, int, same, korvant::instance{"MCU.NETWORK"}>;
constexpr int capacity = 25;
// Sized for both objects together, since the arena serves the graph first and the queue from what
// remains.
alignas(std::max_align_t) std::byte storage[network::graph_type::storage_bytes(capacity) +
                                            network::key_queue::queue_type::storage_bytes(capacity)];

} // namespace

extern "C" [[noreturn]] void mcu_halt(const korvant::error& failure);

int mcu_work(int first) {
  const int second = first + 1;
  korvant::set_error_handler(mcu_halt);
  // The null upstream makes running out of storage an error instead of a heap allocation.
  std::pmr::monotonic_buffer_resource arena{storage, sizeof storage, std::pmr::null_memory_resource()};
  network::graph_type g{capacity, &arena};
  network::key_queue::queue_type next{capacity, &arena};
  g.clear();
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
  // With first = 1 the sum is 2 + 7 + 2 + 1 + 1 = 13; the reverse edge is absent and adds nothing.
  return sum;
}
