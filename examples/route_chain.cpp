// The route program's chain of twenty cities, drawn in DOT on standard output.
#include <korvant/dot.hpp>
#include <korvant/graph.hpp>
#include <korvant/program.hpp>

#include "city.hpp"

namespace {

using routes = korvant::graph<city, city, distance, cityname, korvant::instance{"KORVANT.ROUTES"}>;

void run() {
  routes::graph_type chain{25};
  // Atlanta goes in before the loop, which links each later city to its predecessor and so needs
  // that vertex present.
  chain.add_vertex(city::atlanta);
  for (const city i : cities(city::boston, city::yonkers)) {
    chain.add_vertex(i);
    // Both directions carry the same weight, ten times the later city's position: 30 for the city
    // at position 3.
    chain.add_edge({i, predecessor(i)}, distance{10 * position(i)});
    chain.add_edge({predecessor(i), i}, distance{10 * position(i)});
  }
  korvant::write_dot(
      korvant::standard_output(), chain,
      [](city c) { return city_images[static_cast<std::size_t>(position(c))]; }, "route chain");
}

} // namespace

int main() { return korvant::run_program(run); }
