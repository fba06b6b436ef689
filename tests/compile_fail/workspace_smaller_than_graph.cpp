// EXPECT: Capacity = 25;[^]]*Capacity = 4].*needs room for every|25UL <= 4UL. .an inline workspace needs
// A workspace and a graph with their capacities fixed, the workspace the
// smaller: a search could only fail, so it does not compile, and the error
// names both capacities.
#include <korvant/algorithms.hpp>
#include <korvant/graph.hpp>

constexpr int same(const int& key) { return key; }
using towns = korvant::graph<int, int, int, same>;
using searches = korvant::search<towns>;

int main() {
  towns::inline_graph_type<25> map;
  searches::inline_workspace_type<4> work;
  map.add_vertex(1);
  searches::breadth_first(map, 1, work, [](int) {});
}
