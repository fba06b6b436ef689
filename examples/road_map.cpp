// A small road map with a few cross-routes: the shortest route between two
// towns with its length on standard output, and the map drawn in DOT with the
// route highlighted, into the file named by the first argument if any.
#include <korvant/algorithms.hpp>
#include <korvant/dot.hpp>
#include <korvant/enumeration_io.hpp>
#include <korvant/graph.hpp>
#include <korvant/program.hpp>
#include <korvant/ranged.hpp>
#include <korvant/text_io.hpp>

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace {

// The order matters: a town's value is its index into town_images, so carlow (2) is labelled
// CARLOW, and a town added here needs its name at the same place there.
enum class town : std::uint8_t { ashford, bexley, carlow, dunmore, elmstead, fairlie, glenroy, harlow };
constexpr std::array<std::string_view, 8> town_images{"ASHFORD",  "BEXLEY",  "CARLOW",  "DUNMORE",
                                                      "ELMSTEAD", "FAIRLIE", "GLENROY", "HARLOW"};
constexpr korvant::enumeration_io<town, town_images> town_io{0, korvant::type_set::upper_case};

using kilometres = korvant::ranged<std::int32_t, 0, std::numeric_limits<std::int32_t>::max()>;
// The key function of the graph: the item stored at a vertex is a town and serves as its own key.
constexpr town same(town t) { return t; }
using road_map = korvant::graph<town, town, kilometres, same, korvant::instance{"ROADS.MAP"}>;
using searches = korvant::search<road_map, korvant::instance{"ROADS.SEARCH"}>;

struct road {
  town from;
  town to;
  int length;
};
// Roads both ways: a chain along the coast and cross-routes inland.
constexpr road roads[] = {
    {town::ashford, town::bexley, 12},   {town::bexley, town::carlow, 9},
    {town::carlow, town::dunmore, 14},   {town::dunmore, town::elmstead, 8},
    {town::elmstead, town::fairlie, 11}, {town::fairlie, town::glenroy, 7},
    {town::glenroy, town::harlow, 10},   {town::ashford, town::dunmore, 30},
    {town::bexley, town::elmstead, 25},  {town::carlow, town::glenroy, 28},
    {town::dunmore, town::harlow, 31},
};

void run(const char* picture) {
  road_map::graph_type map{8};
  for (const town t : {town::ashford, town::bexley, town::carlow, town::dunmore, town::elmstead,
                       town::fairlie, town::glenroy, town::harlow}) {
    map.add_vertex(t);
  }
  // Edges are directed, so each road goes in twice with one length: 11 roads make 22 edges. The
  // towns are added first because edges name their ends by key.
  for (const road& r : roads) {
    map.add_edge({r.from, r.to}, r.length);
    map.add_edge({r.to, r.from}, r.length);
  }

  searches::workspace_type work{8};
  // Leaves distances and parents in work, which route_to and distance_to read below, so no other
  // search may use work in between. Harlow comes out at 59 by Bexley, Carlow and Glenroy (12 + 9 +
  // 28 + 10), against 61 by Dunmore (30 + 31).
  searches::shortest_paths(map, town::ashford, work);
  road_map::key_queue::queue_type route{8};
  searches::route_to(map, work, town::harlow, route);

  // Printing empties the queue, so the stops are copied here for the drawing. A shortest route
  // visits no town twice, so eight places are enough.
  std::array<town, 8> stops{};
  std::size_t count = 0;
  korvant::put("SHORTEST ROUTE:");
  for (town stop{}; route.try_dequeue(stop);) {
    stops[count++] = stop;
    korvant::put(" ");
    town_io.put(stop);
  }
  korvant::new_line();
  korvant::put("LENGTH:");
  korvant::put(searches::distance_to(map, work, town::harlow).value_or(0), 4);
  korvant::new_line();

  if (picture != nullptr) {
    korvant::file_type out;
    out.open(korvant::file_mode::out_file, picture);
    // Only the first count stops are passed: the unused places hold ashford, the zero value, and
    // would otherwise count as stops.
    korvant::write_dot(
        out, map, [](town t) { return town_images[static_cast<std::size_t>(t)]; }, "road map",
        std::span<const town>{stops.data(), count});
    out.close();
  }
}

} // namespace

int main(int argc, char** argv) {
  return korvant::run_program([&] { run(argc > 1 ? argv[1] : nullptr); });
}
