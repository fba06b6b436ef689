// EXPECT: image_table
// The images must be a table of texts, one per value.
#include <array>
#include <korvant/enumeration_io.hpp>

enum class colour { red };
constexpr std::array<int, 1> images{1};
korvant::enumeration_io<colour, images> colour_io;
