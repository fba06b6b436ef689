// Fault injection: element, vertex, key and weight types whose copies throw
// on a chosen copy, and a key function that throws on a chosen call. Every
// operation either completes or leaves the container as it was.
#include <korvant/graph.hpp>
#include <korvant/queue.hpp>
#include <korvant/spsc_queue.hpp>

#include <gtest/gtest.h>

#include "forms.hpp"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

struct injected_fault {};

// Counts down the copies and key calls still allowed; -1 lets all through.
int faults_in = -1;

void maybe_fail() {
  if (faults_in == 0) {
    faults_in = -1;
    throw injected_fault{};
  }
  if (faults_in > 0) {
    --faults_in;
  }
}

// A value whose copy construction and copy assignment may fail; the failing
// assignment has already overwritten the target, as one with only the basic
// guarantee may. Moves never fail.
struct fragile {
  int value = 0;

  fragile() = default;
  fragile(int v) : value(v) {} // NOLINT(google-explicit-constructor)
  fragile(const fragile& other) : value(other.value) { maybe_fail(); }
  fragile& operator=(const fragile& other) {
    value = other.value;
    maybe_fail();
    return *this;
  }
  fragile(fragile&&) noexcept = default;
  fragile& operator=(fragile&&) noexcept = default;
  ~fragile() = default;
  bool operator==(const fragile& other) const { return value == other.value; }
};

struct station {
  fragile id;
  fragile payload;
};

fragile station_key(const station& s) {
  maybe_fail();
  return s.id;
}

using fragile_queue = korvant::queue<fragile, korvant::instance{"FAULT.QUEUE"}>;
using fragile_handoff = korvant::spsc_queue<fragile, korvant::instance{"FAULT.HANDOFF"}>;
using fragile_graph =
    korvant::graph<station, fragile, fragile, station_key, korvant::instance{"FAULT.GRAPH"}>;

// The indexed lookup adds the hash and the key copies it keeps.
struct fragile_hash {
  std::size_t operator()(const fragile& key) const {
    maybe_fail();
    return static_cast<std::size_t>(key.value);
  }
};
using fragile_indexed_graph =
    korvant::graph<station, fragile, fragile, station_key, korvant::instance{"FAULT.INDEXED"},
                   korvant::indexed_lookup<fragile_hash>>;

// Runs operation with a fault at its first, second, ... copy or key call
// until it completes. After each fault, what observe shows must be what it
// showed before the call. Observing itself runs with faults off.
template <typename Container>
void each_fault(const std::function<void(Container&)>& build,
                const std::function<void(Container&)>& operation,
                const std::function<std::string(Container&)>& observe, const char* what) {
  for (int fault = 0;; ++fault) {
    const auto made = forms::make<Container>(4);
    Container& container = *made;
    build(container);
    const std::string before = observe(container);
    faults_in = fault;
    bool completed = false;
    try {
      operation(container);
      completed = true;
    } catch (const injected_fault&) {
    } catch (const korvant::error&) {
      completed = true; // the container's own error, past every fault point
    }
    faults_in = -1;
    if (completed) {
      EXPECT_GT(fault, 0) << what << ": no fault point was reached at all";
      return;
    }
    EXPECT_EQ(observe(container), before) << what << ", fault at copy or call " << fault;
  }
}

template <typename Queue>
std::string queue_contents(Queue& q) {
  // Whether it was full is seen before draining, which empties it.
  std::string text = q.full() ? "full:" : "";
  std::vector<int> items;
  fragile item;
  while (!q.empty()) {
    q.dequeue(item);
    items.push_back(item.value);
  }
  for (const int i : items) {
    q.enqueue(i);
    text += std::to_string(i) + ' ';
  }
  return text;
}

// Every test here runs over both forms of the containers.
template <typename Form>
class Faults : public testing::Test {};
TYPED_TEST_SUITE(Faults, forms::both, forms::form_name);

template <typename queue_type>
void queue_operations_are_all_or_nothing() {
  const auto two_held = [](queue_type& q) {
    q.enqueue(1);
    q.enqueue(2);
  };
  each_fault<queue_type>(
      two_held, [](auto& q) { q.enqueue(3); }, queue_contents<queue_type>, "enqueue");
  each_fault<queue_type>(
      two_held,
      [](auto& q) {
        fragile item{-1};
        q.dequeue(item);
      },
      queue_contents<queue_type>, "dequeue");
  // A full queue that fails to deliver is still full.
  each_fault<queue_type>(
      [](auto& q) {
        for (int i = 1; i <= 4; ++i) {
          q.enqueue(i);
        }
      },
      [](auto& q) {
        fragile item{-1};
        q.dequeue(item);
      },
      queue_contents<queue_type>, "dequeue from full");
  // Runs, where the queue takes them: a fault at any copy of a run leaves
  // every item of it where it was (3 offered, 2 fit; 3 asked, 2 held).
  if constexpr (requires(queue_type & q, fragile * items) {
                  q.enqueue_some(std::span<const fragile>{items, 1});
                }) {
    each_fault<queue_type>(
        two_held,
        [](auto& q) {
          const fragile run[] = {3, 4, 5};
          EXPECT_EQ(q.enqueue_some(run), 2);
        },
        queue_contents<queue_type>, "enqueue_some");
    each_fault<queue_type>(
        two_held,
        [](auto& q) {
          fragile into[3] = {-1, -1, -1};
          EXPECT_EQ(q.dequeue_some(into), 2);
        },
        queue_contents<queue_type>, "dequeue_some");
  }
}

TYPED_TEST(Faults, QueueOperationsAreAllOrNothing) {
  queue_operations_are_all_or_nothing<typename TypeParam::template queue_t<fragile_queue, 4>>();
}
// The hand-off queue from one thread; tests/spsc_stress_test.cpp injects the
// same faults on both sides of it at once.
TYPED_TEST(Faults, HandoffOperationsAreAllOrNothing) {
  queue_operations_are_all_or_nothing<typename TypeParam::template queue_t<fragile_handoff, 4>>();
}

// Runs filled or read in place: a fault of the caller's while it fills the
// claimed slots, or reads the items it looks at, leaves the queue as it was;
// the same slots are claimed again, the same items looked at again.
TYPED_TEST(Faults, HandoffRunsInPlaceChangeNothingUntilPublishedOrReleased) {
  using ints = korvant::spsc_queue<int, korvant::instance{"FAULT.INTS"}>;
  const auto made = forms::make<typename TypeParam::template queue_t<ints, 4>>(4);
  auto& q = *made;
  q.enqueue(1);
  q.enqueue(2);
  struct caller_fault {};
  const std::span<int> first = q.claim_some(2);
  ASSERT_EQ(first.size(), 2U);
  EXPECT_THROW(
      {
        first[0] = 3;
        throw caller_fault{};
      },
      caller_fault);
  EXPECT_EQ(q.length(), 2);
  const std::span<int> again = q.claim_some(2);
  EXPECT_EQ(again.data(), first.data());
  again[0] = 3;
  again[1] = 4;
  q.publish(1);
  EXPECT_EQ(q.length(), 3);
  const std::span<const int> held = q.peek_some(3);
  ASSERT_EQ(held.size(), 3U);
  EXPECT_THROW(
      {
        if (held[2] == 3) {
          throw caller_fault{};
        }
      },
      caller_fault);
  EXPECT_EQ(q.length(), 3);
  const std::span<const int> looked = q.peek_some(3);
  EXPECT_EQ(looked.data(), held.data());
  q.release(2);
  int last = 0;
  q.dequeue(last);
  EXPECT_EQ(last, 3);
  EXPECT_TRUE(q.empty());
}

template <typename Graph, typename Form>
std::string graph_contents(typename Form::template graph_t<Graph, 4>& g) {
  std::string text;
  const auto keys = forms::make<typename Form::template queue_t<typename Graph::key_queue, 4>>(4);
  auto& q = *keys;
  for (int key = 0; key < 5; ++key) {
    try {
      station s{-1, -1};
      g.retrieve(key, s);
      text += std::to_string(s.payload.value) + (g.marked(key) ? "* " : " ");
      g.get_adjacent_vertices(key, q);
      fragile next;
      while (!q.empty()) {
        q.dequeue(next);
        text +=
            "->" + std::to_string(next.value) + ':' + std::to_string(g.weight_of({key, next}).value) + ' ';
      }
    } catch (const typename Graph::vertex_error&) {
      text += "- ";
    }
  }
  return text;
}

template <typename Graph, typename Form>
void graph_operations_are_all_or_nothing() {
  using graph_type = typename Form::template graph_t<Graph, 4>;
  const auto three_stations = [](graph_type& g) {
    for (int key = 1; key <= 3; ++key) {
      g.add_vertex({key, 10 * key});
    }
    g.add_edge({1, 2}, 12);
    g.mark_vertex(3);
  };
  struct operation {
    const char* what;
    std::function<void(graph_type&)> call;
  };
  const std::vector<operation> operations{
      {"add_vertex",
       [](auto& g) {
         g.add_vertex({4, 40});
       }},
      {"add_vertex, key present",
       [](auto& g) {
         g.add_vertex({3, 99});
       }},
      {"add_edge, new",
       [](auto& g) {
         g.add_edge({3, 1}, 31);
       }},
      {"add_edge, overwrite",
       [](auto& g) {
         g.add_edge({1, 2}, 21);
       }},
      {"retrieve",
       [](auto& g) {
         station s{-1, -1};
         g.retrieve(3, s);
       }},
      {"weight_of",
       [](auto& g) {
         (void)g.weight_of({1, 2});
       }},
      {"mark_vertex", [](auto& g) { g.mark_vertex(2); }},
      {"marked", [](auto& g) { (void)g.marked(3); }},
      {"get_adjacent_vertices",
       [](auto& g) {
         const auto q = forms::make<typename Form::template queue_t<typename Graph::key_queue, 4>>(4);
         g.get_adjacent_vertices(1, *q);
       }},
      {"contains", [](auto& g) { (void)g.contains(2); }},
      {"try_add_vertex",
       [](auto& g) {
         (void)g.try_add_vertex({4, 40});
       }},
      {"try_weight_of",
       [](auto& g) {
         (void)g.try_weight_of({1, 2});
       }},
  };
  for (const operation& op : operations) {
    each_fault<graph_type>(three_stations, op.call, graph_contents<Graph, Form>, op.what);
  }
}

// The graph's, over every form and storage.
template <typename Form>
class GraphFaults : public testing::Test {};
TYPED_TEST_SUITE(GraphFaults, forms::graph_forms, forms::form_name);

TYPED_TEST(GraphFaults, GraphOperationsAreAllOrNothing) {
  graph_operations_are_all_or_nothing<fragile_graph, TypeParam>();
}
TYPED_TEST(GraphFaults, IndexedGraphOperationsAreAllOrNothing) {
  graph_operations_are_all_or_nothing<fragile_indexed_graph, TypeParam>();
}

// With a weight whose move may throw as well, overwriting an edge can only
// promise that the graph stays whole: every other fact is as it was, and the
// edge holds a weight. heavy has no move operations on purpose: moving falls
// back on the copy, which may throw.
struct heavy { // NOLINT(cppcoreguidelines-special-member-functions)
  int value = 0;
  heavy(int v) : value(v) {} // NOLINT(google-explicit-constructor)
  heavy(const heavy& other) : value(other.value) { maybe_fail(); }
  heavy& operator=(const heavy& other) {
    maybe_fail();
    value = other.value;
    return *this;
  }
  ~heavy() = default;
};
int plain_key(const int& v) { return v; }
using heavy_graph = korvant::graph<int, int, heavy, plain_key>;

TYPED_TEST(GraphFaults, OverwriteWithAThrowingMoveKeepsTheGraphWhole) {
  for (int fault = 0; fault < 2; ++fault) {
    const auto made = forms::make<typename TypeParam::template graph_t<heavy_graph, 3>>(3);
    auto& g = *made;
    g.add_vertex(1);
    g.add_vertex(2);
    g.add_edge({1, 2}, 12);
    g.add_edge({2, 1}, 21);
    faults_in = fault;
    try {
      g.add_edge({1, 2}, 99);
    } catch (const injected_fault&) {
    }
    faults_in = -1;
    const int now = g.weight_of({1, 2}).value;
    EXPECT_TRUE(now == 12 || now == 99) << now;
    EXPECT_EQ(g.weight_of({2, 1}).value, 21);
    EXPECT_THROW((void)g.weight_of({1, 1}), heavy_graph::edge_error);
  }
}

} // namespace
