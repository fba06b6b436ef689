// EXPECT: capital letter followed by capitals
// Images are kept in capitals; a lower-case form is only ever written.
#include <array>
#include <korvant/enumeration_io.hpp>
#include <string_view>

enum class colour { red };
constexpr std::array<std::string_view, 1> images{"red"};
korvant::enumeration_io<colour, images> colour_io;
