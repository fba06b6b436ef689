// An enumeration held in a bool has two values; a third image names none.
// EXPECT: enumeration_of_size
#include <array>
#include <korvant/enumeration_io.hpp>
#include <string_view>
enum class flag : bool { off, on };
inline constexpr std::array<std::string_view, 3> flag_images{"OFF", "ON", "UNKNOWN"};
korvant::enumeration_io<flag, flag_images> flag_io;
