// EXPECT: key_function
// The key function must take a stored vertex and give a key.
#include <korvant/graph.hpp>
#include <string>

int length(const std::string& s) { return static_cast<int>(s.size()); }

korvant::graph<int, int, int, length>::graph_type numbers{4};
