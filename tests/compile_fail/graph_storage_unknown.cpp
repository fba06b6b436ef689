// A graph keeps its edges in a matrix or in lists: any other storage is
// refused by name.
// EXPECT: a graph's storage is matrix_storage or sparse_storage<MaxEdges>
#include <korvant/graph.hpp>
struct hash_map_storage {};
int same(const int& v) { return v; }
using roads = korvant::graph<int, int, int, same>;
roads::basic_graph_type<8, hash_map_storage> g;
