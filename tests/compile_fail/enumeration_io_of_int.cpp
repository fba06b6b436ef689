// EXPECT: enumeration
// Only an enumeration has a text form of names.
#include <array>
#include <korvant/enumeration_io.hpp>
#include <string_view>

constexpr std::array<std::string_view, 1> images{"ONE"};
korvant::enumeration_io<int, images> int_io;
