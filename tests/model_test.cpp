// Model-based tests: long random runs of every operation, erroneous calls
// included, checked step by step against simple reference models.
#include <korvant/graph.hpp>
#include <korvant/queue.hpp>
#include <korvant/spsc_queue.hpp>

#include <gtest/gtest.h>

#include "forms.hpp"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// Seeds and steps are fixed, so a failure replays: its message names both.
constexpr std::uint32_t seeds[] = {1, 2, 3, 4, 5};
constexpr int steps = 4000;

using int_queue = korvant::queue<int, korvant::instance{"MODEL.QUEUE"}>;
// The hand-off queue, used from one thread, must be the same queue.
using int_handoff = korvant::spsc_queue<int, korvant::instance{"MODEL.QUEUE"}>;

// What a bounded FIFO must do, with no ring in sight.
struct queue_model {
  std::size_t capacity;
  std::deque<int> items;
};

// Sees the whole content by draining and refilling: the queue then holds the
// same items in the same order, from another place in its ring.
template <typename Queue>
std::vector<int> contents(Queue& q) {
  std::vector<int> items;
  int item = 0;
  while (!q.empty()) {
    q.dequeue(item);
    items.push_back(item);
  }
  for (const int i : items) {
    q.enqueue(i);
  }
  return items;
}

// Every test here runs over both forms of the containers.
template <typename Form>
class QueueModel : public testing::Test {};
// A queue instance in one form.
template <typename Unit, typename Form>
struct queue_kind {
  using unit = Unit;
  using form = Form;
};
using queue_kinds =
    testing::Types<queue_kind<int_queue, forms::at_creation>, queue_kind<int_queue, forms::inside>,
                   queue_kind<int_handoff, forms::at_creation>, queue_kind<int_handoff, forms::inside>>;
struct kind_name {
  template <typename Kind>
  static std::string GetName(int /*index*/) {
    return std::string{std::is_same_v<typename Kind::unit, int_queue> ? "Queue" : "Handoff"} +
           forms::form_name::GetName<typename Kind::form>(0);
  }
};
TYPED_TEST_SUITE(QueueModel, queue_kinds, kind_name);

TYPED_TEST(QueueModel, RandomRunsMatchTheModel) {
  for (const int capacity : {1, 2, 3, 7}) {
    for (const std::uint32_t seed : seeds) {
      using unit = typename TypeParam::unit;
      TypeParam::form::template queue<unit, forms::capacities<1, 2, 3, 7>>(capacity, [&](auto& q) {
        std::mt19937 random{seed};
        queue_model model{static_cast<std::size_t>(capacity), {}};
        for (int step = 0; step < steps; ++step) {
          const std::string where = "capacity " + std::to_string(capacity) + ", seed " +
                                    std::to_string(seed) + ", step " + std::to_string(step);
          const int value = static_cast<int>(random() % 1000);
          const auto roll = random() % 10;
          // Where the queue takes runs, two of the rolls that otherwise
          // enqueue one item move a run of 0 to 4 items at once, and two
          // others a run filled or read in place.
          bool moved_a_run = false;
          if constexpr (requires { q.claim_some(1); }) {
            if (roll == 3) {
              const std::size_t asked = random() % 5;
              const std::span<int> claimed = q.claim_some(asked);
              const std::size_t room = model.capacity - model.items.size();
              ASSERT_LE(claimed.size(), std::min(asked, room)) << where;
              ASSERT_TRUE(!claimed.empty() || asked == 0 || room == 0) << where;
              std::iota(claimed.begin(), claimed.end(), value);
              const std::size_t kept = claimed.empty() ? 0 : random() % (claimed.size() + 1);
              q.publish(kept);
              model.items.insert(model.items.end(), claimed.begin(),
                                 claimed.begin() + static_cast<std::ptrdiff_t>(kept));
              moved_a_run = true;
            } else if (roll == 4) {
              const std::size_t asked = random() % 5;
              const std::span<const int> held = q.peek_some(asked);
              ASSERT_LE(held.size(), std::min(asked, model.items.size())) << where;
              ASSERT_TRUE(!held.empty() || asked == 0 || model.items.empty()) << where;
              for (std::size_t i = 0; i < held.size(); ++i) {
                ASSERT_EQ(held[i], model.items[i]) << where << ", item " << i;
              }
              const std::size_t taken = held.empty() ? 0 : random() % (held.size() + 1);
              q.release(taken);
              model.items.erase(model.items.begin(),
                                model.items.begin() + static_cast<std::ptrdiff_t>(taken));
              moved_a_run = true;
            }
          }
          if constexpr (requires { q.enqueue_some(std::span<const int>{}); }) {
            if (roll == 1) {
              std::vector<int> run(random() % 5);
              std::iota(run.begin(), run.end(), value);
              const auto room = model.capacity - model.items.size();
              const auto added = static_cast<std::size_t>(q.enqueue_some(run));
              ASSERT_EQ(added, std::min(run.size(), room)) << where;
              model.items.insert(model.items.end(), run.begin(),
                                 run.begin() + static_cast<std::ptrdiff_t>(added));
              moved_a_run = true;
            } else if (roll == 2) {
              std::vector<int> into(random() % 5, -1);
              const auto taken = static_cast<std::size_t>(q.dequeue_some(into));
              ASSERT_EQ(taken, std::min(into.size(), model.items.size())) << where;
              for (std::size_t i = 0; i < into.size(); ++i) {
                ASSERT_EQ(into[i], i < taken ? model.items[i] : -1) << where << ", item " << i;
              }
              model.items.erase(model.items.begin(),
                                model.items.begin() + static_cast<std::ptrdiff_t>(taken));
              moved_a_run = true;
            }
          }
          switch (moved_a_run ? -1 : static_cast<int>(roll)) {
          case -1:
            break;
          case 0:
            q.clear();
            model.items.clear();
            break;
          case 1:
          case 2:
          case 3:
          case 4:
            if (model.items.size() == model.capacity) {
              ASSERT_THROW(q.enqueue(value), typename unit::overflow) << where;
            } else {
              ASSERT_NO_THROW(q.enqueue(value)) << where;
              model.items.push_back(value);
            }
            break;
          default: {
            int item = -1;
            if (model.items.empty()) {
              ASSERT_THROW(q.dequeue(item), typename unit::underflow) << where;
              ASSERT_EQ(item, -1) << where;
            } else {
              ASSERT_NO_THROW(q.dequeue(item)) << where;
              ASSERT_EQ(item, model.items.front()) << where;
              model.items.pop_front();
            }
          }
          }
          ASSERT_EQ(q.empty(), model.items.empty()) << where;
          ASSERT_EQ(q.full(), model.items.size() == model.capacity) << where;
          ASSERT_EQ(static_cast<std::size_t>(q.length()), model.items.size()) << where;
          // A look at the oldest item takes nothing.
          const int* const oldest = q.try_front();
          ASSERT_EQ(oldest == nullptr, model.items.empty()) << where;
          if (oldest != nullptr) {
            ASSERT_EQ(*oldest, model.items.front()) << where;
            ASSERT_EQ(q.front(), model.items.front()) << where;
          } else {
            ASSERT_THROW((void)q.front(), typename unit::underflow) << where;
          }
          // The walk, where the queue has one, gives what is held, oldest first.
          if constexpr (requires { q.begin(); }) {
            ASSERT_EQ(std::vector<int>(q.begin(), q.end()),
                      std::vector<int>(model.items.begin(), model.items.end()))
                << where;
          }
          if (step % 16 == 0) {
            ASSERT_EQ(contents(q), std::vector<int>(model.items.begin(), model.items.end())) << where;
          }
        }
      });
    }
  }
}

// Vertices carry a payload besides their key, so that a vertex replaced by
// mistake shows.
struct vertex {
  int key;
  int payload;
};
int key_of(const vertex& v) { return v.key; }
using model_graph = korvant::graph<vertex, int, int, key_of, korvant::instance{"MODEL.GRAPH"}>;
// The same graph with its keys numbering its vertices from 0: a vertex is
// added only with the next number.
using numbered_graph =
    korvant::graph<vertex, int, int, key_of, korvant::instance{"MODEL.GRAPH"}, korvant::dense_lookup<0>>;
// And with its keys in a hash index.
using hashed_graph =
    korvant::graph<vertex, int, int, key_of, korvant::instance{"MODEL.GRAPH"}, korvant::indexed_lookup<>>;

// A graph told by keys alone: its vertices in the order they were added, its
// edges and marks in maps. No slots, no matrix, no lazy reset.
struct graph_model {
  std::size_t capacity;
  std::vector<vertex> vertices;
  std::map<std::pair<int, int>, int> edges;
  std::set<int> marks;
  bool numbered = false;            // keys number the vertices from 0, in the order added
  std::size_t edge_room = SIZE_MAX; // edge lists' room for edges; a matrix has room for all
  // Edge lists' room as a pool: past the highest place taken (where loads
  // go), and the holes that removed edges left (which add_edge fills first).
  std::size_t pool_top = 0;
  std::size_t holes = 0;

  // The error add_vertex of key raises, or nothing.
  [[nodiscard]] std::string refusal(int key) const {
    if (has(key) || (numbered && key != static_cast<int>(vertices.size()))) {
      return "MODEL.GRAPH.VERTEX_ERROR";
    }
    return vertices.size() == capacity ? "MODEL.GRAPH.OVERFLOW" : "";
  }

  // An arc put as add_edge puts it under rule: the error it raises, or
  // nothing and the edge as the rule leaves it.
  std::string put(int from, int to, int weight, korvant::repeated_arc rule) {
    const auto found = edges.find({from, to});
    if (found != edges.end()) {
      if (rule == korvant::repeated_arc::refuse) {
        return "MODEL.GRAPH.EDGE_ERROR";
      }
      if (rule == korvant::repeated_arc::keep_last || weight < found->second) {
        found->second = weight;
      }
      return "";
    }
    if (edges.size() == edge_room) {
      return "MODEL.GRAPH.OVERFLOW";
    }
    holes > 0 ? --holes : ++pool_top;
    edges[{from, to}] = weight;
    return "";
  }
  void clear_edges() {
    edges.clear();
    pool_top = 0;
    holes = 0;
  }

  [[nodiscard]] bool has(int key) const {
    return std::any_of(vertices.begin(), vertices.end(), [&](const vertex& v) { return v.key == key; });
  }
  [[nodiscard]] std::vector<int> successors(int key) const {
    std::vector<int> keys;
    for (const vertex& v : vertices) {
      if (edges.count({key, v.key}) != 0) {
        keys.push_back(v.key);
      }
    }
    return keys;
  }
};

constexpr int key_universe = 8; // few keys, so that duplicates and absent keys are common
// The capacities the graph runs take, and the rooms of their key queues,
// which the inline forms are made for.
using graph_capacities = forms::capacities<1, 2, 5, 12>;
using rooms = forms::capacities<1, 2, 3, 4>;

// What the graph answers for one question: a value, or the name of an error.
template <typename Ask>
std::string answer(Ask ask) {
  try {
    return ask();
  } catch (const korvant::error& raised) {
    return raised.full_name();
  }
}

std::string model_vertex(const graph_model& m, int key) {
  for (const vertex& v : m.vertices) {
    if (v.key == key) {
      return std::to_string(v.payload) + (m.marks.count(key) != 0 ? "*" : "");
    }
  }
  return "MODEL.GRAPH.VERTEX_ERROR";
}

std::string model_weight(const graph_model& m, int from, int to) {
  if (!m.has(from) || !m.has(to)) {
    return "MODEL.GRAPH.VERTEX_ERROR";
  }
  const auto found = m.edges.find({from, to});
  return found == m.edges.end() ? "MODEL.GRAPH.EDGE_ERROR" : std::to_string(found->second);
}

std::string keys_text(const std::vector<int>& keys) {
  std::string text;
  for (const int key : keys) {
    text += std::to_string(key) + ' ';
  }
  return text;
}

template <typename Queue>
std::string drained(Queue& q) {
  std::vector<int> keys;
  int key = 0;
  while (!q.empty()) {
    q.dequeue(key);
    keys.push_back(key);
  }
  return keys_text(keys);
}

// Compares everything the public operations show for every key and pair;
// Capacities lists the graph's capacity, for the key queue made as big.
template <typename Form, typename Instance, typename Capacities = graph_capacities, typename Graph>
void expect_same(const Graph& g, const graph_model& m, const std::string& where) {
  ASSERT_EQ(static_cast<std::size_t>(g.size()), m.vertices.size()) << where;
  ASSERT_EQ(g.num_vertices(), g.size()) << where;
  ASSERT_EQ(g.empty(), m.vertices.empty()) << where;
  ASSERT_EQ(static_cast<std::size_t>(g.num_edges()), m.edges.size()) << where;
  // The vertices in the order they were added, each with its key.
  std::string walked;
  std::string modelled;
  for (const auto& [key, v] : g.vertices()) {
    walked += std::to_string(key) + ':' + std::to_string(v.key) + '/' + std::to_string(v.payload) + ' ';
  }
  for (const vertex& v : m.vertices) {
    modelled += std::to_string(v.key) + ':' + std::to_string(v.key) + '/' + std::to_string(v.payload) + ' ';
  }
  ASSERT_EQ(walked, modelled) << where;
  // Every edge, by source and then target in slot order, with weights.
  std::string all_walked;
  std::string all_modelled;
  for (const auto& [from, to, weight] : g.edges()) {
    all_walked += std::to_string(from) + '>' + std::to_string(to) + '=' + std::to_string(weight) + ' ';
  }
  for (const vertex& v : m.vertices) {
    for (const int to : m.successors(v.key)) {
      all_modelled += std::to_string(v.key) + '>' + std::to_string(to) + '=' +
                      std::to_string(m.edges.at({v.key, to})) + ' ';
    }
  }
  ASSERT_EQ(all_walked, all_modelled) << where;
  ASSERT_EQ(g.negative_weights(),
            static_cast<std::size_t>(
                std::count_if(m.edges.begin(), m.edges.end(), [](const auto& e) { return e.second < 0; })))
      << where;
  // Each vertex's edges, in the order of their targets' slots, with weights.
  for (int from = 0; from < key_universe; ++from) {
    const std::string edges = answer([&] {
      std::string text;
      for (const auto& [to, weight] : g.out_edges(from)) {
        text += std::to_string(to) + '=' + std::to_string(weight) + ' ';
      }
      return text;
    });
    std::string expected = "MODEL.GRAPH.VERTEX_ERROR";
    if (m.has(from)) {
      expected.clear();
      for (const int to : m.successors(from)) {
        expected += std::to_string(to) + '=' + std::to_string(m.edges.at({from, to})) + ' ';
      }
    }
    ASSERT_EQ(edges, expected) << where << ", edges out of " << from;
  }
  Form::template queue<typename Instance::key_queue, Capacities>(static_cast<int>(m.capacity), [&](auto& q) {
    for (int from = 0; from < key_universe; ++from) {
      const std::string shown = answer([&] {
        vertex v{-1, -1};
        g.retrieve(from, v);
        return std::to_string(v.payload) + (g.marked(from) ? "*" : "");
      });
      ASSERT_EQ(shown, model_vertex(m, from)) << where << ", vertex " << from;
      const std::string listed = answer([&] {
        g.get_adjacent_vertices(from, q);
        return drained(q);
      });
      ASSERT_EQ(listed, m.has(from) ? keys_text(m.successors(from)) : "MODEL.GRAPH.VERTEX_ERROR")
          << where << ", successors of " << from;
      for (int to = 0; to < key_universe; ++to) {
        ASSERT_EQ(answer([&] {
                    return std::to_string(g.weight_of({from, to}));
                  }),
                  model_weight(m, from, to))
            << where << ", edge " << from << " -> " << to;
      }
    }
  });
}

// One random operation on both; the graph must answer as the model does.
template <typename Form, typename Instance, typename Graph>
void random_step(std::mt19937& random, Graph& g, graph_model& m, const std::string& where) {
  const int a = static_cast<int>(random() % key_universe);
  const int b = static_cast<int>(random() % key_universe);
  const int value = static_cast<int>(random() % 100);
  // Some weights below zero, which the graph counts.
  const int weight = value - 20;
  const std::string vertex_error = "MODEL.GRAPH.VERTEX_ERROR";
  const auto rule = static_cast<korvant::repeated_arc>(random() % 3);
  switch (random() % 15) {
  case 0:
    if (random() % 8 == 0) { // rarely: a clear empties everything
      g.clear();
      m.vertices.clear();
      m.clear_edges();
      m.marks.clear();
    }
    break;
  case 1:
  case 2: {
    const std::string expected = m.refusal(a);
    ASSERT_EQ(answer([&] {
                g.add_vertex({a, value});
                return std::string{};
              }),
              expected)
        << where << ", add_vertex " << a;
    if (expected.empty()) {
      m.vertices.push_back({a, value});
    }
    break;
  }
  case 3:
  case 4: {
    // By default, and under each rule for an edge defined already.
    graph_model after = m;
    const std::string expected = m.has(a) && m.has(b) ? after.put(a, b, weight, rule) : vertex_error;
    ASSERT_EQ(answer([&] {
                if (random() % 2 == 0 && rule == korvant::repeated_arc::keep_last) {
                  g.add_edge({a, b}, weight);
                } else {
                  g.add_edge({a, b}, weight, rule);
                }
                return std::string{};
              }),
              expected)
        << where << ", add_edge " << a << " -> " << b << " by rule " << static_cast<int>(rule);
    if (expected.empty()) {
      m = after;
    }
    break;
  }
  case 5: {
    // A two-way link: both edges, or nothing.
    graph_model after = m;
    std::string expected = m.has(a) && m.has(b) ? "" : vertex_error;
    if (expected.empty() && rule == korvant::repeated_arc::refuse &&
        (m.edges.count({a, b}) != 0 || m.edges.count({b, a}) != 0)) {
      expected = "MODEL.GRAPH.EDGE_ERROR";
    }
    const std::size_t fresh =
        (m.edges.count({a, b}) == 0 ? 1U : 0U) + (a != b && m.edges.count({b, a}) == 0 ? 1U : 0U);
    if (expected.empty() && m.edges.size() + fresh > m.edge_room) {
      expected = "MODEL.GRAPH.OVERFLOW";
    }
    if (expected.empty()) {
      (void)after.put(a, b, weight, rule);
      (void)after.put(b, a, weight, rule);
    }
    ASSERT_EQ(answer([&] {
                g.add_two_way({a, b}, weight, rule);
                return std::string{};
              }),
              expected)
        << where << ", add_two_way " << a << " -- " << b << " by rule " << static_cast<int>(rule);
    if (expected.empty()) {
      m = after;
    }
    break;
  }
  case 12:
  case 13: {
    std::string expected = m.has(a) && m.has(b) ? "" : vertex_error;
    if (expected.empty() && m.edges.count({a, b}) == 0) {
      expected = "MODEL.GRAPH.EDGE_ERROR";
    }
    ASSERT_EQ(answer([&] {
                g.remove_edge({a, b});
                return std::string{};
              }),
              expected)
        << where << ", remove_edge " << a << " -> " << b;
    if (expected.empty()) {
      m.edges.erase({a, b});
      ++m.holes;
    }
    break;
  }
  case 14: {
    // The vertices after it move down a slot; with numbered keys only the
    // last can go. Its edges' room becomes holes for add_edge.
    const bool last = !m.vertices.empty() && m.vertices.back().key == a;
    const std::string expected = m.has(a) && (!m.numbered || last) ? "" : vertex_error;
    ASSERT_EQ(answer([&] {
                if (random() % 2 == 0) {
                  g.remove_vertex(a);
                  return std::string{};
                }
                return g.try_remove_vertex(a) ? std::string{} : vertex_error;
              }),
              expected)
        << where << ", remove_vertex " << a;
    if (expected.empty()) {
      std::erase_if(m.vertices, [&](const vertex& v) { return v.key == a; });
      m.holes += std::erase_if(
          m.edges, [&](const auto& edge) { return edge.first.first == a || edge.first.second == a; });
      m.marks.erase(a);
    }
    break;
  }
  case 6: {
    // A queue of random room: the listing may overflow, keeping the first keys.
    const auto room = static_cast<std::size_t>(1 + random() % 4);
    Form::template queue<typename Instance::key_queue, rooms>(static_cast<int>(room), [&](auto& q) {
      q.enqueue(99);
      std::string shown = answer([&] {
        g.get_adjacent_vertices(a, q);
        return std::string{};
      });
      shown += '|' + drained(q);
      std::string expected = "|99 ";
      if (m.has(a)) {
        std::vector<int> keys = m.successors(a);
        expected = keys.size() > room ? "MODEL.GRAPH.KEY_QUEUE.OVERFLOW|" : "|";
        keys.resize(std::min(keys.size(), room));
        expected += keys_text(keys);
      } else {
        expected = vertex_error + expected;
      }
      ASSERT_EQ(shown, expected) << where << ", get_adjacent_vertices " << a << " into room for " << room;
    });
    break;
  }
  case 7:
    if (random() % 2 == 0) {
      g.clear_all_marks();
      m.marks.clear();
      break;
    }
    {
      // A load of one to four arcs at once, repeats dealt with by rule
      // (refuse: all new, or none of them); the room past the pool's top.
      std::vector<typename Instance::arc_type> arcs;
      std::set<std::pair<int, int>> given;
      std::string expected;
      for (auto n = 1 + random() % 4; n > 0; --n) {
        const int from = static_cast<int>(random() % key_universe);
        const int to = static_cast<int>(random() % key_universe);
        arcs.push_back({from, to, static_cast<int>(random() % 100) - 20});
        if (!m.has(from) || !m.has(to)) {
          expected = vertex_error;
        } else if (expected.empty() && rule == korvant::repeated_arc::refuse &&
                   (m.edges.count({from, to}) != 0 || !given.insert({from, to}).second)) {
          expected = "MODEL.GRAPH.EDGE_ERROR";
        }
      }
      if (expected != vertex_error && arcs.size() > m.edge_room - m.pool_top) {
        expected = "MODEL.GRAPH.OVERFLOW";
      }
      ASSERT_EQ(answer([&] {
                  g.load_edges(arcs, rule);
                  return std::string{};
                }),
                expected)
          << where << ", load_edges of " << arcs.size() << " by rule " << static_cast<int>(rule);
      if (expected.empty()) {
        for (const auto& arc : arcs) {
          if (m.edges.count({arc.from, arc.to}) == 0) {
            ++m.pool_top; // a load takes no hole
            m.edges[{arc.from, arc.to}] = arc.weight;
          } else if (rule == korvant::repeated_arc::keep_last || arc.weight < m.edges[{arc.from, arc.to}]) {
            m.edges[{arc.from, arc.to}] = arc.weight;
          }
        }
      }
    }
    break;
  case 8:
  case 9:
    ASSERT_EQ(answer([&] {
                g.mark_vertex(a);
                return std::string{};
              }),
              m.has(a) ? "" : vertex_error)
        << where << ", mark_vertex " << a;
    if (m.has(a)) {
      m.marks.insert(a);
    }
    break;
  default:
    ASSERT_EQ(answer([&] {
                return std::to_string(g.weight_of({a, b}));
              }),
              model_weight(m, a, b))
        << where << ", weight_of " << a << " -> " << b;
  }
}

template <typename Form>
class GraphModel : public testing::Test {};
TYPED_TEST_SUITE(GraphModel, forms::graph_forms, forms::form_name);

template <typename Form, typename Instance>
void random_runs_match_the_model(bool numbered, std::span<const std::uint32_t> run_seeds = seeds) {
  for (const int capacity : {1, 2, 5, 12}) {
    for (const std::uint32_t seed : run_seeds) {
      Form::template graph<Instance, graph_capacities>(capacity, [&](auto& g) {
        std::mt19937 random{seed};
        graph_model m{static_cast<std::size_t>(capacity), {}, {}, {}, numbered};
        if constexpr (requires { g.max_edges(); }) {
          m.edge_room = static_cast<std::size_t>(g.max_edges());
        }
        for (int step = 0; step < steps; ++step) {
          const std::string where = "capacity " + std::to_string(capacity) + ", seed " +
                                    std::to_string(seed) + ", step " + std::to_string(step);
          random_step<Form, Instance>(random, g, m, where);
          if (testing::Test::HasFatalFailure()) {
            return;
          }
          if (step % 20 == 0) {
            expect_same<Form, Instance>(g, m, where);
            if (testing::Test::HasFatalFailure()) {
              return;
            }
          }
        }
      });
      if (testing::Test::HasFatalFailure()) {
        return;
      }
    }
  }
}

// Loads of many arcs at once, in random order, into a graph of 320
// vertices: a hub whose arcs reach a good part of the vertices, one with
// more arcs than a few but fewer than that, and many with a few; first into
// the graph without edges, then into the graph that has them, then a load
// that repeats one of the hub's arcs and must change nothing.
template <typename Form, typename Instance>
void large_loads_match_the_model(bool numbered) {
  constexpr int capacity = 320;
  for (const std::uint32_t seed : {1U, 2U, 3U}) {
    Form::template graph<Instance, forms::capacities<capacity>>(capacity, [&](auto& g) {
      std::mt19937 random{seed};
      graph_model m{capacity, {}, {}, {}, numbered};
      std::vector<int> keys(capacity);
      std::iota(keys.begin(), keys.end(), 0);
      if (!numbered) {
        std::shuffle(keys.begin(), keys.end(), random); // slots unlike keys
      }
      for (const int key : keys) {
        g.add_vertex({key, key + 5000});
        m.vertices.push_back({key, key + 5000});
      }
      const auto arcs_from = [&](int from, std::size_t count,
                                 std::vector<typename Instance::arc_type>& arcs) {
        std::vector<int> targets(capacity);
        std::iota(targets.begin(), targets.end(), 0);
        std::shuffle(targets.begin(), targets.end(), random);
        for (const int to : targets) {
          if (count == 0) {
            break;
          }
          if (m.edges.count({from, to}) == 0 && std::none_of(arcs.begin(), arcs.end(), [&](const auto& a) {
                return a.from == from && a.to == to;
              })) {
            arcs.push_back({from, to, static_cast<int>(random() % 1000)});
            --count;
          }
        }
      };
      for (int load = 0; load < 2; ++load) {
        std::vector<typename Instance::arc_type> arcs;
        arcs_from(keys[7], 100, arcs); // at least an eighth of the slots: counted by target
        arcs_from(keys[8], 36, arcs);  // more than 32, fewer than that: sorted by comparison
        for (int i = 0; i < 60; ++i) {
          arcs_from(static_cast<int>(random() % capacity), 1 + random() % 5, arcs);
        }
        std::shuffle(arcs.begin(), arcs.end(), random);
        g.load_edges(arcs);
        for (const auto& arc : arcs) {
          m.edges[{arc.from, arc.to}] = arc.weight;
        }
        expect_same<Form, Instance, forms::capacities<capacity>>(
            g, m, "seed " + std::to_string(seed) + ", load " + std::to_string(load));
        if (testing::Test::HasFatalFailure()) {
          return;
        }
      }
      std::vector<typename Instance::arc_type> again;
      arcs_from(keys[9], 50, again);
      const auto repeated = m.edges.lower_bound({keys[7], 0});
      again.push_back({repeated->first.first, repeated->first.second, 1});
      std::shuffle(again.begin(), again.end(), random);
      EXPECT_EQ(answer([&] {
                  g.load_edges(again, korvant::repeated_arc::refuse);
                  return std::string{};
                }),
                "MODEL.GRAPH.EDGE_ERROR");
      expect_same<Form, Instance, forms::capacities<capacity>>(
          g, m, "seed " + std::to_string(seed) + ", a load refused");
      // The same load with repeats within it too, kept the lighter, then
      // the last: merged over a graph that has edges.
      again.push_back({again[3].from, again[3].to, again[3].weight + 7});
      again.push_back({again[5].from, again[5].to, again[5].weight - 7});
      std::shuffle(again.begin(), again.end(), random);
      for (const auto rule : {korvant::repeated_arc::keep_lighter, korvant::repeated_arc::keep_last}) {
        g.load_edges(again, rule);
        for (const auto& arc : again) {
          const auto found = m.edges.find({arc.from, arc.to});
          if (found == m.edges.end() || rule == korvant::repeated_arc::keep_last ||
              arc.weight < found->second) {
            m.edges[{arc.from, arc.to}] = arc.weight;
          }
        }
        expect_same<Form, Instance, forms::capacities<capacity>>(g, m,
                                                                 "seed " + std::to_string(seed) +
                                                                     ", a load merged by rule " +
                                                                     std::to_string(static_cast<int>(rule)));
      }
    });
  }
}

TYPED_TEST(GraphModel, LargeLoadsMatchTheModel) {
  large_loads_match_the_model<TypeParam, model_graph>(false);
  large_loads_match_the_model<TypeParam, numbered_graph>(true);
}

TYPED_TEST(GraphModel, RandomRunsMatchTheModel) {
  random_runs_match_the_model<TypeParam, model_graph>(false);
}
TYPED_TEST(GraphModel, NumberedKeysMatchTheModel) {
  random_runs_match_the_model<TypeParam, numbered_graph>(true);
}
// The index's own paths (a key hashed, the table made again after a
// removal) on fewer seeds: the rest is the linear runs' code.
TYPED_TEST(GraphModel, HashedKeysMatchTheModel) {
  random_runs_match_the_model<TypeParam, hashed_graph>(false, std::span{seeds}.first(2));
}

} // namespace
