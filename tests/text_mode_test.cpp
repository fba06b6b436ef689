// Text files are written and read in the platform's text mode: a line end is
// one line feed on POSIX systems and CR LF on Windows, and reads back as one
// line feed either way.
#include <korvant/text_io.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

#if defined(_WIN32)
constexpr const char* line_end = "\r\n";
#else
constexpr const char* line_end = "\n";
#endif

TEST(TextMode, LineEndsAreThePlatforms) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "korvant-text-mode.txt";
  korvant::file_type out;
  out.open(korvant::file_mode::out_file, path.string().c_str());
  korvant::put(out, "one");
  korvant::new_line(out, 2);
  korvant::put(out, 42, 4);
  korvant::new_line(out);
  EXPECT_EQ(out.line(), 4);
  out.close();

  std::string bytes;
  {
    std::ifstream raw{path, std::ios::binary};
    bytes.assign(std::istreambuf_iterator<char>{raw}, std::istreambuf_iterator<char>{});
  }
  EXPECT_EQ(bytes, std::string{"one"} + line_end + line_end + "  42" + line_end);

  korvant::file_type in;
  in.open(korvant::file_mode::in_file, path.string().c_str());
  std::string read;
  for (int c = in.get_char(); c >= 0; c = in.get_char()) {
    read += static_cast<char>(c);
  }
  in.close();
  EXPECT_EQ(read, "one\n\n  42\n");
  std::filesystem::remove(path);
}

} // namespace
