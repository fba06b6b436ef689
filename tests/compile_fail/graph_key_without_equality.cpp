// EXPECT: equality_comparable
// Vertices are found by comparing keys, so keys need ==.
#include <korvant/graph.hpp>

struct point {
  int x, y;
};
point where(const point& p) { return p; }

korvant::graph<point, point, int, where>::graph_type points{4};
