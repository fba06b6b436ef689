// Reading graphs in the DIMACS shortest-path format: what a well-formed file
// gives, loaded whole or a room's worth at a time, from a file or from
// memory; each malformed file refused with the number of its line, and the
// graph left as it was.
#include <korvant/algorithms.hpp>
#include <korvant/dimacs.hpp>
#include <korvant/graph.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "test_files.hpp"

namespace {

std::int64_t same(const std::int64_t& n) { return n; }
using numbered = korvant::graph<std::int64_t, std::int64_t, std::int16_t, same,
                                korvant::instance{"TEST.DIMACS"}, korvant::dense_lookup<1>>;

// Where the text is read from: a file, a file whose problem line is read
// first, or memory.
enum class source { file, file_after_problem, memory };
const source sources[] = {source::file, source::file_after_problem, source::memory};

// The graph's size and edges, "4: 1>2=7 ...".
template <typename Graph>
std::string contents(const Graph& g) {
  std::string edges = std::to_string(g.size()) + ':';
  for (const auto& [from, to, weight] : g.edges()) {
    edges += ' ' + std::to_string(from) + '>' + std::to_string(to) + '=' + std::to_string(weight);
  }
  return edges;
}

// Reads text from source into g with room for arcs a load.
template <typename Graph>
void read_into(Graph& g, const std::string& text, source from, std::size_t room = 16,
               korvant::repeated_arc rule = korvant::repeated_arc::keep_last) {
  using unit = typename Graph::unit_type;
  std::vector<typename unit::arc_type> arcs(room);
  const auto vertex_of = [](auto n) { return static_cast<typename unit::vertex_type>(n); };
  if (from == source::memory) {
    korvant::read_dimacs(text, g, vertex_of, arcs, rule);
    return;
  }
  const temp_file file;
  file.write(text);
  korvant::file_type in;
  in.open(korvant::file_mode::in_file, file.path());
  if (from == source::file) {
    korvant::read_dimacs(in, g, vertex_of, arcs, rule);
  } else {
    const korvant::dimacs_problem problem = korvant::read_dimacs_problem(in);
    korvant::read_dimacs(in, problem, g, vertex_of, arcs, rule);
  }
}

std::string read(const std::string& text, source from = source::file, std::size_t room = 16,
                 korvant::repeated_arc rule = korvant::repeated_arc::keep_last) {
  numbered::sparse_graph_type g{8, 16};
  read_into(g, text, from, room, rule);
  return contents(g);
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
  for (const source from : sources) {
    SCOPED_TRACE(static_cast<int>(from));
    EXPECT_EQ(read(file, from), edges);
    EXPECT_EQ(read(file, from, 1), edges) << "an arc a load";
    EXPECT_EQ(read(file, from, 2), edges) << "two arcs a load";
    EXPECT_EQ(read("p sp 3 0\n", from), "3:");
    EXPECT_EQ(read("p sp 3 0", from), "3:") << "no line end after the problem line";
  }
}

TEST(Dimacs, TheProblemLineSizesTheGraph) {
  const std::string text = "c a map\np sp 5 3\na 1 2 1\na 2 3 1\na 3 5 1\n";
  const korvant::dimacs_problem problem = korvant::read_dimacs_problem(text);
  EXPECT_EQ(problem.vertices, 5);
  EXPECT_EQ(problem.arcs, 3);
  EXPECT_EQ(problem.line, 2);
  numbered::sparse_graph_type g{static_cast<std::int32_t>(problem.vertices),
                                static_cast<std::int32_t>(problem.arcs)};
  read_into(g, text, source::memory);
  EXPECT_EQ(contents(g), "5: 1>2=1 2>3=1 3>5=1");
}

// Weights at the ends of the widest types: the lowest signed value has a
// magnitude no signed 64-bit number holds, the highest unsigned one is
// beyond every signed value.
TEST(Dimacs, WeightsReachTheEndsOfTheirType) {
  using signed_weights = korvant::graph<std::int64_t, std::int64_t, std::int64_t, same,
                                        korvant::instance{"TEST.SIGNED"}, korvant::dense_lookup<1>>;
  using unsigned_weights = korvant::graph<std::int64_t, std::int64_t, std::uint64_t, same,
                                          korvant::instance{"TEST.UNSIGNED"}, korvant::dense_lookup<1>>;
  signed_weights::sparse_graph_type s{2, 2};
  read_into(s, "p sp 2 2\na 1 2 -9223372036854775808\na 2 1 9223372036854775807\n", source::memory);
  EXPECT_EQ(s.weight_of({1, 2}), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(s.weight_of({2, 1}), std::numeric_limits<std::int64_t>::max());
  unsigned_weights::sparse_graph_type u{2, 2};
  read_into(u, "p sp 2 2\na 1 2 18446744073709551615\na 2 1 9223372036854775808\n", source::memory);
  EXPECT_EQ(u.weight_of({1, 2}), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(u.weight_of({2, 1}), std::uint64_t{1} << 63U);

  const struct {
    const char* arc;
    bool into_signed;
  } beyond[] = {{"a 1 2 -9223372036854775809", true},
                {"a 1 2 9223372036854775808", true},
                {"a 1 2 18446744073709551616", false},
                {"a 1 2 -1", false}};
  for (const auto& c : beyond) {
    SCOPED_TRACE(c.arc);
    const std::string text = std::string{"p sp 2 1\n"} + c.arc + '\n';
    try {
      if (c.into_signed) {
        signed_weights::sparse_graph_type g{2, 2};
        read_into(g, text, source::memory);
      } else {
        unsigned_weights::sparse_graph_type g{2, 2};
        read_into(g, text, source::memory);
      }
      ADD_FAILURE() << "read";
    } catch (const korvant::data_error& raised) {
      EXPECT_THAT(std::string{raised.message()}, testing::EndsWith("line 2: the arc's weight out of range"));
    }
  }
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
      {"p sp -2 1\n", "line 1: the vertex count out of range"},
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
  for (const source from : sources) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      try {
        (void)read(c.text, from);
        ADD_FAILURE() << "read";
      } catch (const korvant::data_error& raised) {
        EXPECT_THAT(std::string{raised.message()}, testing::EndsWith(c.reason));
      }
    }
  }
}

// A graph too small for what the problem line announces is refused at that
// line; an arc given twice is dealt with as load_edges deals with it, in
// one load or across two: the last weight, the lighter, or the graph's
// edge_error.
TEST(Dimacs, GraphErrorsNameTheProblemLine) {
  using korvant::repeated_arc;
  for (const source from : sources) {
    for (const std::size_t room : {std::size_t{1}, std::size_t{16}}) {
      const std::string twice = "p sp 2 3\na 1 2 5\na 2 1 1\na 1 2 4\n";
      EXPECT_EQ(read(twice, from, room), "2: 1>2=4 2>1=1");
      EXPECT_EQ(read("p sp 2 2\na 1 2 4\na 1 2 5\n", from, room, repeated_arc::keep_lighter), "2: 1>2=4");
      EXPECT_THROW((void)read(twice, from, room, repeated_arc::refuse), numbered::edge_error);
    }
    try {
      (void)read("c\np sp 9 0\n", from);
      ADD_FAILURE() << "read";
    } catch (const numbered::overflow& raised) {
      EXPECT_THAT(std::string{raised.message()},
                  testing::EndsWith("line 2: room for 8 vertices, 9 announced"));
    }
    try {
      (void)read("p sp 2 17\n", from);
      ADD_FAILURE() << "read";
    } catch (const numbered::overflow& raised) {
      EXPECT_THAT(std::string{raised.message()},
                  testing::EndsWith("line 1: room for 16 edges, 17 announced"));
    }
  }
}

// Whatever a read raises, the graph is as it was, and takes a good file after.
TEST(Dimacs, AFailedReadLeavesTheGraphAsItWas) {
  const char* failing[] = {
      "p sp 4 4\na 1 2 5\na 2 3 5\na 3 9 5\na 3 4 5\n", // a bad arc after two good ones, in one load
      "p sp 4 4\na 1 2 5\na 2 3 5\na 3 4 5\n",          // too few arcs
      "p sp 4 3\na 1 2 5\na 2 3 5\na 1 2 6\n",          // an arc given twice, in the last load
  };
  for (const std::size_t room : {std::size_t{1}, std::size_t{16}}) {
    for (const char* text : failing) {
      SCOPED_TRACE(text);
      numbered::sparse_graph_type g{8, 16};
      EXPECT_ANY_THROW(read_into(g, text, source::memory, room, korvant::repeated_arc::refuse));
      EXPECT_EQ(contents(g), "0:");
      read_into(g, "p sp 2 1\na 2 1 3\n", source::memory);
      EXPECT_EQ(contents(g), "2: 2>1=3");
    }
  }
  numbered::inline_graph_type<4> matrix;
  EXPECT_ANY_THROW(read_into(matrix, "p sp 3 2\na 1 2 5\na 2 4 5\n", source::memory, 1));
  EXPECT_EQ(contents(matrix), "0:");

  numbered::sparse_graph_type held{8, 16};
  held.add_vertex(1);
  EXPECT_THROW(read_into(held, "p sp 2 0\n", source::memory), korvant::constraint_error);
  EXPECT_EQ(contents(held), "1:");
}

} // namespace
