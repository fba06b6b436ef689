// Reading graphs in the DIMACS shortest-path format: what a well-formed file
// gives, loaded whole or a room's worth at a time, and each malformed file
// refused with the number of its line.
#include <korvant/algorithms.hpp>
#include <korvant/dimacs.hpp>
#include <korvant/graph.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_files.hpp"

namespace {

std::int64_t same(const std::int64_t& n) { return n; }
using numbered = korvant::graph<std::int64_t, std::int64_t, std::int16_t, same,
                                korvant::instance{"TEST.DIMACS"}, korvant::dense_lookup<1>>;

// Reads text into a new graph with room for arcs a load; the graph's edges
// as "1>2=7 ...".
std::string read(const std::string& text, std::size_t room = 16) {
  const temp_file file;
  file.write(text);
  numbered::sparse_graph_type g{8, 16};
  std::vector<numbered::arc_type> arcs(room);
  korvant::file_type in;
  in.open(korvant::file_mode::in_file, file.path());
  korvant::read_dimacs(
      in, g, [](std::int64_t n) { return n; }, arcs);
  std::string edges = std::to_string(g.size()) + ':';
  for (const auto& [from, to, weight] : g.edges()) {
    edges += ' ' + std::to_string(from) + '>' + std::to_string(to) + '=' + std::to_string(weight);
  }
  return edges;
}

TEST(Dimacs, ReadsVerticesAndArcsInAnyOrder) {
  const std::string file = "c a small map\n"
                           "\n"
                           "p sp 4 5\n"
                           "a 3 1 -2\n"
                           "c arcs need not come in order\n"
                           "a 1 2 7\n"
                           "a\t1 3  9 \r\n"
                           "a 2 4 1\n"
                           "a 4 4 0";
  const std::string edges = "4: 1>2=7 1>3=9 2>4=1 3>1=-2 4>4=0";
  EXPECT_EQ(read(file), edges);
  EXPECT_EQ(read(file, 1), edges) << "an arc a load";
  EXPECT_EQ(read(file, 2), edges) << "two arcs a load";
  EXPECT_EQ(read("p sp 3 0\n"), "3:");
}

TEST(Dimacs, MalformedLinesNameTheirLine) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"a 1 2 3\n", "line 1: an arc before the problem line"},
      {"c only\n", "line 1: no problem line"},
      {"p sp 2 1\np sp 2 1\n", "line 2: a second problem line"},
      {"p max 2 1\n", "line 1: a problem other than sp"},
      {"p sp 2\n", "line 1: the arc count missing"},
      {"p sp two 1\n", "line 1: the vertex count not a number"},
      {"p sp 2 1 0\n", "line 1: more than the line's fields"},
      {"p sp 2 1\nx 1 2 3\n", "line 2: a line that is no comment, problem or arc"},
      {"p sp 2 1\na 1 3 5\n", "line 2: the arc's target out of range"},
      {"p sp 2 1\na 0 1 5\n", "line 2: the arc's source out of range"},
      {"p sp 2 1\na 1 2\n", "line 2: the arc's weight missing"},
      {"p sp 2 1\na 1 2 40000\n", "line 2: the arc's weight out of range"},
      {"p sp 2 1\na 1 2 99999999999999999999\n", "line 2: the arc's weight out of range"},
      {"p sp 2 1\na 1 2 5 6\n", "line 2: more than the line's fields"},
      {"p sp 2 1\na 1 2 5\na 2 1 5\n", "line 3: more arcs than the problem line announced"},
      {"p sp 2 2\nc\na 1 2 5\n", "line 3: fewer arcs than the problem line announced"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      (void)read(c.text);
      ADD_FAILURE() << "read";
    } catch (const korvant::data_error& raised) {
      EXPECT_THAT(std::string{raised.message()}, testing::EndsWith(c.reason));
    }
  }
}

// The graph's own errors pass as they are: an arc given twice, a graph
// without room for the vertices.
TEST(Dimacs, GraphErrorsPassUnchanged) {
  EXPECT_THROW((void)read("p sp 2 2\na 1 2 5\na 1 2 6\n"), numbered::edge_error);
  EXPECT_THROW((void)read("p sp 9 0\n"), numbered::overflow);
}

} // namespace
