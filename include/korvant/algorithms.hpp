// korvant - searches over a bounded graph: traversal, reachability, shortest paths, topological order
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <concepts> // std::invocable, std::totally_ordered
#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint32_t
#include <iterator> // std::output_iterator
#include <memory>   // std::construct_at, std::destroy_at
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility> // std::exchange, std::move

#include <korvant/detail/bounded_text.hpp>
#include <korvant/detail/slot.hpp>
#include <korvant/detail/storage.hpp>
#include <korvant/detail/value_text.hpp>
#include <korvant/error.hpp>
#include <korvant/graph.hpp>
#include <korvant/queue.hpp>
#include <korvant/ranged.hpp>

namespace korvant {
namespace detail {

// A workspace with its capacity fixed at compile time has room for every
// vertex a graph with its capacity fixed can hold: otherwise the search
// could only fail, and fails to compile instead. The error names both
// capacities, as the arguments of this function.
template <std::size_t GraphCapacity, std::size_t WorkspaceCapacity>
constexpr bool inline_workspace_fits() {
  static_assert(GraphCapacity <= WorkspaceCapacity,
                "an inline workspace needs room for every vertex of the inline graph it searches: "
                "its capacity (WorkspaceCapacity) is below the graph's (GraphCapacity)");
  return true;
}

// a + b, or nothing when the sum leaves the weight type's range: a checked
// type's range, or a plain integer's.
template <typename Weight>
constexpr std::optional<Weight> try_add_weights(const Weight& a, const Weight& b) {
  if constexpr (is_ranged<Weight>::value) {
    typename Weight::rep sum{};
    if (__builtin_add_overflow(a.value(), b.value(), &sum) || sum < Weight::first || sum > Weight::last) {
      return std::nullopt;
    }
    return Weight{sum};
  } else if constexpr (std::is_integral_v<Weight>) {
    Weight sum{};
    if (__builtin_add_overflow(a, b, &sum)) {
      return std::nullopt;
    }
    return sum;
  } else {
    return a + b;
  }
}

// A workspace's record: where its last shortest paths are and from where,
// and the generation of each half of its per-vertex state.
struct paths_record {
  std::size_t half = 0;          // the half of the parents and distances they are in: 0 or the capacity
  std::size_t source = 0;        // their start
  bool present = false;          // whether there are any
  std::uint32_t generation[2]{}; // each half's: a slot stamped with it was touched by its last search
  std::uint32_t last = 0;        // the half of the last search: 0 or 1
  // The components found last (components.hpp), until the next search:
  // their kind, how many vertices they number, and the half whose parents
  // hold their numbers.
  std::uint8_t parts = 0;
  std::size_t parts_vertices = 0;
  std::size_t parts_half = 0;
};
enum parts_kind : std::uint8_t { no_parts, connected, strong };

struct workspace_probe;
struct workspace_access;

// What a search's keys may be handed to, beside a key queue: a callable
// taking each key (a visit, which may return whether to go on), or an output
// iterator. (A std::span of keys is a third form, taken as itself.)
template <typename Visit, typename Key>
concept key_visit = std::invocable<Visit&, const Key&>;
template <typename Out, typename Key>
concept key_iterator = std::output_iterator<Out, const Key&> && !key_visit<Out, Key>;

} // namespace detail

// A weight that shortest paths can add and compare, with a zero.
template <typename Weight>
concept path_weight = std::totally_ordered<Weight> && std::constructible_from<Weight, int> &&
    (detail::is_ranged<Weight>::value || requires(const Weight& a, const Weight& b) {
      { a + b } -> std::convertible_to<Weight>;
    });

// W is a workspace of the searches Search, in either form.
template <typename W, typename Search>
concept workspace_of = requires {
  typename W::search_type;
}
&&std::same_as<typename W::search_type, Search>;

// The searches over instances of korvant::graph, with the errors of the
// instance Site, over a graph of either form. Every search takes its working
// memory from a workspace made beforehand, with its capacity at creation
// (workspace_type, from a memory resource) or as a template argument
// (inline_workspace_type), like the containers, and allocates nothing while
// it runs. Usable in constant expressions where the graph is.
//
// A search costs what it reaches: the workspace stamps each vertex a search
// touches with that search's generation, so a search that reaches k
// vertices reads and writes the state of those k and of the edges out of
// them, never a pass over every vertex of the graph or the workspace (but
// topological_order, which orders every vertex).
//
// Every search takes a const graph: it keeps what it has visited in the
// workspace, and only a search given a graph that is not const leaves marks
// on it (below), so threads with workspaces of their own may search one
// const graph at once. Marks carry an epoch (graph.hpp), so a search sets
// exactly the marks of what it reached without unmarking the others one by
// one. A search keeps its state in the workspace until it has succeeded:
// one that raises, or whose visit throws, leaves the graph's marks, the
// caller's queues and the workspace's last shortest paths as they were.
//
// Keys go where the caller wants them: into a key queue (emptied first), a
// visit (a callable, which may return false to stop the search), an output
// iterator, or a std::span of keys.
//
//   using routes = korvant::graph<city, city, distance, cityname, korvant::instance{"APP.ROUTES"}>;
//   using searches = korvant::search<routes, korvant::instance{"APP.SEARCH"}>;
//   searches::workspace_type work{25};
//   searches::shortest_paths(map, city::atlanta, work);
//   std::optional<distance> far = searches::distance_to(map, work, city::utica);
template <typename Graph, instance Site = instance::anonymous("SEARCH")>
struct search {
  friend struct detail::workspace_access;
  // The graph instance searched.
  using unit_type = Graph;
  using key_type = typename Graph::key_type;
  using weight_type = typename Graph::weight_type;
  using key_queue = typename Graph::key_queue;

  // The graph holds more vertices than the workspace has room for, a result
  // queue has less room than the graph has vertices, or a route's queue or
  // span less room than the route; the message says both sizes.
  using capacity_error = instance_error<Site, "CAPACITY_ERROR", detail::search_unit>;
  // shortest_paths met an edge of negative weight; the message names the
  // weight and the edge by its two keys ("weight -3 of edge 1 -> 2").
  using weight_error = instance_error<Site, "WEIGHT_ERROR", detail::search_unit>;
  // topological_order met a cycle; the message names a key on it where keys
  // are integers or enumerations.
  using cycle_error = instance_error<Site, "CYCLE_ERROR", detail::search_unit>;

  // Working storage for searches of graphs of up to capacity vertices: per
  // vertex the order of visits, a state for the search under way, an
  // estimate (for A*), and two sets of parents, distances and generation
  // stamps, one holding the last shortest paths while the other is worked
  // in. Inside the object (Extent is the capacity), or (dynamic_extent)
  // taken at creation from a memory resource; never resized. A new
  // workspace is all zeroes: a constinit one needs no start-up code.
  template <std::size_t Extent>
  class basic_workspace_type {
  public:
    using search_type = search;
    // The capacity when fixed at compile time, else dynamic_extent.
    static constexpr std::size_t extent = Extent;

    constexpr basic_workspace_type() noexcept requires(detail::fixed_extent(Extent)) = default;

    // The view of another workspace, which every search works in: its arrays
    // through pointers, the record of its last shortest paths and its
    // generations shared. The code of a search is compiled once for every
    // capacity.
    template <std::size_t Other>
    requires(Extent == detail::view_extent) constexpr explicit basic_workspace_type(
        const basic_workspace_type<Other>& other) noexcept
        : capacity_{other.capacity_.value}, order_(other.order_), step_(other.step_),
          parents_(other.parents_), distances_(other.distances_),
          paths_(const_cast<paths_record*>(other.record())) {}

    // Storage taken here from resource, or from the default resource. A
    // capacity below 1 is a constraint_error at the caller's place.
    template <typename Resource>
    requires(Extent == dynamic_extent) basic_workspace_type(positive capacity, Resource* resource)
        : capacity_{static_cast<std::size_t>(capacity.value())}, order_(2 * capacity_.value, resource),
          step_(capacity_.value, resource), parents_(4 * capacity_.value, resource),
          distances_(3 * capacity_.value, resource) {}
    explicit basic_workspace_type(positive capacity) requires(Extent == dynamic_extent)
        : basic_workspace_type(capacity, index_array::default_resource()) {}

    // The forms with storage inside the object copy and move as values (a
    // constexpr function may return one). The form over a memory resource
    // does not copy but moves, as the graph does: the new workspace takes
    // the storage and the last search's results, allocating nothing, and
    // the one moved from is left with no room (capacity 0) and no results.
    template <std::size_t Moved = Extent>
    requires(Moved == dynamic_extent) basic_workspace_type(basic_workspace_type&& other)
    noexcept
        : capacity_{std::exchange(other.capacity_.value, 0)}, order_(detail::take_storage, other.order_),
          step_(detail::take_storage, other.step_), parents_(detail::take_storage, other.parents_),
          distances_(detail::take_storage, other.distances_), paths_(std::exchange(other.paths_, {})) {}
    template <std::size_t Moved = Extent>
    requires(Moved == dynamic_extent) basic_workspace_type& operator=(basic_workspace_type&& other) noexcept {
      if (this != &other) {
        std::destroy_at(this);
        std::construct_at(this, std::move(other));
      }
      return *this;
    }

    [[nodiscard]] constexpr std::int32_t capacity() const noexcept {
      return static_cast<std::int32_t>(capacity_.value);
    }

    // Bytes that a workspace of capacity vertices takes from its resource. A
    // capacity whose bytes cannot be counted is refused as the constructor
    // refuses it.
    static constexpr std::size_t storage_bytes(std::size_t capacity) requires(Extent == dynamic_extent) {
      const std::size_t both = detail::total_bytes(capacity, capacity);
      return detail::total_bytes(pair_array::bytes_for(both), index_array::bytes_for(capacity),
                                 link_array::bytes_for(detail::total_bytes(both, both)),
                                 distance_array::bytes_for(detail::total_bytes(both, capacity)));
    }

  private:
    friend struct search;
    template <std::size_t>
    friend class basic_workspace_type;
    friend struct detail::workspace_probe;
    friend struct detail::workspace_access;
    static constexpr std::size_t times(std::size_t n) {
      return detail::fixed_extent(Extent) ? n * Extent : Extent;
    }
    using index_array = detail::array_for<std::uint32_t, Extent>;
    using pair_array = detail::array_for<std::uint32_t, times(2)>;
    using link_array = detail::array_for<std::uint32_t, times(4)>;
    using distance_array = detail::array_for<detail::slot<weight_type>, times(3)>;

    // The record of the last shortest paths, or in a view the one it views.
    using paths_record = detail::paths_record;
    using record_holder = std::conditional_t<Extent == detail::view_extent, paths_record*, paths_record>;
    [[nodiscard]] constexpr const paths_record* record() const noexcept {
      if constexpr (Extent == detail::view_extent) {
        return paths_;
      } else {
        return &paths_;
      }
    }

    // The half of the per-vertex state that a search works in, and the one
    // that holds the last shortest paths.
    [[nodiscard]] constexpr std::size_t working() const noexcept {
      return paths_->half == 0 ? capacity_.value : 0;
    }
    [[nodiscard]] constexpr std::size_t kept() const noexcept { return paths_->half; }

    [[no_unique_address]] detail::capacity<Extent> capacity_;
    pair_array order_; // slots in the order reached: a search's queue or heap, then its settled vertices
    index_array step_; // per slot: its next edge, or its place in the heap, while touched
    // Per slot, in each half: the slot it was reached from (none for the
    // start); after them, the same way, the generation that touched it, and
    // a flag (zeroed with the workspace: zero is no generation). One array,
    // so that a view of the workspace, on a search's stack, holds one
    // pointer for both.
    link_array parents_;
    // Per slot, in each half: the best weight found to it; after them, per
    // slot, A*'s estimate of the distance left, asked once.
    distance_array distances_;
    record_holder paths_{};
  };

  // The workspace with a capacity given at creation (not with
  // KORVANT_NO_MEMORY_RESOURCE: see queue.hpp).
  using workspace_type = basic_workspace_type<dynamic_extent>;
  // Room for Capacity vertices inside the object.
  template <std::size_t Capacity>
  using inline_workspace_type = basic_workspace_type<Capacity>;

  // Visits every vertex reachable from `from`, breadth first, successors in
  // slot order, and hands each key to visit in the order visited (`from`
  // first). A visit that returns false (it may return void, or anything that
  // converts to bool) stops the search there. How many it visited. Marks:
  // afterwards exactly the visited vertices are marked. Raises the graph's vertex_error when `from`
  // is absent, capacity_error when the graph holds more vertices than work
  // has room for. If visit throws, the search ends there and the marks are
  // as they were. Cost: one lookup, and for each visited vertex one matrix
  // row or edge list.
  template <detail::key_visit<key_type> Visit>
  static constexpr std::size_t breadth_first(graph_of<Graph> auto& g, const key_type& from,
                                             workspace_of<search> auto& work, Visit&& visit) {
    return traverse<false>(
        g, from, work, [] {}, visit);
  }
  // The same, the keys enqueued into visited (emptied first). Also raises
  // capacity_error, before anything changes, when visited has less room than
  // the graph has vertices.
  static constexpr void breadth_first(graph_of<Graph> auto& g, const key_type& from,
                                      workspace_of<search> auto& work, queue_of<key_queue> auto& visited) {
    traverse<false>(g, from, work, emptied(g, visited), enqueuer(visited));
  }
  // The same, the keys written to out (an output iterator), or into the
  // first elements of a span, which must have room for every vertex of the
  // graph (capacity_error otherwise, before anything changes): how many.
  template <detail::key_iterator<key_type> Out>
  static constexpr std::size_t breadth_first(graph_of<Graph> auto& g, const key_type& from,
                                             workspace_of<search> auto& work, Out out) {
    return traverse<false>(
        g, from, work, [] {}, writer(out));
  }
  static constexpr std::size_t breadth_first(graph_of<Graph> auto& g, const key_type& from,
                                             workspace_of<search> auto& work, std::span<key_type> into) {
    return traverse<false>(g, from, work, fitted(g, into), writer(into.data()));
  }

  // Visits every vertex reachable from `from`, depth first: each vertex's
  // successors in slot order, each followed as far as it leads before the
  // next; each vertex visited as it is reached. Results, stop, marks,
  // errors and cost as breadth_first.
  template <detail::key_visit<key_type> Visit>
  static constexpr std::size_t depth_first(graph_of<Graph> auto& g, const key_type& from,
                                           workspace_of<search> auto& work, Visit&& visit) {
    return traverse<true>(
        g, from, work, [] {}, visit);
  }
  static constexpr void depth_first(graph_of<Graph> auto& g, const key_type& from,
                                    workspace_of<search> auto& work, queue_of<key_queue> auto& visited) {
    traverse<true>(g, from, work, emptied(g, visited), enqueuer(visited));
  }
  template <detail::key_iterator<key_type> Out>
  static constexpr std::size_t depth_first(graph_of<Graph> auto& g, const key_type& from,
                                           workspace_of<search> auto& work, Out out) {
    return traverse<true>(
        g, from, work, [] {}, writer(out));
  }
  static constexpr std::size_t depth_first(graph_of<Graph> auto& g, const key_type& from,
                                           workspace_of<search> auto& work, std::span<key_type> into) {
    return traverse<true>(g, from, work, fitted(g, into), writer(into.data()));
  }

  // Whether `to` can be reached from `from` (a vertex reaches itself).
  // Searches breadth first and stops at `to`: afterwards the vertices it
  // reached until then are marked. Raises vertex_error when either key is
  // absent, and capacity_error as breadth_first.
  static constexpr bool reachable(graph_of<Graph> auto& g, const key_type& from, const key_type& to,
                                  workspace_of<search> auto& work) {
    auto v = views(g, work);
    const std::size_t target = present(v.graph, to);
    const std::size_t start = present(v.graph, from);
    require_workspace(g, work);
    const pass p = begin(v.work);
    const explored seen = explore_breadth_first<false>(v.graph, v.work, p, start, stop_at(target));
    mark_listed(v.graph, v.work, seen.reached);
    return touched(v.work, p, target);
  }

  // One path from `from` to `to` with the fewest edges, its keys enqueued
  // into path from `from` to `to` (emptied first); false, with path empty,
  // when there is none. Marks as reachable; errors as reachable, and
  // capacity_error when path has less room than the path has vertices
  // (path and the marks are then as they were): a queue with room for the
  // route alone will do.
  static constexpr bool find_path(graph_of<Graph> auto& g, const key_type& from, const key_type& to,
                                  workspace_of<search> auto& work, queue_of<key_queue> auto& path) {
    return find_path_into(
               g, from, to, work, room_of(path), "result queue", [&path] { path.clear(); }, enqueuer(path)) !=
           0;
  }
  // The same, the keys handed to visit, written to out (an output iterator)
  // or into the first elements of a span (capacity_error when it is
  // shorter than the path): how many, 0 when there is no path.
  template <detail::key_visit<key_type> Visit>
  static constexpr std::size_t find_path(graph_of<Graph> auto& g, const key_type& from, const key_type& to,
                                         workspace_of<search> auto& work, Visit&& visit) {
    return find_path_into(
        g, from, to, work, unbounded, {}, [] {}, visit);
  }
  template <detail::key_iterator<key_type> Out>
  static constexpr std::size_t find_path(graph_of<Graph> auto& g, const key_type& from, const key_type& to,
                                         workspace_of<search> auto& work, Out out) {
    return find_path_into(
        g, from, to, work, unbounded, {}, [] {}, writer(out));
  }
  static constexpr std::size_t find_path(graph_of<Graph> auto& g, const key_type& from, const key_type& to,
                                         workspace_of<search> auto& work, std::span<key_type> into) {
    return find_path_into(
        g, from, to, work, into.size(), "result span", [] {}, writer(into.data()));
  }

  // Single-source shortest paths by weight from `from`, by Dijkstra's method
  // over the graph's edges: each round settles the nearest vertex not yet settled
  // (lowest slot first among equals), kept in a heap in the workspace, and
  // relaxes its edges. The result stays in work for distance_to, route_to
  // and parent_of until the next shortest_paths (or shortest_path) on it
  // succeeds. Marks: afterwards exactly the reachable vertices are marked.
  // Raises vertex_error when `from` is absent, capacity_error as
  // breadth_first, weight_error when an edge out of a reachable vertex has
  // a negative weight, and the weight type's range error (constraint_error)
  // exactly when the shortest distance to a reachable vertex lies outside
  // the weight type's range: a longer sum out of range never counts, since
  // it cannot be the shortest. Cost: per reachable vertex, one matrix row
  // or edge list and a heap step of log(vertices reached) (over a matrix
  // built for size, a scan of the slots instead of the heap, which costs
  // as much as the row).
  static constexpr void shortest_paths(graph_of<Graph> auto& g, const key_type& from,
                                       workspace_of<search> auto& work) requires path_weight<weight_type> {
    auto v = views(g, work);
    const std::size_t start = present(v.graph, from);
    require_workspace(g, work);
    (void)run_paths<false>(v.graph, v.work, start, none, no_heuristic{});
  }

  // The shortest distance from `from` to `to`, or nothing when `to` cannot
  // be reached: Dijkstra's method, stopped once `to` is settled. Afterwards
  // distance_to, route_to and parent_of answer for the vertices settled
  // before the stop (`to` and its route among them) as after shortest_paths,
  // and for every other vertex as for one unreachable; the marks are the
  // settled vertices. Raises as shortest_paths, but only for what the search
  // met before it stopped: vertex_error when either key is absent,
  // weight_error for a negative edge out of a settled vertex, and the range
  // error when the distance to `to` lies outside the weight type's range.
  // Cost: as shortest_paths over the vertices nearer than `to`.
  [[nodiscard]] static constexpr std::optional<weight_type>
  shortest_path(graph_of<Graph> auto& g, const key_type& from, const key_type& to,
                workspace_of<search> auto& work) requires path_weight<weight_type> {
    auto v = views(g, work);
    const std::size_t target = present(v.graph, to);
    const std::size_t start = present(v.graph, from);
    require_workspace(g, work);
    return run_paths<true>(v.graph, v.work, start, target, no_heuristic{});
  }

  // The same by A*: the vertex settled next is the one whose distance plus
  // remaining(key) is least, remaining being an estimate of the distance
  // from key to `to` that never exceeds it (admissible). It is asked once
  // for each vertex the search reaches. A good estimate (a distance as the
  // crow flies, over a road map) settles far fewer vertices than Dijkstra's
  // method; remaining = 0 is Dijkstra's method. Afterwards distance_to,
  // route_to and parent_of answer for `to` and the vertices on its route,
  // and for every other vertex as for one unreachable; the marks are the
  // vertices settled. Raises as shortest_path; an estimate whose sum with a
  // distance leaves the weight type's range counts as farther than any.
  template <typename Remaining>
  requires std::is_invocable_r_v<weight_type, const Remaining&, const key_type&>
  [[nodiscard]] static constexpr std::optional<weight_type>
  shortest_path(graph_of<Graph> auto& g, const key_type& from, const key_type& to,
                workspace_of<search> auto& work,
                const Remaining& remaining) requires path_weight<weight_type> {
    auto v = views(g, work);
    const std::size_t target = present(v.graph, to);
    const std::size_t start = present(v.graph, from);
    require_workspace(g, work);
    return run_paths<true>(v.graph, v.work, start, target, remaining);
  }

  // After shortest_paths on g with work, while g has gained no vertex: the
  // distance to `to`, or nothing when `to` is unreachable. Raises
  // vertex_error when `to` is absent.
  [[nodiscard]] static constexpr std::optional<weight_type>
  distance_to(const graph_of<Graph> auto& g, const workspace_of<search> auto& work, const key_type& to) {
    auto v = views(g, work);
    const std::size_t target = present(v.graph, to);
    if (!found_by_paths(v.work, target)) {
      return std::nullopt;
    }
    return v.work.distances_[v.work.kept() + target].load();
  }

  // After shortest_paths: the key of the vertex before `to` on its shortest
  // route, the next hop from `to` back towards the start; nothing for the
  // start itself and for a vertex that is unreachable. Raises vertex_error
  // when `to` is absent. One lookup.
  [[nodiscard]] static constexpr std::optional<key_type>
  parent_of(const graph_of<Graph> auto& g, const workspace_of<search> auto& work, const key_type& to) {
    auto v = views(g, work);
    const std::size_t target = present(v.graph, to);
    if (!found_by_paths(v.work, target) || target == v.work.paths_->source) {
      return std::nullopt;
    }
    return v.graph.key_at(v.work.parents_[v.work.kept() + target]);
  }

  // After shortest_paths: the keys of a shortest route from its start to `to`
  // enqueued into route (emptied first); false, with route empty, when `to`
  // is unreachable. Raises vertex_error when `to` is absent, capacity_error
  // when route has less room than the route has vertices (route is then as
  // it was): a queue with room for the route alone will do.
  static constexpr bool route_to(const graph_of<Graph> auto& g, workspace_of<search> auto& work,
                                 const key_type& to, queue_of<key_queue> auto& route) {
    return route_into(
               g, work, to, room_of(route), "result queue", [&route] { route.clear(); }, enqueuer(route)) !=
           0;
  }
  // The same, the keys handed to visit, written to out (an output iterator)
  // or into the first elements of a span (capacity_error when it is shorter
  // than the route): how many, 0 when `to` is unreachable.
  template <detail::key_visit<key_type> Visit>
  static constexpr std::size_t route_to(const graph_of<Graph> auto& g, workspace_of<search> auto& work,
                                        const key_type& to, Visit&& visit) {
    return route_into(
        g, work, to, unbounded, {}, [] {}, visit);
  }
  template <detail::key_iterator<key_type> Out>
  static constexpr std::size_t route_to(const graph_of<Graph> auto& g, workspace_of<search> auto& work,
                                        const key_type& to, Out out) {
    return route_into(
        g, work, to, unbounded, {}, [] {}, writer(out));
  }
  static constexpr std::size_t route_to(const graph_of<Graph> auto& g, workspace_of<search> auto& work,
                                        const key_type& to, std::span<key_type> into) {
    return route_into(
        g, work, to, into.size(), "result span", [] {}, writer(into.data()));
  }

  // Every vertex, each before all the vertices it has an edge to, enqueued
  // into order (emptied first): depth-first searches from each slot in turn,
  // the result the reverse of the order in which vertices finish. Marks:
  // afterwards every vertex is marked. Raises capacity_error as breadth_first
  // and when order is too small, and cycle_error when the graph has a cycle
  // (an edge from a vertex to itself is one); order and the marks are then
  // as they were. Cost: every vertex and edge.
  static constexpr void topological_order(graph_of<Graph> auto& g, workspace_of<search> auto& work,
                                          queue_of<key_queue> auto& order) {
    (void)order_into(
        g, work, [&g, &order] { require_room(g, order); }, [&order] { order.clear(); }, enqueuer(order));
  }
  // The same, the keys handed to visit, written to out (an output iterator)
  // or into the first elements of a span, which must have room for every
  // vertex (capacity_error otherwise, before anything changes): how many.
  template <detail::key_visit<key_type> Visit>
  static constexpr std::size_t topological_order(graph_of<Graph> auto& g, workspace_of<search> auto& work,
                                                 Visit&& visit) {
    return order_into(
        g, work, [] {}, [] {}, visit);
  }
  template <detail::key_iterator<key_type> Out>
  static constexpr std::size_t topological_order(graph_of<Graph> auto& g, workspace_of<search> auto& work,
                                                 Out out) {
    return order_into(
        g, work, [] {}, [] {}, writer(out));
  }
  static constexpr std::size_t topological_order(graph_of<Graph> auto& g, workspace_of<search> auto& work,
                                                 std::span<key_type> into) {
    return order_into(
        g, work, fitted(g, into), [] {}, writer(into.data()));
  }

private:
  friend struct detail::workspace_probe;

  static constexpr std::uint32_t none = 0xFFFFFFFFU;
  static constexpr std::size_t unbounded = static_cast<std::size_t>(-1);

  // --- generations ----------------------------------------------------------

  // A stamp is a generation in its low 31 bits, and in its high bit whether
  // the slot is on the search's list of settled vertices.
  static constexpr std::uint32_t listed_bit = 0x80000000U;
  static constexpr std::uint32_t last_generation = 0x7FFFFFFFU;

  // A slot's stamp in a half (the half's first index given), and its
  // estimate: in the arrays of the parents and of the distances, after them.
  static constexpr std::uint32_t& stamp(auto& work, std::size_t at) noexcept {
    return work.parents_[2 * work.capacity_.value + at];
  }
  static constexpr std::uint32_t stamp(const auto& work, std::size_t at) noexcept {
    return work.parents_[2 * work.capacity_.value + at];
  }
  static constexpr auto& estimate(auto& work, std::size_t slot) noexcept {
    return work.distances_[2 * work.capacity_.value + slot];
  }

  // One search in the working half: the half and the search's generation.
  struct pass {
    std::size_t half;
    std::uint32_t generation;
  };

  // A new search in the working half, with a generation of its own, so that
  // what earlier searches left there reads as untouched without a pass over
  // it. Once in 2^31 - 1 searches of a half, when the generations run out,
  // the half's stamps are swept and counted again from the first.
  static constexpr pass begin(auto& work) noexcept {
    const std::size_t half = work.working();
    work.paths_->last = half == 0 ? 0 : 1;
    work.paths_->parts = detail::no_parts;
    std::uint32_t& generation = work.paths_->generation[work.paths_->last];
    if (generation == last_generation) {
      for (std::size_t slot = 0; slot < work.capacity_.value; ++slot) {
        stamp(work, half + slot) = 0;
      }
      generation = 0;
    }
    return {half, ++generation};
  }
  static constexpr bool touched(const auto& work, const pass& p, std::size_t slot) noexcept {
    return (stamp(work, p.half + slot) & ~listed_bit) == p.generation;
  }
  // The slot touched now: it has no parent yet.
  static constexpr void touch(auto& work, const pass& p, std::size_t slot) noexcept {
    stamp(work, p.half + slot) = p.generation;
    work.parents_[p.half + slot] = none;
  }
  // Whether the last shortest paths reached slot: its stamp is their half's
  // generation, and it is their start or has a parent.
  static constexpr bool found_by_paths(const auto& work, std::size_t slot) noexcept {
    const auto* const record = work.paths_;
    const std::size_t half = work.kept();
    return record->present && slot < work.capacity_.value &&
           (stamp(work, half + slot) & ~listed_bit) == record->generation[half == 0 ? 0 : 1] &&
           (slot == record->source || work.parents_[half + slot] != none);
  }

  // --- marks ----------------------------------------------------------------

  // The marks a search leaves once it has succeeded: exactly the slots
  // listed in order_[first, first + count). A search of a const graph leaves
  // the marks alone and writes nothing of the graph, so that threads with
  // workspaces of their own may search one graph at once.
  static constexpr void mark_listed(graph_of<Graph> auto& g, const auto& work, std::size_t count,
                                    std::size_t first = 0) noexcept {
    if constexpr (!std::is_const_v<std::remove_reference_t<decltype(g)>>) {
      g.clear_all_marks();
      for (std::size_t i = 0; i < count; ++i) {
        g.mark_at(work.order_[first + i]);
      }
    }
  }

  // --- breadth and depth first ------------------------------------------------

  // What a breadth-first search took (handed on, in order_[0, taken)) and
  // reached (in order_[0, reached)).
  struct explored {
    std::size_t taken;
    std::size_t reached;
  };

  // Breadth first from start, in the workspace alone: takes each reached
  // vertex in turn, handing its slot to take, which says whether to go on;
  // then reaches its untouched successors. order_ holds the vertices in the
  // order reached, and with Parents the working parents where each came
  // from.
  template <bool Parents, typename Take>
  static constexpr explored explore_breadth_first(const auto& g, auto& work, const pass& p, std::size_t start,
                                                  Take take) {
    touch(work, p, start);
    work.order_[0] = static_cast<std::uint32_t>(start);
    std::size_t reached = 1;
    for (std::size_t next = 0; next < reached; ++next) {
      const std::size_t slot = work.order_[next];
      if (!take(slot)) {
        return {next + 1, reached};
      }
      for (std::size_t e = g.first_edge(slot); e != g.edges_end(); e = g.next_edge(slot, e)) {
        const std::size_t to = g.edge_target(e);
        if (!touched(work, p, to)) {
          stamp(work, p.half + to) = p.generation;
          if constexpr (Parents) {
            work.parents_[p.half + to] = static_cast<std::uint32_t>(slot);
          }
          work.order_[reached++] = static_cast<std::uint32_t>(to);
        }
      }
    }
    return {reached, reached};
  }

  // Depth first from start: each vertex handed to take as it is reached,
  // and listed in order_; step_ is each touched vertex's next edge, and the
  // working parents lead back up the tree, so no stack is kept beside them.
  // How many were handed to take.
  template <typename Take>
  static constexpr std::size_t explore_depth_first(const auto& g, auto& work, const pass& p,
                                                   std::size_t start, Take take) {
    touch(work, p, start);
    work.step_[start] = static_cast<std::uint32_t>(g.first_edge(start));
    work.order_[0] = static_cast<std::uint32_t>(start);
    std::size_t reached = 1;
    if (!take(start)) {
      return reached;
    }
    for (std::size_t slot = start; slot != none;) {
      std::size_t e = work.step_[slot];
      while (e != g.edges_end() && touched(work, p, g.edge_target(e))) {
        e = g.next_edge(slot, e);
      }
      if (e == g.edges_end()) {
        slot = work.parents_[p.half + slot];
        continue;
      }
      const std::size_t to = g.edge_target(e);
      work.step_[slot] = static_cast<std::uint32_t>(g.next_edge(slot, e));
      stamp(work, p.half + to) = p.generation;
      work.parents_[p.half + to] = static_cast<std::uint32_t>(slot);
      work.step_[to] = static_cast<std::uint32_t>(g.first_edge(to));
      work.order_[reached++] = static_cast<std::uint32_t>(to);
      if (!take(to)) {
        break;
      }
      slot = to;
    }
    return reached;
  }

  // Breadth first (or depth first) from `from`: the checks every traversal
  // makes, then ready() (a result's own check), the search, visit for each
  // vertex in the order visited (stopping where it says so), and the
  // marks. A visit that throws ends the traversal with the marks as they
  // were. How many were visited.
  template <bool DepthFirst, typename Ready, typename Visit>
  static constexpr std::size_t traverse(auto& g, const key_type& from, auto& work, Ready ready,
                                        Visit&& visit) {
    auto v = views(g, work);
    const std::size_t start = present(v.graph, from);
    require_workspace(g, work);
    ready();
    const pass p = begin(v.work);
    const auto take = [&v, &visit](std::size_t slot) { return goes_on(visit, v.graph.key_at(slot)); };
    std::size_t visited = 0;
    if constexpr (DepthFirst) {
      visited = explore_depth_first(v.graph, v.work, p, start, take);
    } else {
      visited = explore_breadth_first<false>(v.graph, v.work, p, start, take).taken;
    }
    mark_listed(v.graph, v.work, visited);
    return visited;
  }
  // Whether a visit says to go on: what it returns, or yes when it returns nothing.
  template <typename Visit>
  static constexpr bool goes_on(Visit& visit, const key_type& key) {
    if constexpr (std::is_void_v<std::invoke_result_t<Visit&, const key_type&>>) {
      visit(key);
      return true;
    } else {
      return static_cast<bool>(visit(key));
    }
  }
  // A traversal's or an order's ready() for a result queue: room for every
  // vertex, then emptied.
  static constexpr auto emptied(const auto& g, auto& queue) {
    return [&g, &queue] {
      require_room(g, queue);
      queue.clear();
    };
  }
  // The same for a span: room for every vertex.
  static constexpr auto fitted(const auto& g, std::span<key_type> into) {
    return [&g, into] { require_fit(g.vertex_count(), "result span", into.size()); };
  }
  // The keys into a result queue, or written at an output iterator (a
  // pointer into a span).
  static constexpr auto enqueuer(auto& queue) {
    return [&queue](const key_type& key) { queue.enqueue(key); };
  }
  template <typename Out>
  static constexpr auto writer(Out out) {
    return [out](const key_type& key) mutable {
      *out = key;
      ++out;
    };
  }

  // Breadth first until `target` is taken.
  static constexpr auto stop_at(std::size_t target) noexcept {
    return [target](std::size_t slot) { return slot != target; };
  }

  // A path with the fewest edges from `from` to `to`: its keys handed to
  // out once ready() has run, if it has at most room vertices
  // (capacity_error before the marks change otherwise). How many.
  template <typename Ready, typename Out>
  static constexpr std::size_t find_path_into(graph_of<Graph> auto& g, const key_type& from,
                                              const key_type& to, workspace_of<search> auto& work,
                                              std::size_t room, std::string_view result, Ready ready,
                                              Out&& out) {
    auto v = views(g, work);
    const std::size_t target = present(v.graph, to);
    const std::size_t start = present(v.graph, from);
    require_workspace(g, work);
    const pass p = begin(v.work);
    const explored seen = explore_breadth_first<true>(v.graph, v.work, p, start, stop_at(target));
    const std::size_t length =
        touched(v.work, p, target) ? route_length(v.work, p.half, start, target, room, result) : 0;
    mark_listed(v.graph, v.work, seen.reached);
    ready();
    emit_route(v.graph, v.work, p.half, target, length, out);
    return length;
  }

  // --- routes -------------------------------------------------------------

  // The vertices on the route from start to target by the parents in the
  // given half, both ends included; capacity_error when they are more than
  // the room of the result: "route of 5 vertices, result queue of 2".
  static constexpr std::size_t route_length(const auto& work, std::size_t half, std::size_t start,
                                            std::size_t target, std::size_t room, std::string_view result) {
    std::size_t length = 0;
    for (std::size_t slot = target; slot != none; slot = work.parents_[half + slot]) {
      ++length;
      if (slot == start) {
        break;
      }
    }
    if (room < length) {
      raise(capacity_error(route_sizes(length, result, room), KORVANT_DETAIL_HERE));
    }
    return length;
  }
  // The route of length vertices to target handed to out from its start:
  // walked back into step_ first, which no longer holds anything of the
  // search once it is done.
  static constexpr void emit_route(const auto& g, auto& work, std::size_t half, std::size_t target,
                                   std::size_t length, auto& out) {
    std::size_t at = 0;
    for (std::size_t slot = target; at < length; slot = work.parents_[half + slot]) {
      work.step_[at++] = static_cast<std::uint32_t>(slot);
    }
    while (at > 0) {
      out(g.key_at(work.step_[--at]));
    }
  }
  static constexpr std::size_t room_of(const queue_of<key_queue> auto& queue) noexcept {
    return static_cast<std::size_t>(queue.max_size());
  }
  static std::string_view route_sizes(std::size_t length, std::string_view result, std::size_t room) {
    auto& reason = detail::reason_text();
    reason.append("route of ").append_number(length);
    reason.append(" vertices, ").append(result).append(" of ").append_number(room);
    return reason.view();
  }

  // The kept route to `to` handed to out once ready() has run, if it has at
  // most room vertices (capacity_error before anything changes
  // otherwise). How many, 0 when there is none.
  template <typename Ready, typename Out>
  static constexpr std::size_t route_into(const graph_of<Graph> auto& g, workspace_of<search> auto& work,
                                          const key_type& to, std::size_t room, std::string_view result,
                                          Ready ready, Out&& out) {
    auto v = views(g, work);
    const std::size_t target = present(v.graph, to);
    if (!found_by_paths(v.work, target)) {
      ready();
      return 0;
    }
    const std::size_t half = v.work.kept();
    const std::size_t length = route_length(v.work, half, v.work.paths_->source, target, room, result);
    ready();
    emit_route(v.graph, v.work, half, target, length, out);
    return length;
  }

  // --- shortest paths --------------------------------------------------------

  // What step_ says of a touched vertex in Dijkstra's method: reached and
  // not yet in the frontier (0), its place in the frontier plus one,
  // settled, or reached only by sums out of range.
  static constexpr std::uint32_t settled_mark = none;
  static constexpr std::uint32_t beyond_range_mark = none - 1;
  static constexpr std::uint32_t on_route_mark = none - 2;

  // What shortest_paths and shortest_path settle by: the distance alone.
  struct no_heuristic {};

  // Dijkstra's method (or, with a heuristic, A*) from start over g in work,
  // stopping (Stops) once target is settled. The distance to target, where
  // there is one. See shortest_paths and shortest_path for what it leaves in
  // work and raises. Whether it stops is fixed at compile time, so that the
  // search of every vertex carries none of the stop's code. The settled
  // vertices are listed in the second half of order_, each once, the
  // frontier being in its first.
  template <bool Stops, typename Heuristic>
  static constexpr std::optional<weight_type> run_paths(auto& g, auto& work, std::size_t start,
                                                        std::size_t target, const Heuristic& heuristic) {
    constexpr bool guided = !std::is_same_v<Heuristic, no_heuristic>;
    const weight_type zero(0);
    const pass p = begin(work);
    const std::size_t half = p.half;
    auto distance = [&work, half](std::size_t slot) -> detail::slot<weight_type>& {
      return work.distances_[half + slot];
    };
    std::uint32_t* const settled_list = &work.order_[work.capacity_.value];
    std::size_t settled_count = 0;
    const auto settle = [&](std::size_t slot) {
      work.step_[slot] = settled_mark;
      std::uint32_t& stamped = stamp(work, half + slot);
      if ((stamped & listed_bit) == 0) {
        stamped |= listed_bit;
        settled_list[settled_count++] = static_cast<std::uint32_t>(slot);
      }
    };
    // Whether the search settled target (its state in step_ is this
    // search's only once it has touched it).
    const auto target_settled = [&] {
      return touched(work, p, target) && work.step_[target] == settled_mark;
    };
    touch(work, p, start);
    distance(start).store(zero);
    if constexpr (guided) {
      estimate(work, start).store(static_cast<weight_type>(heuristic(g.key_at(start))));
    }
    settle(start);
    // Which of two reached vertices to settle first: the nearer (by
    // distance, or distance and estimate), the lower slot among equals. An
    // estimate whose sum leaves the weight type's range is farther than any.
    // The distances are read where they lie, not through distance(): the
    // heap calls this at every step of a sift.
    const detail::slot<weight_type>* const distances = &work.distances_[half];
    const detail::slot<weight_type>* const estimates = &estimate(work, 0);
    const auto before = [=](std::size_t a, std::size_t b) {
      if constexpr (guided) {
        const std::optional<weight_type> fa =
            detail::try_add_weights(distances[a].load(), estimates[a].load());
        const std::optional<weight_type> fb =
            detail::try_add_weights(distances[b].load(), estimates[b].load());
        if (!fa || !fb) {
          return fa.has_value() || (!fb && a < b);
        }
        return *fa < *fb || (!(*fb < *fa) && a < b);
      } else {
        const weight_type& da = distances[a].load();
        const weight_type& db = distances[b].load();
        return da < db || (!(db < da) && a < b);
      }
    };
    using work_type = std::remove_reference_t<decltype(work)>;
    using before_type = decltype(before);
    std::conditional_t<detail::compact_code && !sparse_form<decltype(g)>,
                       scan_frontier<work_type, before_type>, heap<work_type, before_type>>
        frontier{work, p, g.vertex_count(), before};
    std::size_t out_of_range = 0;
    for (std::size_t settled = start; !Stops || settled != target;) {
      const weight_type& base = distance(settled).load();
      for (std::size_t e = g.first_edge(settled); e != g.edges_end(); e = g.next_edge(settled, e)) {
        const std::size_t to = g.edge_target(e);
        const weight_type& weight = g.edge_weight(settled, e);
        if (weight < zero) {
          raise_negative(g, settled, to, weight, KORVANT_DETAIL_HERE);
        }
        if (!touched(work, p, to)) {
          touch(work, p, to);
          work.step_[to] = 0;
          if constexpr (guided) {
            estimate(work, to).store(static_cast<weight_type>(heuristic(g.key_at(to))));
          }
        }
        const std::uint32_t state = work.step_[to];
        if (state == settled_mark && !guided) {
          continue;
        }
        const std::optional<weight_type> through = detail::try_add_weights(base, weight);
        if (!through) {
          if (state == 0) {
            work.step_[to] = beyond_range_mark;
            ++out_of_range;
          }
          continue;
        }
        if (state != 0 && state != beyond_range_mark && !(*through < distance(to).load())) {
          continue;
        }
        if (state == beyond_range_mark) {
          --out_of_range;
        }
        if (state == beyond_range_mark || state == settled_mark) {
          // A settled vertex reached shorter than it was settled at: only
          // under an estimate that is admissible but not consistent. It is
          // reached again, as if for the first time (and stays listed).
          work.step_[to] = 0;
        }
        distance(to).store(*through);
        work.parents_[half + to] = static_cast<std::uint32_t>(settled);
        frontier.push_or_raise(to);
      }
      if (frontier.empty()) {
        break;
      }
      settled = frontier.pop();
      settle(settled);
    }
    if constexpr (!Stops) {
      // Reached, and never by a sum in range: its shortest distance is out of range.
      if (out_of_range != 0) {
        raise(constraint_error("range check failed", KORVANT_DETAIL_HERE));
      }
    } else {
      if (touched(work, p, target) && work.step_[target] == beyond_range_mark) {
        raise(constraint_error("range check failed", KORVANT_DETAIL_HERE));
      }
      // Only what the stop leaves exact is kept: the settled vertices, or
      // under an estimate the route to the target alone (its vertices were
      // settled on a shortest route; others settled may have been settled
      // long). The others read as unreachable: the frontier's vertices, and
      // under an estimate the settled ones off the route.
      frontier.forget_all([&](std::size_t slot) { work.parents_[half + slot] = none; });
      if constexpr (guided) {
        if (target_settled()) {
          for (std::size_t slot = target; slot != none; slot = work.parents_[half + slot]) {
            work.step_[slot] = on_route_mark;
          }
        }
        for (std::size_t i = 0; i < settled_count; ++i) {
          const std::size_t slot = settled_list[i];
          if (work.step_[slot] == on_route_mark) {
            work.step_[slot] = settled_mark;
          } else {
            work.parents_[half + slot] = none;
          }
        }
      }
    }
    mark_listed(g, work, settled_count, work.capacity_.value);
    work.paths_->half = half;
    work.paths_->source = start;
    work.paths_->present = true;
    if constexpr (Stops) {
      if (target_settled()) {
        return distance(target).load();
      }
    }
    return std::nullopt;
  }

  // Graph forms with their edges in lists.
  template <typename G>
  static constexpr bool sparse_form =
      !std::same_as<typename std::remove_cvref_t<G>::storage_type, matrix_storage>;

  // The reached vertices not yet settled, as a binary heap in order_, the
  // vertex to settle first at the top (by Before); step_ holds each one's
  // place plus one, so that a shorter distance moves it up where it is.
  template <typename Workspace, typename Before>
  class heap {
  public:
    constexpr heap(Workspace& work, const pass& /*p*/, std::size_t /*count*/, const Before& before) noexcept
        : work_(work), before_(before) {}
    [[nodiscard]] constexpr bool empty() const noexcept { return size_ == 0; }

    constexpr void push_or_raise(std::size_t slot) noexcept {
      std::size_t at = work_.step_[slot];
      if (at == 0) {
        at = ++size_;
        work_.order_[at - 1] = static_cast<std::uint32_t>(slot);
      }
      rise(at - 1);
    }
    constexpr std::size_t pop() noexcept {
      const std::size_t top = work_.order_[0];
      place(0, work_.order_[--size_]);
      sink(0);
      return top;
    }
    // Hands each vertex still in the heap to forget.
    template <typename Forget>
    constexpr void forget_all(Forget forget) const {
      for (std::size_t at = 0; at < size_; ++at) {
        forget(work_.order_[at]);
      }
    }

  private:
    [[nodiscard]] constexpr bool before(std::size_t a, std::size_t b) const { return before_(a, b); }
    constexpr void place(std::size_t at, std::size_t slot) noexcept {
      work_.order_[at] = static_cast<std::uint32_t>(slot);
      work_.step_[slot] = static_cast<std::uint32_t>(at + 1);
    }
    constexpr void rise(std::size_t at) noexcept {
      const std::size_t slot = work_.order_[at];
      while (at > 0 && before(slot, work_.order_[(at - 1) / 2])) {
        place(at, work_.order_[(at - 1) / 2]);
        at = (at - 1) / 2;
      }
      place(at, slot);
    }
    constexpr void sink(std::size_t at) noexcept {
      if (size_ == 0) {
        return;
      }
      const std::size_t slot = work_.order_[at];
      for (std::size_t child = 2 * at + 1; child < size_; child = 2 * at + 1) {
        if (child + 1 < size_ && before(work_.order_[child + 1], work_.order_[child])) {
          ++child;
        }
        if (!before(work_.order_[child], slot)) {
          break;
        }
        place(at, work_.order_[child]);
        at = child;
      }
      place(at, slot);
    }

    Workspace& work_;
    Before before_;
    std::size_t size_ = 0;
  };

  // The same frontier where code size counts (built with -Os) over a matrix:
  // no heap, but a scan of every slot for the vertex to settle first, so the
  // order of settling is the heap's. Each settled vertex costs a whole row
  // of the matrix anyway, so the scan keeps the search's cost in the same
  // order; over edge lists it would not, and the heap stays. step_ is 1 for
  // a touched vertex in the frontier.
  template <typename Workspace, typename Before>
  class scan_frontier {
  public:
    constexpr scan_frontier(Workspace& work, const pass& p, std::size_t count, const Before& before) noexcept
        : work_(work), pass_(p), before_(before), count_(count) {}
    [[nodiscard]] constexpr bool empty() const noexcept { return size_ == 0; }

    constexpr void push_or_raise(std::size_t slot) noexcept {
      if (work_.step_[slot] == 0) {
        work_.step_[slot] = 1;
        ++size_;
      }
    }
    constexpr std::size_t pop() {
      std::size_t nearest = count_;
      for (std::size_t slot = 0; slot < count_; ++slot) {
        if (in_frontier(slot) && (nearest == count_ || before_(slot, nearest))) {
          nearest = slot;
        }
      }
      --size_;
      return nearest;
    }
    template <typename Forget>
    constexpr void forget_all(Forget forget) const {
      for (std::size_t slot = 0; slot < count_ && size_ != 0; ++slot) {
        if (in_frontier(slot)) {
          forget(slot);
        }
      }
    }

  private:
    [[nodiscard]] constexpr bool in_frontier(std::size_t slot) const noexcept {
      return touched(work_, pass_, slot) && work_.step_[slot] == 1;
    }

    Workspace& work_;
    pass pass_;
    Before before_;
    std::size_t count_;
    std::size_t size_ = 0;
  };

  // --- topological order ----------------------------------------------------

  // Every vertex in the order a topological order gives, handed to out:
  // check() (a result's room) before the search, ready() (emptying a
  // result) once it has found no cycle. How many.
  template <typename Check, typename Ready, typename Out>
  static constexpr std::size_t order_into(graph_of<Graph> auto& g, workspace_of<search> auto& work,
                                          Check check, Ready ready, Out&& out) {
    require_workspace(g, work);
    check();
    auto v = views(g, work);
    finish_depth_first(v.graph, v.work);
    ready();
    const std::size_t half = v.work.working();
    const std::size_t count = v.graph.vertex_count();
    for (std::size_t i = count; i-- > 0;) {
      out(v.graph.key_at(v.work.parents_[half + i]));
    }
    if constexpr (!std::is_const_v<std::remove_reference_t<decltype(v.graph)>>) {
      v.graph.clear_all_marks();
      for (std::size_t slot = 0; slot < count; ++slot) {
        v.graph.mark_at(slot);
      }
    }
    return count;
  }

  // Every vertex in the working parents in the order they finish, depth
  // first from each slot in turn; cycle_error on a cycle. Every vertex is
  // its business, so it costs a pass over them: step_ is unseen, each
  // vertex's next edge (a cursor of the graph's walk, always below both
  // markers) while it is open, or `done` once it is finished; order_ is the
  // stack of open vertices, and the working parents collect the finished
  // ones. It stamps nothing: the next search's generation makes all of it
  // read as untouched.
  static constexpr void finish_depth_first(const auto& g, auto& work) {
    const std::size_t count = g.vertex_count();
    const std::size_t half = work.working();
    work.paths_->parts = detail::no_parts;
    constexpr std::uint32_t done = none;
    constexpr std::uint32_t unseen = none - 1;
    for (std::size_t slot = 0; slot < count; ++slot) {
      work.step_[slot] = unseen;
    }
    std::size_t finished = 0;
    for (std::size_t root = 0; root < count; ++root) {
      if (work.step_[root] != unseen) {
        continue;
      }
      std::size_t depth = 0;
      work.step_[root] = static_cast<std::uint32_t>(g.first_edge(root));
      work.order_[depth++] = static_cast<std::uint32_t>(root);
      while (depth > 0) {
        const std::size_t slot = work.order_[depth - 1];
        const std::size_t e = work.step_[slot];
        if (e == g.edges_end()) {
          work.step_[slot] = done;
          work.parents_[half + finished++] = static_cast<std::uint32_t>(slot);
          --depth;
          continue;
        }
        work.step_[slot] = static_cast<std::uint32_t>(g.next_edge(slot, e));
        const std::size_t to = g.edge_target(e);
        if (work.step_[to] == unseen) {
          work.step_[to] = static_cast<std::uint32_t>(g.first_edge(to));
          work.order_[depth++] = static_cast<std::uint32_t>(to);
        } else if (work.step_[to] != done) {
          raise_cycle(g, to);
        }
      }
    }
  }

  // --- checks and errors ------------------------------------------------------

  static constexpr std::size_t present(const graph_of<Graph> auto& g, const key_type& key) {
    const std::optional<std::size_t> slot = g.number_of(key);
    if (!slot) {
      detail::raise_with<typename Graph::vertex_error>(KORVANT_DETAIL_HERE, detail::reason_kind::absent_key,
                                                       key);
    }
    return *slot;
  }
  // "weight -3 of edge 1 -> 2": the negative weight of an edge between two
  // slots, written only when the message is made.
  [[noreturn]] static constexpr void raise_negative(const auto& g, std::size_t from, std::size_t to,
                                                    const weight_type& weight, source_place where) {
    detail::raise_with<weight_error>(where, detail::reason_kind::negative_weight, weight, g.key_at(from),
                                     g.key_at(to));
  }

  // "graph of 30 vertices, workspace of 25", the sizes that do not agree.
  static std::string_view sizes(std::size_t count, std::string_view what, std::size_t room) {
    auto& reason = detail::reason_text();
    reason.append("graph of ").append_number(count);
    reason.append(" vertices, ").append(what).append(" of ").append_number(room);
    return reason.view();
  }
  // A graph of form G always fits into room of form Room: both capacities
  // fixed, the graph's no larger. The check is then left out, and with it the
  // making of its message.
  template <typename G, typename Room>
  static constexpr bool always_fits = detail::fixed_extent(std::remove_cvref_t<G>::extent) &&
                                      detail::fixed_extent(std::remove_cvref_t<Room>::extent) &&
                                      std::remove_cvref_t<G>::extent <= std::remove_cvref_t<Room>::extent;

  static constexpr void require_workspace(const graph_of<Graph> auto& g,
                                          const workspace_of<search> auto& work) {
    using graph_form = std::remove_cvref_t<decltype(g)>;
    using work_form = std::remove_cvref_t<decltype(work)>;
    if constexpr (detail::fixed_extent(graph_form::extent) && detail::fixed_extent(work_form::extent)) {
      static_assert(detail::inline_workspace_fits<graph_form::extent, work_form::extent>());
    } else {
      require_fit(g.vertex_count(), "workspace", work.capacity_.value);
    }
  }
  static constexpr void require_room(const graph_of<Graph> auto& g, const queue_of<key_queue> auto& queue) {
    if constexpr (!always_fits<decltype(g), decltype(queue)>) {
      require_fit(g.vertex_count(), "result queue", room_of(queue));
    }
  }
  static constexpr void require_fit(std::size_t count, std::string_view what, std::size_t room) {
    if (room < count) {
      raise(capacity_error(sizes(count, what, room), KORVANT_DETAIL_HERE));
    }
  }

  [[noreturn]] static void raise_cycle(const auto& g, std::size_t slot) {
    auto& reason = detail::reason_text();
    if constexpr (std::is_enum_v<key_type>) {
      reason.append("cycle through key ");
      reason.append_number(+static_cast<std::underlying_type_t<key_type>>(g.key_at(slot)));
    } else if constexpr (std::is_integral_v<key_type>) {
      reason.append("cycle through key ");
      reason.append_number(+g.key_at(slot));
    } else {
      reason.append("cycle");
    }
    raise(cycle_error(reason.view(), KORVANT_DETAIL_HERE));
  }

  // --- views ------------------------------------------------------------------

  // A graph and a workspace as views, each const where it is given const:
  // what the searches run on, so that their code is compiled once for every
  // capacity of either; a view of a graph that is not const sets the
  // graph's own marks. (Result queues and visits stay as they are given.)
  template <typename GraphView, typename WorkView>
  struct viewed {
    GraphView graph;
    WorkView work;
  };
  template <typename G, typename W>
  static constexpr auto views(G& g, W& work) noexcept {
    using graph_view = typename std::remove_cvref_t<G>::view_type;
    using work_view = basic_workspace_type<detail::view_extent>;
    return viewed<std::conditional_t<std::is_const_v<G>, const graph_view, graph_view>,
                  std::conditional_t<std::is_const_v<W>, const work_view, work_view>>{g.view(),
                                                                                      work_view(work)};
  }
};

namespace detail {

// For the tests: what no search's result shows of a workspace, its
// generations and its stamps.
struct workspace_probe {
  // How many slots the last search touched: those of its half stamped
  // with its generation.
  template <typename Workspace>
  static constexpr std::size_t touched(const Workspace& work) noexcept {
    const paths_record& record = *work.record();
    const std::size_t half = record.last == 0 ? 0 : work.capacity_.value;
    std::size_t count = 0;
    for (std::size_t slot = 0; slot < work.capacity_.value; ++slot) {
      count += (work.parents_[2 * work.capacity_.value + half + slot] & 0x7FFFFFFFU) ==
                       record.generation[record.last]
                   ? 1U
                   : 0U;
    }
    return count;
  }
  // Both halves' generations set to generation, as 2^31 - 1 searches
  // would leave them.
  template <typename Workspace>
  static constexpr void set_generations(Workspace& work, std::uint32_t generation) noexcept {
    auto& record = const_cast<paths_record&>(*work.record());
    record.generation[0] = generation;
    record.generation[1] = generation;
  }
};

// What the components (components.hpp) use of the searches: their views
// and checks, and in a workspace its working half of the parents as a
// number per vertex, its working half of the distances, its order as two
// lists, its steps as a cursor per vertex; and the record of the components found, which the next search
// forgets.
struct workspace_access {
  template <typename Search, typename G, typename W>
  static constexpr auto views(G& g, W& work) noexcept {
    return Search::views(g, work);
  }
  template <typename Search, typename G, typename W>
  static constexpr void require_workspace(const G& g, const W& work) {
    Search::require_workspace(g, work);
  }
  template <typename Search, typename G>
  static constexpr std::size_t present(const G& g, const typename Search::key_type& key) {
    return Search::present(g, key);
  }
  template <typename Workspace>
  static constexpr std::uint32_t* scratch(Workspace& work) noexcept {
    return &work.parents_[work.working()];
  }
  // Its working half of the distances, a weight per vertex.
  template <typename Workspace>
  static constexpr auto* weights(Workspace& work) noexcept {
    return &work.distances_[work.working()];
  }
  template <typename Workspace>
  static constexpr std::uint32_t* list(Workspace& work) noexcept {
    return &work.order_[0];
  }
  template <typename Workspace>
  static constexpr std::uint32_t* cursors(Workspace& work) noexcept {
    return &work.step_[0];
  }
  template <typename Workspace>
  static constexpr void keep_parts(Workspace& work, parts_kind kind, std::size_t vertices) noexcept {
    work.paths_->parts = kind;
    work.paths_->parts_vertices = vertices;
    work.paths_->parts_half = work.working();
  }
  template <typename Workspace>
  static constexpr std::optional<std::size_t> part_of(const Workspace& work, std::size_t vertex) noexcept {
    const paths_record& record = *work.record();
    if (record.parts == no_parts || vertex >= record.parts_vertices) {
      return std::nullopt;
    }
    return work.parents_[record.parts_half + vertex];
  }
};
} // namespace detail

} // namespace korvant
