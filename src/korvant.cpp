// korvant - builds a chain of routes between twenty cities and reports their weights and neighbours
#include <array>
#include <cstddef>
#include <memory_resource>

#include <korvant/graph.hpp>
#include <korvant/program.hpp>
#include <korvant/text_io.hpp>

#include "city.hpp"

namespace {

using routes = korvant::graph<city, city, distance, cityname, korvant::instance{"KORVANT.ROUTES"}>;

constexpr int capacity = 25;

// Both containers take all their storage from this buffer when they are made.
constexpr std::size_t arena_bytes =
    routes::graph_type::storage_bytes(capacity) + routes::key_queue::queue_type::storage_bytes(capacity);

void run() {
  std::array<std::byte, arena_bytes> buffer;
  std::pmr::monotonic_buffer_resource arena{buffer.data(), buffer.size(), std::pmr::null_memory_resource()};
  routes::graph_type mygraph{capacity, &arena};
  routes::key_queue::queue_type neighbors{capacity, &arena};

  // The route chain, two ways between neighbours in the vocabulary, and the
  // weight of each route as it is made.
  mygraph.clear();
  mygraph.add_vertex(city::atlanta);
  for (const city i : cities(city::boston, city::yonkers)) {
    mygraph.add_vertex(i);
    routes::edge_type leg{i, predecessor(i)};
    mygraph.add_edge(leg, distance{10 * position(i)});
    leg = {predecessor(i), i};
    mygraph.add_edge(leg, distance{10 * position(i)});
    city mycity{};
    mygraph.retrieve(i, mycity);
    city_io.put(mycity, 15);
    const distance myweight = mygraph.weight_of(leg);
    korvant::put(myweight, 5);
    korvant::new_line();
  }

  // The neighbours of every city but the last.
  for (const city i : cities(city::atlanta, city::washington)) {
    mygraph.get_adjacent_vertices(i, neighbors);
    while (!neighbors.empty()) {
      city mycity{};
      neighbors.dequeue(mycity);
      city_io.put(mycity, 15);
    }
    korvant::new_line();
  }
}

} // namespace

int main() { return korvant::run_program(run); }
