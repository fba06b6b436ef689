// What a search costs: the vertices it reaches, not the graph's. Counted by
// the workspace's own stamps (the slots a search touched), never by a
// clock; and the stamps' and the marks' generations across their wrap.
#include <korvant/algorithms.hpp>
#include <korvant/graph.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

int same(const int& v) { return v; }
using roads = korvant::graph<int, int, int, same, korvant::instance{"COST.ROADS"}, korvant::dense_lookup<0>>;
using searches = korvant::search<roads, korvant::instance{"COST.SEARCH"}>;
using probe = korvant::detail::workspace_probe;

// 2^18 vertices in pairs, 2i and 2i + 1 linked both ways: a graph whose
// searches each reach two vertices.
struct pairs {
  static constexpr int vertices = 1 << 18;
  std::unique_ptr<roads::sparse_graph_type> g =
      std::make_unique<roads::sparse_graph_type>(vertices, vertices);
  pairs() {
    std::vector<roads::arc_type> arcs;
    for (int v = 0; v < vertices; ++v) {
      g->add_vertex(v);
      arcs.push_back({v, v ^ 1, 1 + v % 7});
    }
    g->load_edges(arcs);
  }
};

TEST(SearchCost, ASearchTouchesWhatItReaches) {
  const pairs made;
  roads::sparse_graph_type& g = *made.g;
  searches::workspace_type work{pairs::vertices};
  const auto each_search = [&](int from) {
    const int to = from ^ 1;
    const struct {
      const char* what;
      std::function<void()> run;
    } runs[] = {
        {"breadth first", [&] { EXPECT_EQ(searches::breadth_first(g, from, work, [](int) {}), 2U); }},
        {"depth first", [&] { EXPECT_EQ(searches::depth_first(g, from, work, [](int) {}), 2U); }},
        {"reachable", [&] { EXPECT_TRUE(searches::reachable(g, from, to, work)); }},
        {"find_path", [&] { EXPECT_EQ(searches::find_path(g, from, to, work, [](int) {}), 2U); }},
        {"shortest paths", [&] { searches::shortest_paths(g, from, work); }},
        {"shortest path", [&] { EXPECT_EQ(searches::shortest_path(g, from, to, work), 1 + from % 7); }},
        {"A*", [&] { EXPECT_TRUE(searches::shortest_path(g, from, to, work, [](int) { return 0; })); }},
    };
    for (const auto& run : runs) {
      SCOPED_TRACE(run.what);
      run.run();
      EXPECT_EQ(probe::touched(work), 2U);
    }
  };
  // Every pair in turn, as a loop that finds components would: each search
  // two vertices, and the marks of the last alone.
  constexpr int step = 2 * 4099;
  for (int from = 0; from < pairs::vertices; from += step) {
    SCOPED_TRACE(from);
    each_search(from);
  }
  const int last = (pairs::vertices - 1) / step * step;
  int marked = 0;
  for (int v = 0; v < pairs::vertices; ++v) {
    marked += g.marked(v) ? 1 : 0;
  }
  EXPECT_EQ(marked, 2);
  EXPECT_TRUE(g.marked(last));
  EXPECT_TRUE(g.marked(last + 1));
}

// A*'s estimate is asked once for each vertex the search reaches, however
// often the heap compares it: on a grid, with the grid distance as the
// estimate.
TEST(SearchCost, AStarAsksItsEstimateOncePerVertex) {
  constexpr int side = 60;
  roads::sparse_graph_type g{side * side, 4 * side * side};
  for (int v = 0; v < side * side; ++v) {
    g.add_vertex(v);
  }
  for (int v = 0; v < side * side; ++v) {
    for (const int to : {v - side, v + side, v % side > 0 ? v - 1 : -1, v % side + 1 < side ? v + 1 : -1}) {
      if (to >= 0 && to < side * side) {
        g.add_edge(v, to, 3 + (v * 7 + to) % 2);
      }
    }
  }
  searches::workspace_type work{side * side};
  const int target = side / 2 * side + side / 2;
  std::size_t asked = 0;
  const auto remaining = [&asked](int v) {
    ++asked;
    return 3 * (std::abs(v % side - side / 2) + std::abs(v / side - side / 2));
  };
  const std::optional<int> by_estimate = searches::shortest_path(g, 0, target, work, remaining);
  const std::size_t reached = probe::touched(work);
  EXPECT_EQ(asked, reached);
  EXPECT_LT(reached, static_cast<std::size_t>(side * side));
  EXPECT_EQ(by_estimate, searches::shortest_path(g, 0, target, work));
}

// A workspace's generations run out after 2^31 - 1 searches of a half: its
// stamps are swept then, and every search across the wrap answers as a
// fresh workspace does, the last shortest paths included.
TEST(SearchCost, GenerationsWrap) {
  searches::workspace_type work{64};
  roads::inline_graph_type<64> small;
  for (int v = 0; v < 64; ++v) {
    small.add_vertex(v);
    if (v > 0) {
      small.add_edge(v - 1, v, v);
    }
  }
  // Every slot of both halves stamped with their first generation, then
  // the generations set at their last: the next search of each half starts
  // them again from the first, and the old stamps must not read as its own.
  searches::shortest_paths(small, 0, work);
  searches::shortest_paths(small, 0, work);
  probe::set_generations(work, 0x7FFFFFFFU);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    const int from = round % 2;
    searches::workspace_type fresh{64};
    EXPECT_EQ(searches::breadth_first(small, from, work, [](int) {}),
              searches::breadth_first(small, from, fresh, [](int) {}));
    searches::shortest_paths(small, from, work);
    searches::shortest_paths(small, from, fresh);
    // A breadth-first search between: the paths are kept in the other half.
    (void)searches::reachable(small, 0, 63, work);
    for (int v = 0; v < 64; ++v) {
      EXPECT_EQ(searches::distance_to(small, work, v), searches::distance_to(small, fresh, v)) << v;
    }
  }
}

// The marks' epochs run out after 2^32 - 1 clears: the marks are swept then,
// and a vertex is marked exactly when it was marked since the last clear.
TEST(Marks, EpochsWrap) {
  roads::inline_graph_type<8> g;
  for (int v = 0; v < 8; ++v) {
    g.add_vertex(v);
  }
  // Every vertex marked in the first epoch, then the epochs set near their
  // end: past the wrap they count from the first again, and the old marks
  // must not read as new.
  for (int v = 0; v < 8; ++v) {
    g.mark_vertex(v);
  }
  using epochs = korvant::detail::graph_probe;
  epochs::mark_epoch(g) = 0xFFFFFFFEU - 2;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    g.clear_all_marks();
    for (int v = 0; v < 8; ++v) {
      EXPECT_FALSE(g.marked(v)) << v;
    }
    g.mark_vertex(round);
    for (int v = 0; v < 8; ++v) {
      EXPECT_EQ(g.marked(v), v == round) << v;
    }
  }
  EXPECT_LT(epochs::mark_epoch(g), 4U) << "the epochs started again";
}

} // namespace
