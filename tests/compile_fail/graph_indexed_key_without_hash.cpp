// The indexed lookup needs a hash of the key: a key with no std::hash and no
// hash given cannot use it.
// EXPECT: indexed_lookup needs a hash of the key
#include <korvant/graph.hpp>
struct point {
  int x;
  int y;
  bool operator==(const point&) const = default;
};
point same(const point& p) { return p; }
using grid =
    korvant::graph<point, point, int, same, korvant::instance{"APP.GRID"}, korvant::indexed_lookup<>>;
grid::graph_type g{4};
