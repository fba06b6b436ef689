// The figures that the documentation gives and a function can compute, so
// that they cannot drift from the code: each is computed here and looked
// for in its page, whose line breaks are read as blanks.
#include <korvant/graph.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath> // std::lround
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A page of the project's, its runs of blanks and line ends made one blank.
std::string page(const std::string& name) {
  std::ifstream in{std::filesystem::path{KORVANT_SOURCE_DIR} / name, std::ios::binary};
  const std::string text{std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
  std::string flat;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\r';
    if (!blank || (!flat.empty() && flat.back() != ' ')) {
      flat += blank ? ' ' : c;
    }
  }
  return flat;
}

// Bytes in megabytes as the pages write them: one decimal below 10 MB.
std::string megabytes(std::size_t bytes) {
  const double mb = static_cast<double>(bytes) / 1e6;
  const long tenths = std::lround(mb * 10);
  return mb < 10 ? std::to_string(tenths / 10) + '.' + std::to_string(tenths % 10) + " MB"
                 : std::to_string(std::lround(mb)) + " MB";
}

// A number with thousands separated by commas, as the pages write them.
std::string with_commas(std::size_t number) {
  const std::string digits = std::to_string(number);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) {
      out += ',';
    }
    out += digits[i];
  }
  return out;
}

constexpr int same(int v) { return v; }
struct junction {
  int id;
};
int id_of(const junction& j) { return j.id; }

TEST(DocsFigures, GraphStorage) {
  const std::string graph = page("docs/graph.md");
  using stations = korvant::graph<int, int, double, same, korvant::instance{"DOCS.STATIONS"}>;
  const std::string matrix = "2,048 stations with `double` weights take " +
                             megabytes(stations::graph_type::storage_bytes(2048)) + " as a matrix";
  EXPECT_NE(graph.find(matrix), std::string::npos) << matrix;
  using roads =
      korvant::graph<junction, int, int, id_of, korvant::instance{"DOCS.ROADS"}, korvant::indexed_lookup<>>;
  const std::string lists = "400,000 road links and `int` weights takes " +
                            megabytes(roads::sparse_graph_type::storage_bytes(100'000, 400'000)) +
                            " in lists";
  EXPECT_NE(graph.find(lists), std::string::npos) << lists;
  if constexpr (sizeof(void*) == 8) {
    using numbers = korvant::graph<int, int, int, same, korvant::instance{"DOCS.NUMBERS"}>;
    const std::string inline_size =
        "and the linear lookup, " + with_commas(sizeof(numbers::inline_graph_type<25>)) + " bytes on x86-64";
    EXPECT_NE(graph.find(inline_size), std::string::npos) << inline_size;
  }
}

// The program's output: its lines and bytes, and the bytes with Windows's line ends.
TEST(DocsFigures, ProgramOutput) {
  std::ifstream in{std::filesystem::path{KORVANT_SOURCE_DIR} / "tests/data/korvant.out", std::ios::binary};
  const std::string output{std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
  const auto lines = static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n'));
  const std::string readme = page("README.md");
  const std::string figures =
      "the same " + std::to_string(lines) + " lines (" + with_commas(output.size()) + " bytes)";
  EXPECT_NE(readme.find(figures), std::string::npos) << figures;
  const std::string crlf = "CR LF (" + with_commas(output.size() + lines) + " bytes)";
  EXPECT_NE(readme.find(crlf), std::string::npos) << crlf;
}

} // namespace
