// A unit as firmware builds one, without optimisation: every korvant
// container and search, and their raises, so that the object file holds
// every place a raise names. tests/image_strings_check.sh reads its strings.
#define KORVANT_NO_MEMORY_RESOURCE 1
#include <korvant/algorithms.hpp>
#include <korvant/graph.hpp>
#include <korvant/queue.hpp>
#include <korvant/spsc_queue.hpp>

namespace {

constexpr int same(int v) { return v; }
using network = korvant::graph<int, int, int, same, korvant::instance{"IMAGE.NETWORK"}>;
using sparse =
    korvant::graph<int, int, int, same, korvant::instance{"IMAGE.SPARSE"}, korvant::dense_lookup<0>>;
using searches = korvant::search<network, korvant::instance{"IMAGE.SEARCH"}>;
using jobs = korvant::queue<int, korvant::instance{"IMAGE.JOBS"}>;
using samples = korvant::spsc_queue<int, korvant::instance{"IMAGE.SAMPLES"}>;

network::inline_graph_type<4> g;
sparse::inline_sparse_graph_type<4, 8> lists;
searches::inline_workspace_type<4> work;
network::key_queue::inline_queue_type<4> keys;
jobs::inline_queue_type<2> pending;
samples::inline_queue_type<2> handed;

} // namespace

int image_work(int first) {
  int sum = 0;
  g.add_vertex(first);
  g.add_edge(first, first, 2);
  sum += g.weight_of({first, first});
  lists.add_vertex(0);
  lists.add_edge(0, 0, 1);
  searches::breadth_first(g, first, work, keys);
  searches::shortest_paths(g, first, work);
  sum += searches::distance_to(g, work, first).value_or(0);
  (void)searches::shortest_path(g, first, first, work);
  pending.enqueue(first);
  pending.dequeue(sum);
  handed.enqueue(first);
  handed.dequeue(sum);
  return sum;
}
