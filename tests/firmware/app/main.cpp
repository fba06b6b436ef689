// A firmware's route table, built at start-up in a graph held inside a
// constinit object, and asked for a route; main's return is the run's exit
// status on the board.
#include <korvant/algorithms.hpp>
#include <korvant/graph.hpp>

#include <optional>

#include "board.hpp"

namespace {

constexpr int same(int node) { return node; }
using links = korvant::graph<int, int, int, same, korvant::instance{"APP.LINKS"}>;
using routes = korvant::search<links, korvant::instance{"APP.ROUTES"}>;

constinit links::inline_graph_type<8> table;
constinit routes::inline_workspace_type<8> work;

} // namespace

int main() {
  for (int node = 0; node < 8; ++node) {
    table.add_vertex(node);
  }
  for (int node = 0; node + 1 < 8; ++node) {
    table.add_edge(node, node + 1, 3);
  }
  table.add_edge(0, 7, 30);
  const std::optional<int> cost = routes::shortest_path(table, 0, 7, work);
  board::write(cost == 21 ? "route found\n" : "FAILED: no route\n");
  return cost == 21 ? 0 : 1;
}
