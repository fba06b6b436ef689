// A road grid of 102,400 junctions written as a DIMACS shortest-path file,
// read back into a graph with its edges in lists, made to the size that the
// file's problem line announces, and routes between far corners answered
// both by Dijkstra's method stopped at the target and by A* with the grid
// distance as its estimate. The file goes to the path given
// as the first argument, or to the system's temporary directory.
#include <korvant/algorithms.hpp>
#include <korvant/dimacs.hpp>
#include <korvant/graph.hpp>
#include <korvant/program.hpp>
#include <korvant/text_io.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int side = 320;
constexpr int junctions = side * side;

int same(const int& junction) { return junction; }
// Junctions are numbered 1 .. n, as the file numbers them.
using roads = korvant::graph<int, int, int, same, korvant::instance{"GRID.ROADS"}, korvant::dense_lookup<1>>;
using searches = korvant::search<roads, korvant::instance{"GRID.SEARCH"}>;

int junction(int row, int column) { return row * side + column + 1; }

// The grid, each junction linked both ways to its neighbours, weights 10 to
// 99 from a fixed sequence; the east-west roads first, then the north-south
// ones, so that the arcs are not in order of their sources.
void write_grid(const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::uint32_t state = 12345;
  const auto weight = [&state] {
    state = state * 1103515245U + 12345U;
    return 10 + static_cast<int>((state >> 16U) % 90U);
  };
  const int arcs = 2 * 2 * side * (side - 1);
  std::fprintf(out, "c a grid of %d x %d junctions\np sp %d %d\n", side, side, junctions, arcs);
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column + 1 < side; ++column) {
      const int w = weight();
      std::fprintf(out, "a %d %d %d\na %d %d %d\n", junction(row, column), junction(row, column + 1), w,
                   junction(row, column + 1), junction(row, column), w);
    }
  }
  for (int row = 0; row + 1 < side; ++row) {
    for (int column = 0; column < side; ++column) {
      const int w = weight();
      std::fprintf(out, "a %d %d %d\na %d %d %d\n", junction(row, column), junction(row + 1, column), w,
                   junction(row + 1, column), junction(row, column), w);
    }
  }
  if (std::fclose(out) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

void run(const std::string& path) {
  write_grid(path);
  korvant::file_type in;
  in.open(korvant::file_mode::in_file, path.c_str());
  // The graph made to the size the problem line announces, then the rest of
  // the file read into it, with room for every arc: loaded in one pass.
  const korvant::dimacs_problem problem = korvant::read_dimacs_problem(in);
  roads::sparse_graph_type grid{static_cast<int>(problem.vertices), static_cast<int>(problem.arcs)};
  std::vector<roads::arc_type> room(static_cast<std::size_t>(problem.arcs));
  korvant::read_dimacs(
      in, problem, grid, [](int n) { return n; }, room);
  in.close();
  std::remove(path.c_str());
  korvant::put("JUNCTIONS:");
  korvant::put(grid.size(), 7);
  korvant::put("  ROADS:");
  korvant::put(grid.num_edges(), 7);
  korvant::new_line();

  searches::workspace_type work{junctions};
  roads::key_queue::queue_type route{4 * side};
  const int corners[][2] = {{junction(0, 0), junction(side - 1, side - 1)},
                            {junction(0, side - 1), junction(side - 1, 0)},
                            {junction(side / 2, 0), junction(side / 2, side - 1)}};
  for (const auto& trip : corners) {
    const int to = trip[1];
    // The grid distance at the least weight a road has: never more than the
    // distance left.
    const auto remaining = [to](int key) {
      const int row = (key - 1) / side;
      const int column = (key - 1) % side;
      return 10 * (std::abs(row - (to - 1) / side) + std::abs(column - (to - 1) % side));
    };
    const std::optional<int> by_dijkstra = searches::shortest_path(grid, trip[0], to, work);
    const std::optional<int> by_estimate = searches::shortest_path(grid, trip[0], to, work, remaining);
    (void)searches::route_to(grid, work, to, route);
    korvant::put("FROM");
    korvant::put(trip[0], 7);
    korvant::put(" TO");
    korvant::put(to, 7);
    korvant::put(":");
    korvant::put(by_dijkstra.value_or(-1), 6);
    korvant::put(by_estimate == by_dijkstra ? " (A* AGREES)" : " (A* DIFFERS)");
    korvant::put(" STOPS");
    korvant::put(route.length(), 5);
    korvant::new_line();
  }
}

} // namespace

int main(int argc, char** argv) {
  const std::string path =
      argc > 1 ? argv[1] : (std::filesystem::temp_directory_path() / "korvant_dimacs_routes.gr").string();
  return korvant::run_program([&] { run(path); });
}
