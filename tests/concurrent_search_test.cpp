// Two threads, each with a workspace of its own, search one const graph at
// once, in both storages, and each gets what a search alone gets. Built with
// ThreadSanitizer (the tsan preset), any write of a search to the graph is a
// reported race; tests/search_planted_write.sh shows that one is caught.
#include <korvant/algorithms.hpp>
#include <korvant/graph.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "forms.hpp"

namespace {

int same(const int& key) { return key; }
using network =
    korvant::graph<int, int, int, same, korvant::instance{"TEST.SHARED"}, korvant::indexed_lookup<>>;
using searches = korvant::search<network, korvant::instance{"TEST.SHARED.SEARCH"}>;

constexpr int vertices = 500;
constexpr int rounds = 40;

// Everything one round of searches from `from` answers.
template <typename Graph>
std::string searched(const Graph& g, int from, searches::workspace_type& work,
                     network::key_queue::queue_type& out) {
  std::string seen;
  searches::breadth_first(g, from, work, out);
  int key = 0;
  while (out.try_dequeue(key)) {
    seen += std::to_string(key) + ' ';
  }
  seen += '|';
  searches::depth_first(g, from, work, [&seen](int k) { seen += std::to_string(k) + ' '; });
  searches::shortest_paths(g, from, work);
  for (int to = 0; to < vertices; to += 7) {
    const std::optional<int> far = searches::distance_to(g, work, to);
    seen += far ? std::to_string(*far) + ' ' : "- ";
  }
  if (searches::route_to(g, work, vertices - 1, out)) {
    while (out.try_dequeue(key)) {
      seen += std::to_string(key) + ' ';
    }
  }
  seen += searches::reachable(g, from, 0, work) ? "reached" : "not reached";
  return seen;
}

template <typename Form>
class SharedGraph : public testing::Test {};
using storages = testing::Types<forms::at_creation, forms::sparse_at_creation>;
TYPED_TEST_SUITE(SharedGraph, storages, forms::form_name);

TYPED_TEST(SharedGraph, TwoThreadsSearchOneConstGraph) {
  const auto made = forms::make<typename TypeParam::template graph_t<network, vertices>>(vertices);
  auto& g = *made;
  std::mt19937 random{5};
  for (int v = 0; v < vertices; ++v) {
    g.add_vertex(v);
  }
  for (int v = 0; v < vertices; ++v) {
    for (int e = 0; e < 3; ++e) {
      g.add_edge(v, static_cast<int>(random() % vertices), static_cast<int>(random() % 50));
    }
  }
  const auto& shared = g;
  // What each start gives, searched alone.
  std::vector<std::string> alone;
  {
    searches::workspace_type work{vertices};
    network::key_queue::queue_type out{vertices};
    for (int round = 0; round < rounds; ++round) {
      alone.push_back(searched(shared, (round * 37) % vertices, work, out));
    }
  }
  std::vector<std::string> seen[2];
  const auto searcher = [&](int side) {
    searches::workspace_type work{vertices};
    network::key_queue::queue_type out{vertices};
    for (int round = 0; round < rounds; ++round) {
      seen[side].push_back(searched(shared, (round * 37) % vertices, work, out));
    }
  };
  std::thread first(searcher, 0);
  std::thread second(searcher, 1);
  first.join();
  second.join();
  EXPECT_EQ(seen[0], alone);
  EXPECT_EQ(seen[1], alone);
}

} // namespace
