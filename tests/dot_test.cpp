// The picture of a graph: whole DOT texts, with names made on the spot or
// taken from keys computed on the spot (their memory must still be there when
// they are written), quotes escaped, and two-way links drawn once.
#include <korvant/dot.hpp>
#include <korvant/graph.hpp>
#include <korvant/ranged.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "test_files.hpp"

namespace {

// Names longer than a string's own small buffer, so that a name or key
// dropped too early is freed heap memory (which ASan reports) and not a
// buffer that happens to survive.
struct stop {
  std::string name;
};
std::string stop_name(const stop& s) { return s.name; } // a new key at every call
using lines = korvant::graph<stop, std::string, int, stop_name, korvant::instance{"DOT.LINES"}>;
using indexed_lines = korvant::graph<stop, std::string, int, stop_name, korvant::instance{"DOT.LINES"},
                                     korvant::indexed_lookup<>>;

const std::string north = "North Gate \"old\" terminus, platform one";
const std::string south = "South Quay back\\slash interchange, stand B";

template <typename Graph, typename NameOf>
std::string picture(const NameOf& name_of) {
  typename Graph::graph_type g{4};
  g.add_vertex({north});
  g.add_vertex({south});
  g.add_edge({north, south}, 12);
  g.add_edge({south, south}, 3);
  return written([&](korvant::file_type& out) { korvant::write_dot(out, g, name_of, "lines \"A\""); });
}

TEST(Dot, NamesMadeOnTheSpotAreWrittenWhole) {
  const std::string header = "digraph \"lines \\\"A\\\"\" {\n"
                             "  node [shape=box, style=rounded, fontname=\"Helvetica\"];\n"
                             "  edge [fontname=\"Helvetica\", fontsize=10];\n";
  const std::string from_keys = header + "  \"North Gate \\\"old\\\" terminus, platform one\";\n"
                                         "  \"South Quay back\\\\slash interchange, stand B\";\n"
                                         "  \"North Gate \\\"old\\\" terminus, platform one\" -> "
                                         "\"South Quay back\\\\slash interchange, stand B\" [label=\"12\"];\n"
                                         "  \"South Quay back\\\\slash interchange, stand B\" -> "
                                         "\"South Quay back\\\\slash interchange, stand B\" [label=\"3\"];\n"
                                         "}\n";
  const auto view_of_key = [](const std::string& key) { return std::string_view{key}; };
  EXPECT_EQ(picture<lines>(view_of_key), from_keys) << "a view of a key computed for the call";
  EXPECT_EQ(picture<indexed_lines>(view_of_key), from_keys) << "a view of a kept key";

  const auto made = [](const std::string& key) { return "stop \"" + key.substr(0, 5) + "\" of the line"; };
  const std::string made_names = header +
                                 "  \"stop \\\"North\\\" of the line\";\n"
                                 "  \"stop \\\"South\\\" of the line\";\n"
                                 "  \"stop \\\"North\\\" of the line\" -> \"stop \\\"South\\\" of the line\" "
                                 "[label=\"12\"];\n"
                                 "  \"stop \\\"South\\\" of the line\" -> \"stop \\\"South\\\" of the line\" "
                                 "[label=\"3\"];\n"
                                 "}\n";
  EXPECT_EQ(picture<lines>(made), made_names) << "a std::string made for the call";
  EXPECT_EQ(picture<indexed_lines>(made), made_names);
}

int same(const int& v) { return v; }
using roads = korvant::graph<int, int, int, same>;

// A road stored as two edges of one weight is one line; opposite edges of
// different weights, and a loop, stay arrows; a route over either edge of a
// line highlights it. The same picture whether the edges are in a matrix or
// in lists (where 2 -> 3 is given before 2 -> 1, and still drawn after it).
template <typename G>
std::string roads_picture(G& g) {
  for (int v = 1; v <= 4; ++v) {
    g.add_vertex(v);
  }
  g.add_edge({1, 2}, 5);
  g.add_edge({2, 3}, 7);
  g.add_edge({2, 1}, 5);
  g.add_edge({3, 2}, 8);
  g.add_edge({4, 4}, 1);
  const std::array<int, 2> route{2, 1};
  const auto name = [](int v) { return std::to_string(v); };
  return written([&](korvant::file_type& out) {
    korvant::write_dot(out, g, name, "roads", route, korvant::dot_links::two_way_as_one);
  });
}

TEST(Dot, TwoWayLinksAsOneLine) {
  roads::graph_type matrix{4};
  roads::sparse_graph_type lists{4, 5};
  const std::string drawn = roads_picture(matrix);
  EXPECT_EQ(roads_picture(lists), drawn) << "edge lists";
  EXPECT_EQ(drawn, "digraph \"roads\" {\n"
                   "  node [shape=box, style=rounded, fontname=\"Helvetica\"];\n"
                   "  edge [fontname=\"Helvetica\", fontsize=10];\n"
                   "  \"1\" [style=\"rounded,filled\", fillcolor=\"#ffd8a8\"];\n"
                   "  \"2\" [style=\"rounded,filled\", fillcolor=\"#ffd8a8\"];\n"
                   "  \"3\";\n"
                   "  \"4\";\n"
                   "  \"1\" -> \"2\" [label=\"5\", dir=none, color=\"#d9480f\", fontcolor=\"#d9480f\", "
                   "penwidth=2.5];\n"
                   "  \"2\" -> \"3\" [label=\"7\"];\n"
                   "  \"3\" -> \"2\" [label=\"8\"];\n"
                   "  \"4\" -> \"4\" [label=\"1\"];\n"
                   "}\n");
}

// A picture many times the size of the batch that gathers it, with names
// and labels of every length meeting its end, a name longer than the whole
// batch (with a quote, and without), and the widest labels of checked and
// plain weights: the same text as one put of each piece would give.
template <typename Weight>
void check_large_picture(Weight low, Weight high) {
  using wide = korvant::graph<int, int, Weight, same>;
  constexpr int count = 700;
  typename wide::sparse_graph_type g{count, 2 * count};
  const auto name = [](int v) {
    if (v == 5) {
      return std::string(20000, 'n');
    }
    if (v == 6) {
      return std::string(17000, 'q') + "\"" + std::string(100, 'q');
    }
    return "stop " + std::string(static_cast<std::size_t>(v % 37), '.') + std::to_string(v);
  };
  const auto quoted = [](const std::string& text) {
    std::string in_quotes = "\"";
    for (const char c : text) {
      if (c == '"' || c == '\\') {
        in_quotes += '\\';
      }
      in_quotes += c;
    }
    return in_quotes + '"';
  };
  std::string expected = "digraph \"large\" {\n"
                         "  node [shape=box, style=rounded, fontname=\"Helvetica\"];\n"
                         "  edge [fontname=\"Helvetica\", fontsize=10];\n";
  for (int v = 0; v < count; ++v) {
    g.add_vertex(v);
    expected += "  " + quoted(name(v)) + ";\n";
  }
  for (int v = 0; v < count; ++v) {
    const Weight first = v % 2 == 0 ? low : high;
    const Weight second = v % 3 == 0 ? Weight{0} : high;
    g.add_edge({v, (v + 1) % count}, first);
    g.add_edge({v, (v + 5) % count}, second);
    const std::string from = "  " + quoted(name(v)) + " -> ";
    const auto line = [&](int to, Weight weight) {
      return from + quoted(name(to)) + " [label=\"" + std::to_string(+weight) + "\"];\n";
    };
    // Successors in slot order.
    expected += (v + 1) % count < (v + 5) % count
                    ? line((v + 1) % count, first) + line((v + 5) % count, second)
                    : line((v + 5) % count, second) + line((v + 1) % count, first);
  }
  expected += "}\n";
  const std::string drawn = written([&](korvant::file_type& out) {
    korvant::write_dot(out, g, name, "large");
    EXPECT_EQ(out.line(), 1 + 3 + 3 * count + 1);
    EXPECT_EQ(out.col(), 1);
  });
  EXPECT_EQ(drawn.size(), expected.size());
  EXPECT_TRUE(drawn == expected) << "the first difference at "
                                 << std::mismatch(drawn.begin(), drawn.end(), expected.begin()).first -
                                        drawn.begin();
}

TEST(Dot, LargePictureIsWrittenWhole) {
  check_large_picture<std::int64_t>(std::numeric_limits<std::int64_t>::min(),
                                    std::numeric_limits<std::int64_t>::max());
  check_large_picture<korvant::natural>(korvant::natural{0},
                                        korvant::natural{std::numeric_limits<std::int32_t>::max()});
  check_large_picture<signed char>(-128, 127);
}

} // namespace
