// EXPECT: deleted
// A container is never copied: it holds storage of its own.
#include <korvant/graph.hpp>

int same(const int& v) { return v; }
using numbers = korvant::graph<int, int, int, same>;

void copy(const numbers::graph_type& g) { numbers::graph_type other = g; }
