// The test firmware: the containers at work on a Cortex-M4 (QEMU's
// mps2-an386 board) or a Cortex-M0 (its microbit board, with code for the
// Cortex-M0+), checked on the target itself. A SysTick interrupt feeds
// the hand-off queue while the main loop drains it; the searches over a
// routing graph, in both storages and two lookups, are checked against a
// search of the firmware's own; and every error goes through a handler that
// takes the run back to the check that raised it. The result goes to the
// host through semihosting: "PASSED", or each failure, and the exit status.
#define KORVANT_NO_MEMORY_RESOURCE 1
#include <korvant/algorithms.hpp>
#include <korvant/graph.hpp>
#include <korvant/queue.hpp>
#include <korvant/ranged.hpp>
#include <korvant/spsc_queue.hpp>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "board.hpp"

namespace {

int failures = 0;

void check(bool holds, const char* what) {
  if (!holds) {
    ++failures;
    board::write("FAILED: ");
    board::write(what);
    board::write("\n");
  }
}

// --- errors through a handler -------------------------------------------

std::jmp_buf back_to_check;
const char* raised_name = nullptr;
std::string_view raised_message;
// The stack a raise takes, from the call of the operation to the handler's
// entry: the caller's stack pointer before the call, and the handler's as
// it is entered.
std::uintptr_t stack_at_call = 0;
std::uintptr_t stack_at_handler = 0;
std::uintptr_t deepest_raise = 0;
const char* deepest_raise_name = "";

} // namespace

extern "C" [[noreturn]] void take_back_from(const korvant::error& failure, std::uintptr_t stack) {
  raised_name = failure.full_name();
  raised_message = failure.message();
  stack_at_handler = stack;
  std::longjmp(back_to_check, 1);
}

// The handler: hands its stack pointer on entry, before any frame of its own,
// to take_back_from. A call, not a branch: Thumb-1's branch reaches only 2 KB,
// and take_back_from never returns, so the link register it sets is no loss.
extern "C" [[gnu::naked, noreturn]] void take_back(const korvant::error& /*failure*/) {
  asm("mov r1, sp\n\tbl take_back_from");
}

namespace {

// The most stack call takes: the stack below the caller's is painted, call
// runs (through a pointer, so that its frame is its own), and the lowest
// word changed is how deep it went.
template <typename Call>
std::uintptr_t stack_taken(Call call) {
  void (*volatile run)() = +call;
  constexpr std::uint32_t paint = 0xA5A5A5A5U;
  // Far more than any call here takes, and well inside the 16 KB of RAM of
  // the smallest board.
  constexpr std::uintptr_t depth = 2048;
  std::uintptr_t top = 0;
  asm volatile("mov %0, sp" : "=r"(top));
  auto* const low = reinterpret_cast<volatile std::uint32_t*>(top - depth);
  const std::uintptr_t words = (depth - 64) / 4; // below what this frame may still push
  for (std::uintptr_t i = 0; i < words; ++i) {
    low[i] = paint;
  }
  run();
  std::uintptr_t untouched = 0;
  while (untouched < words && low[untouched] == paint) {
    ++untouched;
  }
  return depth - 4 * untouched;
}

// Runs call, which must raise the error named full_name through the handler,
// with a message that holds part. It is called through a pointer the compiler cannot see through, so that
// its frame is a caller's frame and every frame after it the raise's.
template <typename Call>
void expect_raise(Call call, const char* full_name, std::string_view part = {}) {
  void (*volatile run)() = +call;
  raised_name = nullptr;
  if (setjmp(back_to_check) == 0) {
    asm volatile("mov %0, sp" : "=r"(stack_at_call));
    run();
  }
  check(raised_name != nullptr && std::string_view{raised_name} == full_name, full_name);
  check(raised_message.find(part) != std::string_view::npos, part.empty() ? full_name : part.data());
  if (raised_name != nullptr && stack_at_call - stack_at_handler > deepest_raise) {
    deepest_raise = stack_at_call - stack_at_handler;
    deepest_raise_name = full_name;
  }
}

// --- the containers --------------------------------------------------------

using jobs = korvant::queue<int, korvant::instance{"FW.JOBS"}>;
constinit jobs::inline_queue_type<3> pending;

void queue_works() {
  // Round the ring several times, against a count of its own.
  int next_in = 0;
  int next_out = 0;
  for (int round = 0; round < 10; ++round) {
    while (pending.try_enqueue(next_in)) {
      ++next_in;
    }
    check(pending.full() && pending.length() == 3, "queue full after three");
    for (int taken = 0; taken <= round % 3; ++taken) {
      int item = -1;
      pending.dequeue(item);
      check(item == next_out++, "queue order across its wrap");
    }
  }
  int sum = 0;
  for (const int item : pending) {
    sum += item - next_out;
  }
  check(sum == (pending.length() - 1) * pending.length() / 2, "queue walk oldest first");
  pending.clear();
  expect_raise(
      [] {
        int item = 0;
        pending.dequeue(item);
      },
      "FW.JOBS.UNDERFLOW");
  pending.enqueue(1);
  pending.enqueue(2);
  pending.enqueue(3);
  expect_raise([] { pending.enqueue(4); }, "FW.JOBS.OVERFLOW");
  check(pending.front() == 1 && pending.length() == 3, "queue unchanged by its overflow");
}

// --- the hand-off queue, fed from the SysTick interrupt ---------------------

// Both forms: the one for any cores, and the one for an interrupt on the
// main loop's own core, which orders the hand-over by the compiler alone.
using samples = korvant::spsc_queue<std::uint32_t, korvant::instance{"FW.SAMPLES"}>;
using one_core_samples = korvant::spsc_queue<std::uint32_t, korvant::instance{"FW.ONE_CORE_SAMPLES"},
                                             korvant::handoff_cores::one_core>;
constinit samples::inline_queue_type<16> from_timer;
constinit one_core_samples::inline_queue_type<16> from_timer_on_one_core;
constexpr std::uint32_t samples_wanted = 3000;
volatile std::uint32_t samples_sent = 0;
volatile std::uint32_t ticks = 0;
volatile bool feeding_one_core = false;

// The producer: one sample a tick, or on every third tick a run of up to
// three filled in place. A full queue drops nothing: the tick tries again.
template <typename Queue>
void feed(Queue& queue) {
  ticks = ticks + 1;
  std::uint32_t next = samples_sent;
  if (next >= samples_wanted) {
    return;
  }
  if (ticks % 3 == 0) {
    const auto run = queue.claim_some(samples_wanted - next < 3 ? samples_wanted - next : 3);
    for (auto& sample : run) {
      sample = next++;
    }
    queue.publish(run.size());
  } else if (queue.try_enqueue(next)) {
    ++next;
  }
  samples_sent = next;
}

} // namespace

extern "C" void systick_handler() {
  if (feeding_one_core) {
    feed(from_timer_on_one_core);
  } else {
    feed(from_timer);
  }
}

namespace {

template <auto& queue>
void handoff_from_interrupt(const char* underflow) {
  samples_sent = 0;
  board::start_timer(2000);
  std::uint32_t expected = 0;
  bool in_order = true;
  std::uint32_t spins = 0;
  while (expected < samples_wanted && ++spins < 100'000'000) {
    // By turns: one at a time, or a run read where it lies.
    if (expected % 2 == 0) {
      std::uint32_t sample = 0;
      if (queue.try_dequeue(sample)) {
        in_order = in_order && sample == expected;
        ++expected;
      }
    } else {
      const auto run = queue.peek_some(4);
      for (const std::uint32_t sample : run) {
        in_order = in_order && sample == expected;
        ++expected;
      }
      queue.release(run.size());
    }
  }
  board::stop_timer();
  check(expected == samples_wanted, "every sample from the interrupt arrived");
  check(in_order, "samples from the interrupt in order, none twice");
  check(queue.empty(), "hand-off queue empty at the end");
  expect_raise(
      [] {
        std::uint32_t sample = 0;
        queue.dequeue(sample);
      },
      underflow);
}

// --- searches over a routing graph ------------------------------------------

constexpr int nodes = 22;
constexpr int same(int node) { return node; }
using metres = korvant::ranged<std::int32_t, 0, 1'000'000>;
using linear = korvant::graph<int, int, metres, same, korvant::instance{"FW.ROUTES"}>;
using numbered =
    korvant::graph<int, int, metres, same, korvant::instance{"FW.NUMBERED"}, korvant::dense_lookup<0>>;
constinit linear::inline_graph_type<nodes> matrix;
constinit numbered::inline_sparse_graph_type<nodes, 4 * nodes> lists;
using linear_search = korvant::search<linear, korvant::instance{"FW.SEARCH"}>;
using numbered_search = korvant::search<numbered, korvant::instance{"FW.LISTS"}>;
constinit linear_search::inline_workspace_type<nodes> matrix_work;
constinit numbered_search::inline_workspace_type<nodes> lists_work;
constinit linear::key_queue::inline_queue_type<nodes> matrix_route;
constinit numbered::key_queue::inline_queue_type<nodes> lists_route;

// A route table made at compile time: a constexpr function builds it and
// returns it by value, and the table, constexpr, lies in flash; a search
// reads it as a const graph, which it never writes, its workspace in RAM.
// Six stops on a ring, each road both ways, and one shortcut 0 -> 3.
using stops = numbered::inline_sparse_graph_type<6, 13>;
constexpr stops make_route_table() {
  stops table;
  for (int stop = 0; stop < 6; ++stop) {
    table.add_vertex(stop);
  }
  for (int stop = 0; stop < 6; ++stop) {
    table.add_two_way({stop, (stop + 1) % 6}, metres{100});
  }
  table.add_edge({0, 3}, metres{250});
  return table;
}
constexpr stops route_table = make_route_table();
constinit numbered_search::inline_workspace_type<6> table_work;

// The same links, as the firmware's own adjacency table.
int link_weight[nodes][nodes];

std::uint32_t random_state = 20261216;
std::uint32_t random_below(std::uint32_t bound) {
  random_state = random_state * 1664525U + 1013904223U;
  return (random_state >> 8U) % bound;
}

// The firmware's own Dijkstra, over the table: O(n²), nothing shared.
void own_distances(int from, int* distance) {
  bool done[nodes] = {};
  for (int i = 0; i < nodes; ++i) {
    distance[i] = -1;
  }
  distance[from] = 0;
  for (;;) {
    int nearest = -1;
    for (int i = 0; i < nodes; ++i) {
      if (!done[i] && distance[i] >= 0 && (nearest < 0 || distance[i] < distance[nearest])) {
        nearest = i;
      }
    }
    if (nearest < 0) {
      return;
    }
    done[nearest] = true;
    for (int to = 0; to < nodes; ++to) {
      const int w = link_weight[nearest][to];
      if (w >= 0 && (distance[to] < 0 || distance[nearest] + w < distance[to])) {
        distance[to] = distance[nearest] + w;
      }
    }
  }
}

template <typename Route>
int route_length(Route& route) {
  int length = 0;
  int before = -1;
  int node = 0;
  while (route.try_dequeue(node)) {
    if (before >= 0) {
      length += link_weight[before][node];
    }
    before = node;
  }
  return length;
}

void searches_agree() {
  for (int a = 0; a < nodes; ++a) {
    for (int b = 0; b < nodes; ++b) {
      link_weight[a][b] = -1;
    }
  }
  for (int node = 0; node < nodes; ++node) {
    matrix.add_vertex(node);
    lists.add_vertex(node);
  }
  // A ring road, and cross links at random.
  for (int node = 0; node < nodes; ++node) {
    link_weight[node][(node + 1) % nodes] = 100 + static_cast<int>(random_below(400));
  }
  for (int extra = 0; extra < 2 * nodes; ++extra) {
    const int a = static_cast<int>(random_below(nodes));
    const int b = static_cast<int>(random_below(nodes));
    link_weight[a][b] = 50 + static_cast<int>(random_below(900));
  }
  numbered::arc_type arcs[4 * nodes];
  int count = 0;
  for (int a = 0; a < nodes; ++a) {
    for (int b = 0; b < nodes; ++b) {
      if (link_weight[a][b] >= 0) {
        matrix.add_edge(a, b, link_weight[a][b]);
        arcs[count++] = {a, b, link_weight[a][b]};
      }
    }
  }
  lists.load_edges(std::span<const numbered::arc_type>{arcs, static_cast<std::size_t>(count)});
  check(matrix.num_edges() == count && lists.num_edges() == count, "both storages hold every link");
  for (int from = 0; from < nodes; ++from) {
    int distance[nodes];
    own_distances(from, distance);
    linear_search::shortest_paths(matrix, from, matrix_work);
    for (int to = 0; to < nodes; ++to) {
      const auto by_matrix = linear_search::distance_to(matrix, matrix_work, to);
      const auto by_lists = numbered_search::shortest_path(lists, from, to, lists_work);
      const bool reached = distance[to] >= 0;
      check(by_matrix.has_value() == reached && by_lists.has_value() == reached, "reachability agrees");
      if (reached) {
        check(*by_matrix == distance[to] && *by_lists == distance[to], "distances agree");
        (void)linear_search::route_to(matrix, matrix_work, to, matrix_route);
        (void)numbered_search::route_to(lists, lists_work, to, lists_route);
        check(route_length(matrix_route) == distance[to] && route_length(lists_route) == distance[to],
              "routes as long as the distance");
      }
    }
  }
  // Breadth first: the same order over either storage.
  int matrix_order[nodes];
  int lists_order[nodes];
  int seen = 0;
  linear_search::breadth_first(matrix, 0, matrix_work, [&](int node) { matrix_order[seen++] = node; });
  const int matrix_seen = seen;
  seen = 0;
  numbered_search::breadth_first(lists, 0, lists_work, [&](int node) { lists_order[seen++] = node; });
  check(seen == matrix_seen &&
            std::memcmp(matrix_order, lists_order, sizeof(int) * static_cast<unsigned>(seen)) == 0,
        "breadth first in the same order over both storages");
}

// --- every error through the handler ----------------------------------------

using small = korvant::graph<int, int, int, same, korvant::instance{"FW.SMALL"}>;
constinit small::inline_graph_type<3> tiny;
constinit small::inline_sparse_graph_type<3, 2> tiny_lists;
using small_search = korvant::search<small, korvant::instance{"FW.SMALL.SEARCH"}>;
constinit small_search::inline_workspace_type<3> tiny_work;
constinit small::key_queue::inline_queue_type<1> one_key;
constinit samples::inline_queue_type<1> one_sample;

void every_error_reaches_the_handler() {
  tiny.add_vertex(1);
  tiny.add_vertex(2);
  tiny.add_vertex(3);
  tiny.add_edge(1, 2, 5);
  tiny.add_edge(1, 1, 4);
  tiny.add_edge(2, 3, -1);
  tiny_lists.add_vertex(1);
  tiny_lists.add_vertex(2);
  expect_raise([] { tiny.add_vertex(1); }, "FW.SMALL.VERTEX_ERROR");
  expect_raise([] { tiny.add_vertex(4); }, "FW.SMALL.OVERFLOW", "graph.hpp:");
  expect_raise([] { tiny.add_edge(1, 9, 1); }, "FW.SMALL.VERTEX_ERROR");
  expect_raise([] { (void)tiny.weight_of({2, 1}); }, "FW.SMALL.EDGE_ERROR");
  expect_raise([] { tiny.get_adjacent_vertices(1, one_key); }, "FW.SMALL.KEY_QUEUE.OVERFLOW");
  expect_raise([] { (void)tiny.out_edges(7); }, "FW.SMALL.VERTEX_ERROR");
  expect_raise(
      [] {
        tiny_lists.add_edge(1, 2, 1);
        tiny_lists.add_edge(2, 1, 1);
        tiny_lists.add_edge(1, 1, 1);
      },
      "FW.SMALL.OVERFLOW");
  expect_raise(
      [] {
        const small::arc_type twice[] = {{2, 2, 1}, {2, 2, 1}};
        tiny.load_edges(twice, korvant::repeated_arc::refuse);
      },
      "FW.SMALL.EDGE_ERROR");
  expect_raise([] { small_search::shortest_paths(tiny, 1, tiny_work); }, "FW.SMALL.SEARCH.WEIGHT_ERROR");
  expect_raise([] { (void)small_search::find_path(tiny, 1, 3, tiny_work, one_key); },
               "FW.SMALL.SEARCH.CAPACITY_ERROR", "route of 3 vertices, result queue of 1");
  tiny.add_edge(3, 1, 1);
  expect_raise([] { small_search::topological_order(tiny, tiny_work, one_key); },
               "FW.SMALL.SEARCH.CAPACITY_ERROR");
  expect_raise([] { small_search::breadth_first(tiny, 9, tiny_work, one_key); }, "FW.SMALL.VERTEX_ERROR");
  expect_raise([] { (void)metres(2'000'000); }, "CONSTRAINT_ERROR");
  expect_raise(
      [] {
        one_sample.enqueue(1);
        one_sample.enqueue(2);
      },
      "FW.SAMPLES.OVERFLOW");
  expect_raise([] { lists.add_vertex(99); }, "FW.NUMBERED.VERTEX_ERROR");
  check(tiny.size() == 3 && tiny.num_edges() == 4, "the graph as it was after its errors");
}

extern "C" const char __ram_start[]; // memory.ld

void route_table_in_flash() {
  check(reinterpret_cast<std::uintptr_t>(&route_table) < reinterpret_cast<std::uintptr_t>(__ram_start),
        "the route table made at compile time lies in flash");
  check(route_table.num_edges() == 13, "the route table's roads");
  const auto far = numbered_search::shortest_path(route_table, 0, 3, table_work);
  check(far && far->value() == 250, "the shortcut is the shortest way to the far stop");
  const auto near = numbered_search::shortest_path(route_table, 5, 1, table_work);
  check(near && near->value() == 200, "two roads round the ring");
}

} // namespace

int main() {
  korvant::set_error_handler(take_back);
  queue_works();
  handoff_from_interrupt<from_timer>("FW.SAMPLES.UNDERFLOW");
  feeding_one_core = true;
  handoff_from_interrupt<from_timer_on_one_core>("FW.ONE_CORE_SAMPLES.UNDERFLOW");
  searches_agree();
  route_table_in_flash();
  every_error_reaches_the_handler();
  board::write("breadth first took ");
  board::write(stack_taken([] { linear_search::breadth_first(matrix, 0, matrix_work, matrix_route); }));
  board::write(" bytes of stack over the matrix, ");
  board::write(stack_taken([] { numbered_search::breadth_first(lists, 0, lists_work, lists_route); }));
  board::write(" over the lists; shortest paths ");
  board::write(stack_taken([] { linear_search::shortest_paths(matrix, 0, matrix_work); }));
  board::write(" and ");
  board::write(stack_taken([] { (void)numbered_search::shortest_path(lists, 0, nodes - 1, lists_work); }));
  board::write("\n");
  board::write("the deepest raise took ");
  board::write(deepest_raise);
  board::write(" bytes of stack before the handler: ");
  board::write(deepest_raise_name);
  board::write("\n");
  // A raise takes little stack before the handler: an error is a few words,
  // its message made in one buffer.
  // The deepest is a search's: its own frame holds the views of the graph
  // and the workspace and what a search that costs what it reaches keeps.
  check(deepest_raise <= 320, "a raise takes at most 320 bytes of stack before the handler");
  if (failures == 0) {
    board::write("PASSED: the containers on a " KORVANT_FIRMWARE_CORE "\n");
  } else {
    board::write("FAILED\n");
  }
  return failures == 0 ? 0 : 1;
}
