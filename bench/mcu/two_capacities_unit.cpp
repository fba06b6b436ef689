// What a second capacity costs: the queue, the graph and the search
// workspace twice, the same calls on each pair. Built with KORVANT_MCU_SECOND
// (a capacity), the second of each pair has that capacity; without it both
// have the first's, so the difference between the two images is what the
// second capacity alone adds. The calls are written out twice by a macro,
// not by a template of the unit's, so that the unit's own code is the same
// in both images and only the library's can differ.
#define KORVANT_NO_MEMORY_RESOURCE 1
#include <korvant/algorithms.hpp>
#include <korvant/graph.hpp>
#include <korvant/queue.hpp>

namespace {

constexpr int same(int v) { return v; }
using network = korvant::graph<int, int, int, same, korvant::instance{"MCU.NETWORK"}>;
using searches = korvant::search<network, korvant::instance{"MCU.SEARCH"}>;
using jobs = korvant::queue<int, korvant::instance{"MCU.JOBS"}>;
constexpr std::size_t first_capacity = 25;
#if defined(KORVANT_MCU_SECOND)
constexpr std::size_t second_capacity = KORVANT_MCU_SECOND;
#else
constexpr std::size_t second_capacity = first_capacity;
#endif
constinit jobs::inline_queue_type<first_capacity> q1;
constinit jobs::inline_queue_type<second_capacity> q2;
constinit network::inline_graph_type<first_capacity> g1;
constinit network::inline_graph_type<second_capacity> g2;
constinit network::key_queue::inline_queue_type<first_capacity> next1;
constinit network::key_queue::inline_queue_type<second_capacity> next2;
constinit searches::inline_workspace_type<first_capacity> work1;
constinit searches::inline_workspace_type<second_capacity> work2;

} // namespace

// NOLINTBEGIN(cppcoreguidelines-macro-usage)
#define KORVANT_MCU_CALLS(q, g, next, work)                                                                  \
  do {                                                                                                       \
    q.enqueue(first);                                                                                        \
    if (q.try_enqueue(first + 1)) {                                                                          \
      ++sum;                                                                                                 \
    }                                                                                                        \
    int item = 0;                                                                                            \
    q.dequeue(item);                                                                                         \
    sum += item + (q.full() ? 1 : 0);                                                                        \
    g.add_vertex(first);                                                                                     \
    g.add_vertex(first + 1);                                                                                 \
    g.add_edge(first, first + 1, 7);                                                                         \
    sum += g.weight_of({first, first + 1}) + (g.contains(first + 2) ? 1 : 0);                                \
    g.get_adjacent_vertices(first, next);                                                                    \
    searches::breadth_first(g, first, work, next);                                                           \
    searches::shortest_paths(g, first, work);                                                                \
    if (const auto far = searches::distance_to(g, work, first + 1)) {                                        \
      sum += *far;                                                                                           \
    }                                                                                                        \
  } while (false)
// NOLINTEND(cppcoreguidelines-macro-usage)

extern "C" [[noreturn]] void mcu_halt(const korvant::error& failure);

int mcu_work(int first) {
  korvant::set_error_handler(mcu_halt);
  int sum = 0;
  KORVANT_MCU_CALLS(q1, g1, next1, work1);
  KORVANT_MCU_CALLS(q2, g2, next2, work2);
  return sum;
}
