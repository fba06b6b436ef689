// No operation of a queue or a graph allocates after creation: global
// operator new is replaced here and counted around every call, error paths
// included. (An exception object comes from the C++ runtime's own allocator,
// not from operator new, and is not the containers' doing.)
#include <korvant/algorithms.hpp>
#include <korvant/components.hpp>
#include <korvant/graph.hpp>
#include <korvant/queue.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

namespace {
// Running count of calls to the two operator new functions below that do the work. The array forms
// forward to those two, so a request counts once. The count is never reset: readers take the
// difference between two readings. It is a plain integer with no lock, so the counts hold only
// while one thread allocates.
std::size_t allocations = 0;

// Windows' C library has no aligned_alloc; its aligned blocks have their own free.
void* aligned_allocate(std::size_t align, std::size_t size) {
#if defined(_WIN32)
  // The size comes first here and the alignment second, the reverse of std::aligned_alloc below.
  return _aligned_malloc(size, align);
#else
  // std::aligned_alloc is given a size that is a multiple of the alignment, so the request is
  // rounded up: 100 bytes at 64 become 163 / 64 * 64 = 128.
  return std::aligned_alloc(align, (size + align - 1) / align * align);
#endif
}
void aligned_release(void* memory) {
#if defined(_WIN32)
  // A block from _aligned_malloc may not go to free, which is why the aligned deletes below come
  // through this function.
  _aligned_free(memory);
#else
  std::free(memory);
#endif
}
} // namespace

// Every replaceable form that allocates, aligned ones included: the default
// memory resource asks for its storage with an alignment.
void* operator new(std::size_t size) {
  // Counted before the attempt, so a request that fails is counted too.
  ++allocations;
  // malloc(0) may return null, which would read as a failure, while operator new must give a real
  // pointer even for size 0. One byte is asked for instead.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  ++allocations;
  // std::align_val_t is a scoped enumeration, so it turns into a number only by a cast.
  const auto align = static_cast<std::size_t>(alignment);
  if (void* memory = aligned_allocate(align, size)) {
    return memory;
  }
  throw std::bad_alloc();
}
// Forwards without counting; adding to the counter here as well would count each array twice.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
// The deletes leave the counter alone, so releasing memory never hides an allocation. Each must
// match its operator new: the plain forms free what malloc gave, and the forms with an alignment
// go through aligned_release.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { aligned_release(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { aligned_release(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { aligned_release(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { aligned_release(memory); }

namespace {

// How many times calling allocates, whether it returns or throws.
template <typename Call>
std::size_t allocations_in(Call call) {
  // The reading is taken after the callable has been copied into the parameter, so whatever
  // copying a std::function allocates is not charged to the call.
  const std::size_t before = allocations;
  try {
    call();
  } catch (...) { // NOLINT(bugprone-empty-catch): only the count matters here
  }
  return allocations - before;
}

// A vertex that is more than a key, and whose own copies do not allocate.
struct station {
  int id;
  // The characters lie inside the object, so copying a station copies bytes and needs no heap,
  // unlike a std::string member.
  std::array<char, 40> name;
};
int station_id(const station& s) { return s.id; }

using numbers = korvant::queue<int, korvant::instance{"ALLOC.NUMBERS"}>;
using lines = korvant::graph<station, int, long, station_id, korvant::instance{"ALLOC.LINES"}>;
using indexed_lines = korvant::graph<station, int, long, station_id, korvant::instance{"ALLOC.INDEXED"},
                                     korvant::indexed_lookup<>>;

TEST(NoAllocation, QueueOperations) {
  const std::size_t at_start = allocations;
  numbers::queue_type q{3};
  // The difference is taken before any helper runs, because q has to outlive the measurement.
  EXPECT_EQ(allocations - at_start, 1U) << "creation takes its storage at once, from the default resource";
  int item = 0;
  // The queue is still empty, so this takes the error path; allocations_in swallows the exception
  // and still returns the count.
  EXPECT_EQ(allocations_in([&] { q.dequeue(item); }), 0U) << "underflow";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(allocations_in([&] { q.enqueue(i); }), 0U);
  }
  // The loop above filled all three slots, so a fourth item has no room.
  EXPECT_EQ(allocations_in([&] { q.enqueue(9); }), 0U) << "overflow";
  EXPECT_EQ(allocations_in([&] { (void)q.full(); }), 0U);
  EXPECT_EQ(allocations_in([&] { q.dequeue(item); }), 0U);
  EXPECT_EQ(allocations_in([&] { (void)q.empty(); }), 0U);
  EXPECT_EQ(allocations_in([&] { q.clear(); }), 0U);
  EXPECT_EQ(allocations_in([&] { (void)q.try_enqueue(1); }), 0U);
  EXPECT_EQ(allocations_in([&] { (void)q.try_dequeue(item); }), 0U);
  // The try_ pair above left the queue empty. One item goes in, uncounted, so that front and the
  // walk below have something to read.
  q.enqueue(5);
  // With only 5 held this gives 1 + 5 + 1 = 7.
  EXPECT_EQ(allocations_in([&] { item = q.length() + q.front() + (q.try_front() != nullptr ? 1 : 0); }), 0U);
  EXPECT_EQ(allocations_in([&] {
              for (const int held : q) {
                item += held;
              }
            }),
            0U);
  // Takes out the 5, so that the front call below meets an empty queue.
  q.dequeue(item);
  EXPECT_EQ(allocations_in([&] { (void)q.front(); }), 0U) << "underflow";
}

// A graph of either storage with room for `vertices` vertices (and as many
// edges as a matrix would hold).
template <typename GraphType>
std::unique_ptr<GraphType> graph_of_room(int vertices) {
  // A graph that can be made from two ints also takes a number of edges, and gets the square of
  // the vertices: 2 give 4, 8 give 64. The choice is made at compile time, so the constructor a
  // type lacks is never compiled for it.
  if constexpr (std::is_constructible_v<GraphType, int, int>) {
    return std::make_unique<GraphType>(vertices, vertices * vertices);
  } else {
    return std::make_unique<GraphType>(vertices);
  }
}

// Makes a graph with room for two vertices and runs a table of calls on it, expecting none to
// allocate. The calls share one graph, queue and output vertex, and each relies on the state left
// by those before it, so a row that is moved or added can turn a later success into an error, or
// the reverse.
template <typename Graph, typename GraphType = typename Graph::graph_type>
void no_graph_operation_allocates() {
  const station a{1, {'a'}};
  const station b{2, {'b'}};
  const station c{3, {'c'}};
  const std::size_t before_made = allocations;
  const auto made = graph_of_room<GraphType>(2);
  // The exact number of allocations is checked only for the graph type with a matrix; the sparse
  // one skips this and only has its operations counted.
  if constexpr (std::is_same_v<GraphType, typename Graph::graph_type>) {
    // As docs/graph.md counts them: slots, flags, marks and the matrix, and
    // with the indexed lookup the keys and the table too (and one for the
    // object itself, made here on the heap).
    const std::size_t arrays = std::is_same_v<typename Graph::lookup_type, korvant::linear_lookup> ? 4 : 6;
    // make_unique adds one for the graph object: 5 in all with the linear lookup, 7 with the
    // indexed one.
    EXPECT_EQ(allocations - before_made, arrays + 1);
  }
  GraphType& g = *made;
  // Room for one key only: vertex 1 gets edges to 2 and to itself, so asking for its neighbours
  // overflows this queue.
  typename Graph::key_queue::queue_type q{1};
  station out{0, {}};
  // Each call in turn, successful or not.
  const struct {
    const char* what;
    // Any storage a std::function needs for its captures is taken while the table is built, before
    // the first count.
    std::function<void()> call;
  } calls[] = {
      {"retrieve on empty", [&] { g.retrieve(1, out); }},
      {"add_vertex", [&] { g.add_vertex(a); }},
      {"add_vertex again", [&] { g.add_vertex(b); }},
      {"add_vertex, key present", [&] { g.add_vertex(a); }},
      {"add_vertex, full", [&] { g.add_vertex(c); }},
      {"add_edge",
       [&] {
         g.add_edge({1, 2}, 12);
       }},
      {"add_edge, overwrite",
       [&] {
         g.add_edge({1, 2}, 21);
       }},
      {"add_edge, self",
       [&] {
         // Gives vertex 1 its second neighbour, which the overflow row further down depends on.
         g.add_edge({1, 1}, 11);
       }},
      {"add_edge, key absent",
       [&] {
         // Key 3 is absent because the graph was already full when c was offered.
         g.add_edge({1, 3}, 13);
       }},
      {"retrieve", [&] { g.retrieve(2, out); }},
      {"weight_of",
       [&] {
         (void)g.weight_of({1, 2});
       }},
      {"weight_of, no edge",
       [&] {
         (void)g.weight_of({2, 1});
       }},
      {"weight_of, key absent",
       [&] {
         (void)g.weight_of({3, 1});
       }},
      {"get_adjacent_vertices, overflow", [&] { g.get_adjacent_vertices(1, q); }},
      {"get_adjacent_vertices", [&] { g.get_adjacent_vertices(2, q); }},
      {"get_adjacent_vertices, key absent", [&] { g.get_adjacent_vertices(3, q); }},
      {"mark_vertex", [&] { g.mark_vertex(1); }},
      {"mark_vertex, key absent", [&] { g.mark_vertex(3); }},
      {"marked", [&] { (void)g.marked(1); }},
      {"clear_all_marks", [&] { g.clear_all_marks(); }},
      {"clear", [&] { g.clear(); }},
      {"add_vertex into a used slot", [&] { g.add_vertex(b); }},
      {"contains", [&] { (void)g.contains(2); }},
      {"edge_defined",
       [&] {
         (void)g.edge_defined({2, 2});
       }},
      {"try_add_vertex", [&] { (void)g.try_add_vertex(a); }},
      {"try_add_edge",
       [&] {
         (void)g.try_add_edge({1, 2}, 3);
       }},
      {"try_weight_of",
       [&] {
         (void)g.try_weight_of({1, 2});
       }},
      {"try_retrieve", [&] { (void)g.try_retrieve(3, out); }},
      {"try_get_adjacent_vertices", [&] { (void)g.try_get_adjacent_vertices(1, q); }},
      {"try_mark_vertex", [&] { (void)g.try_mark_vertex(1); }},
      {"try_marked", [&] { (void)g.try_marked(1); }},
      {"counts", [&] { (void)(g.size() + g.num_vertices() + g.num_edges() + (g.empty() ? 1 : 0)); }},
      {"walk of the vertices",
       [&] {
         for (const auto& [key, vertex] : g.vertices()) {
           out.id = key + vertex.id;
         }
       }},
      {"walk of the edges",
       [&] {
         // After the clear, the only edge added is from 1 to 2, so vertex 2 has none and this body
         // does not run; the count covers starting and ending an empty walk.
         for (const auto& [to, weight] : g.out_edges(2)) {
           out.id = to + static_cast<int>(weight);
         }
       }},
      {"walk of the edges, key absent", [&] { (void)g.out_edges(3); }},
      {"walk of every edge",
       [&] {
         for (const auto& [from, to, weight] : g.edges()) {
           out.id = from + to + static_cast<int>(weight);
         }
       }},
  };
  for (const auto& step : calls) {
    EXPECT_EQ(allocations_in(step.call), 0U) << step.what;
  }
}

// Every search runs in the workspace made before it, errors included, and
// whatever the keys: keys whose copy allocates are handed on by reference.
// The result queues' slots hold strings once filled, so each call is made
// once before it is counted (a string assigned over one as long reuses it).
template <typename Graph, typename GraphType = typename Graph::graph_type, typename KeyOf, typename VertexOf>
void no_search_allocates(KeyOf key_of, VertexOf vertex_of) {
  using searches = korvant::search<Graph, korvant::instance{"ALLOC.SEARCH"}>;
  const auto made = graph_of_room<GraphType>(8);
  GraphType& g = *made;
  // Six vertices in a graph with room for eight, so the searches run on one that is partly filled.
  for (int id = 1; id <= 6; ++id) {
    g.add_vertex(vertex_of(id));
  }
  for (int id = 1; id < 6; ++id) {
    // A chain from 1 to 6, each step of weight 2.
    g.add_edge({key_of(id), key_of(id + 1)}, 2);
  }
  // A shortcut that changes the cheapest way: 1 to 4 costs 6 along the chain and 5 directly, so 1
  // to 6 costs 5 + 2 + 2 = 9 instead of 10.
  g.add_edge({key_of(1), key_of(4)}, 5);
  typename searches::workspace_type work{8};
  // Too small for a graph with room for eight, for the row that tests that error.
  typename searches::workspace_type small{2};
  typename Graph::key_queue::queue_type out{8};
  // The keys are made here, outside the counted calls, because building a long string allocates.
  const auto first = key_of(1);
  const auto last = key_of(6);
  const auto absent = key_of(9);
  int visited = 0;
  const struct {
    const char* what;
    // The order of the rows matters: distance_to and route_to read the paths that shortest_paths
    // left in work, and component_of reads what strong_components left there.
    std::function<void()> call;
  } calls[] = {
      {"breadth_first", [&] { searches::breadth_first(g, first, work, out); }},
      {"breadth_first, callable",
       [&] { searches::breadth_first(g, first, work, [&](const auto&) { ++visited; }); }},
      {"depth_first", [&] { searches::depth_first(g, first, work, out); }},
      {"depth_first, callable",
       [&] { searches::depth_first(g, first, work, [&](const auto&) { ++visited; }); }},
      {"reachable", [&] { (void)searches::reachable(g, first, last, work); }},
      {"find_path", [&] { (void)searches::find_path(g, first, last, work, out); }},
      {"shortest_paths", [&] { searches::shortest_paths(g, first, work); }},
      {"distance_to", [&] { (void)searches::distance_to(g, work, last); }},
      {"route_to", [&] { (void)searches::route_to(g, work, last, out); }},
      {"topological_order", [&] { searches::topological_order(g, work, out); }},
      {"topological_order, callable",
       [&] { searches::topological_order(g, work, [&](const auto&) { ++visited; }); }},
      {"find_path, callable",
       [&] { (void)searches::find_path(g, first, last, work, [&](const auto&) { ++visited; }); }},
      {"shortest_path", [&] { (void)searches::shortest_path(g, first, last, work); }},
      {"shortest_path by A*",
       [&] { (void)searches::shortest_path(g, first, last, work, [](const auto&) { return 0; }); }},
      {"route_to, callable",
       [&] { (void)searches::route_to(g, work, last, [&](const auto&) { ++visited; }); }},
      {"find_cycle, none", [&] { (void)searches::find_cycle(g, work, [&](const auto&) { ++visited; }); }},
      {"connected_components", [&] { (void)korvant::connected_components(g, work); }},
      {"strong_components", [&] { (void)korvant::strong_components(g, work); }},
      {"component_of", [&] { (void)korvant::component_of(g, work, last); }},
      {"spanning_forest", [&] { (void)korvant::spanning_forest(g, work, [&](const auto&) { ++visited; }); }},
      {"small workspace", [&] { searches::breadth_first(g, first, small, out); }},
      {"absent key", [&] { (void)searches::reachable(g, first, absent, work); }},
  };
  for (const auto& step : calls) {
    (void)allocations_in(step.call);
    // The second run is the one counted; the uncounted run above has already filled the result
    // slots with strings of the same length.
    EXPECT_EQ(allocations_in(step.call), 0U) << step.what;
  }
  // parent_of hands back a copy of a key: the caller's own, which allocates
  // where such a key's copy does.
  const std::size_t key_copy = std::is_same_v<typename Graph::key_type, std::string> ? 1 : 0;
  EXPECT_EQ(allocations_in([&] { (void)searches::parent_of(g, work, last); }), key_copy) << "parent_of";
  // Closes the chain into a cycle. This has to come after the table, whose topological_order and
  // "find_cycle, none" rows need a graph without one.
  g.add_edge({last, first}, 1);
  EXPECT_EQ(allocations_in([&] { searches::topological_order(g, work, out); }), 0U) << "a cycle";
  EXPECT_EQ(allocations_in([&] { (void)searches::find_cycle(g, work, [&](const auto&) { ++visited; }); }), 0U)
      << "a cycle found";
}

// Keys far longer than a string's own small buffer: every copy allocates.
std::string long_key(int id) {
  // The number comes last, so two keys share a long beginning and differ only at the end.
  return "a stop whose name is long enough to allocate, number " + std::to_string(id);
}
struct stop {
  std::string name;
};
// Returns a reference, so reading a vertex's key copies nothing.
const std::string& stop_name(const stop& s) { return s.name; }
// Returns a copy, which allocates for a long name. A search over indexed_stops can therefore count
// 0 only if it does not call this function.
std::string stop_name_copy(const stop& s) { return s.name; }
using stops = korvant::graph<stop, std::string, int, stop_name, korvant::instance{"ALLOC.STOPS"}>;
using indexed_stops = korvant::graph<stop, std::string, int, stop_name_copy,
                                     korvant::instance{"ALLOC.ISTOPS"}, korvant::indexed_lookup<>>;

TEST(NoAllocation, Searches) {
  no_search_allocates<indexed_lines>([](int id) { return id; }, [](int id) { return station{id, {}}; });
  // Builds the stop from the same long_key the test passes as the key function; the two must agree
  // for an id, or the edges would name absent vertices.
  const auto long_stop = [](int id) { return stop{long_key(id)}; };
  no_search_allocates<stops>(long_key, long_stop);
  no_search_allocates<indexed_stops>(long_key, long_stop);
  no_search_allocates<indexed_lines, indexed_lines::sparse_graph_type>([](int id) { return id; },
                                                                       [](int id) {
                                                                         return station{id, {}};
                                                                       });
  no_search_allocates<stops, stops::sparse_graph_type>(long_key, long_stop);
}

// A load by long string keys names each edge by its keys, which are not
// copied: no edge_type is made.
TEST(NoAllocation, EdgesNamedByKeys) {
  // Runs the same load on each kind of graph. The strings a and b are made first and the vertices
  // added uncounted, so the counts cover only the naming of edges.
  const auto load = [](auto& g) {
    const std::string a = long_key(1);
    const std::string b = long_key(2);
    g.add_vertex(stop{a});
    g.add_vertex(stop{b});
    EXPECT_EQ(allocations_in([&] { g.add_edge(a, b, 1); }), 0U);
    EXPECT_EQ(allocations_in([&] { g.add_edge(b, a, 2); }), 0U);
    EXPECT_EQ(allocations_in([&] { (void)g.try_add_edge(a, a, 3); }), 0U);
    // The one allocation is the argument itself: the digits of 9 fit a string's small buffer, and
    // joining them to the long text allocates once. The graph adds nothing, though the key is
    // absent.
    EXPECT_EQ(allocations_in([&] { g.add_edge(a, long_key(9), 4); }), 1U) << "the caller's own key, absent";
    // The two directions carry different weights, 1 and 2, so keys swapped on the way in would
    // show here.
    EXPECT_EQ(g.weight_of({b, a}), 2);
  };
  stops::graph_type matrix{2};
  load(matrix);
  // Room for two vertices and four edges; the load stores three, since the one to the absent key
  // is refused.
  stops::sparse_graph_type lists{2, 4};
  load(lists);
  indexed_stops::graph_type indexed{2};
  load(indexed);
}

TEST(NoAllocation, GraphOperations) { no_graph_operation_allocates<lines>(); }
TEST(NoAllocation, IndexedGraphOperations) { no_graph_operation_allocates<indexed_lines>(); }
TEST(NoAllocation, SparseGraphOperations) {
  // The second argument replaces the default graph type, so the same table of calls runs over edge
  // lists, once for each lookup.
  no_graph_operation_allocates<lines, lines::sparse_graph_type>();
  no_graph_operation_allocates<indexed_lines, indexed_lines::sparse_graph_type>();
}

} // namespace
