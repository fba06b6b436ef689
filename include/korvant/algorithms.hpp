// korvant - searches over a bounded graph: traversal, reachability, shortest paths, topological order
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <concepts> // std::invocable, std::totally_ordered
#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint32_t
#include <optional>
#include <string_view>
#include <type_traits>

#include <korvant/detail/bounded_text.hpp>
#include <korvant/detail/graph_access.hpp>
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

// A workspace's last shortest paths: where they are, and from where.
struct paths_record {
  std::size_t half = 0;   // the half of the parents and distances they are in: 0 or the capacity
  std::size_t source = 0; // their start
  bool present = false;   // whether there are any
};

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
// it runs. Usable in constant expressions where the graph is. Every search
// takes a const graph: it keeps what it has visited in the workspace, and
// only a search given a graph that is not const leaves marks on it (below),
// so threads with workspaces of their own may search one const graph at
// once. A search keeps its state in the workspace
// until it has succeeded: one that raises, or whose visit throws, leaves the
// graph's marks, the caller's queues and the workspace's last shortest paths
// as they were.
//
//   using routes = korvant::graph<city, city, distance, cityname, korvant::instance{"APP.ROUTES"}>;
//   using searches = korvant::search<routes, korvant::instance{"APP.SEARCH"}>;
//   searches::workspace_type work{25};
//   searches::shortest_paths(map, city::atlanta, work);
//   std::optional<distance> far = searches::distance_to(map, work, city::utica);
template <typename Graph, instance Site = instance::anonymous("SEARCH")>
struct search {
  using key_type = typename Graph::key_type;
  using weight_type = typename Graph::weight_type;
  using key_queue = typename Graph::key_queue;

  // The graph holds more vertices than the workspace has room for, a result
  // queue has less room than the graph has vertices, or a route queue less
  // room than the route; the message says both sizes.
  using capacity_error = instance_error<Site, "CAPACITY_ERROR", detail::search_unit>;
  // shortest_paths met an edge of negative weight; the message names the
  // weight and the edge by its two keys ("weight -3 of edge 1 -> 2").
  using weight_error = instance_error<Site, "WEIGHT_ERROR", detail::search_unit>;
  // topological_order met a cycle; the message names a key on it where keys
  // are integers or enumerations.
  using cycle_error = instance_error<Site, "CYCLE_ERROR", detail::search_unit>;

  // Working storage for searches of graphs of up to capacity vertices: the
  // order of visits and a state per slot for the search under way, and two
  // sets of parents and distances, one holding the last shortest paths while
  // the other is worked in. Inside the object (Extent is the capacity), or
  // (dynamic_extent) taken at creation from a memory resource; never resized.
  template <std::size_t Extent>
  class basic_workspace_type {
  public:
    using search_type = search;
    // The capacity when fixed at compile time, else dynamic_extent.
    static constexpr std::size_t extent = Extent;

    constexpr basic_workspace_type() noexcept requires(detail::fixed_extent(Extent)) = default;

    // The view of another workspace, which every search works in: its arrays
    // through pointers, the record of its last shortest paths shared. The
    // code of a search is compiled once for every capacity.
    template <std::size_t Other>
    requires(Extent == detail::view_extent) constexpr explicit basic_workspace_type(
        const basic_workspace_type<Other>& other) noexcept
        : capacity_{other.capacity_.value}, order_(other.order_), step_(other.step_),
          parents_(other.parents_), distances_(other.distances_),
          paths_(const_cast<paths_record*>(&other.paths_)) {}

    // Storage taken here from resource, or from the default resource. A
    // capacity below 1 is a constraint_error at the caller's place.
    template <typename Resource>
    requires(Extent == dynamic_extent) basic_workspace_type(positive capacity, Resource* resource)
        : capacity_{static_cast<std::size_t>(capacity.value())}, order_(capacity_.value, resource),
          step_(capacity_.value, resource), parents_(2 * capacity_.value, resource),
          distances_(2 * capacity_.value, resource) {}
    explicit basic_workspace_type(positive capacity) requires(Extent == dynamic_extent)
        : basic_workspace_type(capacity, index_array::default_resource()) {}

    basic_workspace_type(const basic_workspace_type&) = delete;
    basic_workspace_type& operator=(const basic_workspace_type&) = delete;
    basic_workspace_type(basic_workspace_type&&) = delete;
    basic_workspace_type& operator=(basic_workspace_type&&) = delete;
    ~basic_workspace_type() = default;

    [[nodiscard]] constexpr std::int32_t capacity() const noexcept {
      return static_cast<std::int32_t>(capacity_.value);
    }

    // Bytes that a workspace of capacity vertices takes from its resource. A
    // capacity whose bytes cannot be counted is refused as the constructor
    // refuses it.
    static constexpr std::size_t storage_bytes(std::size_t capacity) requires(Extent == dynamic_extent) {
      const std::size_t both = detail::total_bytes(capacity, capacity);
      return detail::total_bytes(index_array::bytes_for(capacity), index_array::bytes_for(capacity),
                                 pair_array::bytes_for(both), distance_array::bytes_for(both));
    }

  private:
    friend struct search;
    template <std::size_t>
    friend class basic_workspace_type;
    static constexpr std::size_t twice = detail::fixed_extent(Extent) ? 2 * Extent : Extent;
    using index_array = detail::array_for<std::uint32_t, Extent>;
    using pair_array = detail::array_for<std::uint32_t, twice>;
    using distance_array = detail::array_for<detail::slot<weight_type>, twice>;

    // The record of the last shortest paths, or in a view the one it views.
    using paths_record = detail::paths_record;
    using record_holder = std::conditional_t<Extent == detail::view_extent, paths_record*, paths_record>;

    // The half of parents_ and distances_ that a search works in, and the one
    // that holds the last shortest paths.
    [[nodiscard]] constexpr std::size_t working() const noexcept {
      return paths_->half == 0 ? capacity_.value : 0;
    }
    [[nodiscard]] constexpr std::size_t kept() const noexcept { return paths_->half; }

    [[no_unique_address]] detail::capacity<Extent> capacity_;
    index_array order_;        // slots in the order reached: the queue, the stack or the heap of a search
    index_array step_;         // per slot: whether reached, its next edge, or its place in the heap
    pair_array parents_;       // per slot, in each half: the slot it was reached from, none for the start
    distance_array distances_; // per slot, in each half: the best weight found to it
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
  // first). Marks: afterwards exactly the visited vertices are marked. Raises
  // the graph's vertex_error when `from` is absent, capacity_error when the
  // graph holds more vertices than work has room for. If visit throws, the
  // search ends there and the marks are as they were. Cost: one lookup, one
  // matrix row or edge list per visited vertex.
  template <std::invocable<const key_type&> Visit>
  static constexpr void breadth_first(graph_of<Graph> auto& g, const key_type& from,
                                      workspace_of<search> auto& work, Visit&& visit) {
    traverse<false>(
        g, from, work, [] {}, visit);
  }
  // The same, the keys enqueued into visited (emptied first). Also raises
  // capacity_error, before anything changes, when visited has less room than
  // the graph has vertices.
  static constexpr void breadth_first(graph_of<Graph> auto& g, const key_type& from,
                                      workspace_of<search> auto& work, queue_of<key_queue> auto& visited) {
    traverse<false>(g, from, work, emptied(g, visited), enqueuer(visited));
  }

  // Visits every vertex reachable from `from`, depth first: each vertex's
  // successors in slot order, each followed as far as it leads before the
  // next. Marks, errors and cost as breadth_first.
  template <std::invocable<const key_type&> Visit>
  static constexpr void depth_first(graph_of<Graph> auto& g, const key_type& from,
                                    workspace_of<search> auto& work, Visit&& visit) {
    traverse<true>(
        g, from, work, [] {}, visit);
  }
  static constexpr void depth_first(graph_of<Graph> auto& g, const key_type& from,
                                    workspace_of<search> auto& work, queue_of<key_queue> auto& visited) {
    traverse<true>(g, from, work, emptied(g, visited), enqueuer(visited));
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
    return reach(v.graph, v.work, start, target);
  }

  // One path from `from` to `to` with the fewest edges, its keys enqueued
  // into path from `from` to `to` (emptied first); false, with path empty,
  // when there is none. Marks as reachable; errors as reachable, and
  // capacity_error when path has less room than the path has vertices
  // (path and the marks are then as they were): a queue with room for the
  // route alone will do.
  static constexpr bool find_path(graph_of<Graph> auto& g, const key_type& from, const key_type& to,
                                  workspace_of<search> auto& work, queue_of<key_queue> auto& path) {
    auto v = views(g, work);
    const std::size_t target = present(v.graph, to);
    const std::size_t start = present(v.graph, from);
    require_workspace(g, work);
    const std::size_t length = fewest_edges(v.graph, v.work, start, target, room_of(path));
    path.clear();
    enqueue_route(v.graph, v.work, length, path);
    return length != 0;
  }

  // Single-source shortest paths by weight from `from`, by Dijkstra's method
  // over the graph's edges: each round settles the nearest vertex not yet settled
  // (lowest slot first among equals), kept in a heap in the workspace, and
  // relaxes its edges. The result stays in work for distance_to and route_to
  // until the next shortest_paths (or shortest_path) on it succeeds. Marks:
  // afterwards exactly the reachable vertices are marked. Raises
  // vertex_error when `from` is absent, capacity_error as breadth_first,
  // weight_error when an edge out of a reachable vertex has a negative
  // weight, and the weight type's range error (constraint_error) exactly
  // when the shortest distance to a reachable vertex lies outside the weight
  // type's range: a longer sum out of range never counts, since it cannot be
  // the shortest. Cost: per reachable vertex, one matrix row or edge list
  // and a heap step of log(vertices) (over a matrix built for size, a scan
  // of the slots instead of the heap, which costs as much as the row).
  static constexpr void shortest_paths(graph_of<Graph> auto& g, const key_type& from,
                                       workspace_of<search> auto& work) requires path_weight<weight_type> {
    auto v = views(g, work);
    const std::size_t start = present(v.graph, from);
    require_workspace(g, work);
    (void)run_paths<false>(v.graph, v.work, start, none, no_heuristic{});
  }

  // The shortest distance from `from` to `to`, or nothing when `to` cannot
  // be reached: Dijkstra's method, stopped once `to` is settled. Afterwards
  // distance_to and route_to answer for the vertices settled before the stop
  // (`to` and its route among them) as after shortest_paths, and for every
  // other vertex as for one unreachable; the marks are the settled vertices.
  // Raises as shortest_paths, but only for what the search met before it
  // stopped: vertex_error when either key is absent, weight_error for a
  // negative edge out of a settled vertex, and the range error when the
  // distance to `to` lies outside the weight type's range. Cost: as
  // shortest_paths over the vertices nearer than `to`, and one pass over the
  // slots.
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
  // from key to `to` that never exceeds it (admissible). A good estimate (a
  // distance as the crow flies, over a road map) settles far fewer vertices
  // than Dijkstra's method; remaining = 0 is Dijkstra's method. Afterwards
  // distance_to and route_to answer for `to` and the vertices on its route,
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
    return distance_in(v.work, present(v.graph, to));
  }

  // After shortest_paths: the keys of a shortest route from its start to `to`
  // enqueued into route (emptied first); false, with route empty, when `to`
  // is unreachable. Raises vertex_error when `to` is absent, capacity_error
  // when route has less room than the route has vertices (route is then as
  // it was): a queue with room for the route alone will do.
  static constexpr bool route_to(const graph_of<Graph> auto& g, workspace_of<search> auto& work,
                                 const key_type& to, queue_of<key_queue> auto& route) {
    auto v = views(g, work);
    const std::size_t length = kept_route(v.work, present(v.graph, to), room_of(route));
    route.clear();
    enqueue_route(v.graph, v.work, length, route);
    return length != 0;
  }

  // Every vertex, each before all the vertices it has an edge to, enqueued
  // into order (emptied first): depth-first searches from each slot in turn,
  // the result the reverse of the order in which vertices finish. Marks:
  // afterwards every vertex is marked. Raises capacity_error as breadth_first
  // and when order is too small, and cycle_error when the graph has a cycle
  // (an edge from a vertex to itself is one); order and the marks are then
  // as they were.
  static constexpr void topological_order(graph_of<Graph> auto& g, workspace_of<search> auto& work,
                                          queue_of<key_queue> auto& order) {
    require_workspace(g, work);
    require_room(g, order);
    auto v = views(g, work);
    finish_depth_first(v.graph, v.work);
    order.clear();
    const std::size_t half = v.work.working();
    for (std::size_t i = access::count(v.graph); i-- > 0;) {
      order.enqueue(access::key(v.graph, v.work.parents_[half + i]));
    }
    mark_where(v.graph, [](std::size_t /*slot*/) { return true; });
  }

private:
  using access = detail::graph_access<Graph>;

  // Every vertex in the working parents in the order they finish, depth
  // first from each slot in turn; cycle_error on a cycle.
  static constexpr void finish_depth_first(const auto& g, auto& work) {
    const std::size_t count = access::count(g);
    const std::size_t half = work.working();
    // step_ is unseen, each vertex's next edge (a cursor of the graph's
    // walk, always below both markers) while it is open, or `done` once it
    // is finished; order_ is the stack of open vertices, and the working
    // parents collect the finished ones.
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
      work.step_[root] = static_cast<std::uint32_t>(access::first_edge(g, root));
      work.order_[depth++] = static_cast<std::uint32_t>(root);
      while (depth > 0) {
        const std::size_t slot = work.order_[depth - 1];
        const std::size_t e = work.step_[slot];
        if (e == access::edges_end(g)) {
          work.step_[slot] = done;
          work.parents_[half + finished++] = static_cast<std::uint32_t>(slot);
          --depth;
          continue;
        }
        work.step_[slot] = static_cast<std::uint32_t>(access::next_edge(g, slot, e));
        const std::size_t to = access::target(g, e);
        if (work.step_[to] == unseen) {
          work.step_[to] = static_cast<std::uint32_t>(access::first_edge(g, to));
          work.order_[depth++] = static_cast<std::uint32_t>(to);
        } else if (work.step_[to] != done) {
          raise_cycle(g, to);
        }
      }
    }
  }

  static constexpr std::uint32_t none = 0xFFFFFFFFU;
  static constexpr std::uint32_t settled_mark = none;
  static constexpr std::uint32_t beyond_range_mark = none - 1;
  static constexpr std::uint32_t on_route_mark = none - 2;

  // What shortest_paths and shortest_path settle by: the distance alone.
  struct no_heuristic {};

  // Dijkstra's method (or, with a heuristic, A*) from start over g in work,
  // stopping (Stops) once target is settled. The distance to target, where
  // there is one. See shortest_paths and shortest_path for what it leaves in
  // work and raises. Whether it stops is fixed at compile time, so that the
  // search of every vertex carries none of the stop's code.
  template <bool Stops, typename Heuristic>
  static constexpr std::optional<weight_type> run_paths(graph_of<Graph> auto& g,
                                                        workspace_of<search> auto& work, std::size_t start,
                                                        std::size_t target, const Heuristic& heuristic) {
    constexpr bool guided = !std::is_same_v<Heuristic, no_heuristic>;
    const weight_type zero(0);
    const std::size_t count = access::count(g);
    const std::size_t half = work.working();
    auto distance = [&work, half](std::size_t slot) -> detail::slot<weight_type>& {
      return work.distances_[half + slot];
    };
    // step_: unreached (0), settled, reached only by sums out of range, or
    // the place in the frontier of reached vertices (order_) plus one.
    for (std::size_t slot = 0; slot < count; ++slot) {
      work.parents_[half + slot] = none;
      work.step_[slot] = 0;
    }
    distance(start).store(zero);
    work.step_[start] = settled_mark;
    // Which of two reached vertices to settle first: the nearer (by
    // distance, or distance and estimate), the lower slot among equals. An
    // estimate whose sum leaves the weight type's range is farther than any.
    // The distances are read where they lie, not through distance(): the
    // heap calls this at every step of a sift.
    const detail::slot<weight_type>* const distances = &work.distances_[half];
    const auto before = [distances, &g, &heuristic](std::size_t a, std::size_t b) {
      if constexpr (guided) {
        const std::optional<weight_type> fa = detail::try_add_weights(
            distances[a].load(), static_cast<weight_type>(heuristic(access::key(g, a))));
        const std::optional<weight_type> fb = detail::try_add_weights(
            distances[b].load(), static_cast<weight_type>(heuristic(access::key(g, b))));
        if (!fa || !fb) {
          return fa.has_value() || (!fb && a < b);
        }
        return *fa < *fb || (!(*fb < *fa) && a < b);
      } else {
        (void)g;
        (void)heuristic;
        const weight_type& da = distances[a].load();
        const weight_type& db = distances[b].load();
        return da < db || (!(db < da) && a < b);
      }
    };
    using work_type = std::remove_reference_t<decltype(work)>;
    using before_type = decltype(before);
    std::conditional_t<detail::compact_code && !sparse_form<decltype(g)>,
                       scan_frontier<work_type, before_type>, heap<work_type, before_type>>
        frontier{work, count, before};
    std::size_t out_of_range = 0;
    for (std::size_t settled = start; !Stops || settled != target;) {
      const weight_type& base = distance(settled).load();
      for (std::size_t e = access::first_edge(g, settled); e != access::edges_end(g);
           e = access::next_edge(g, settled, e)) {
        const std::size_t to = access::target(g, e);
        const weight_type& weight = access::weight(g, settled, e);
        if (weight < zero) {
          raise_negative(g, settled, to, weight, KORVANT_DETAIL_HERE);
        }
        std::uint32_t state = work.step_[to];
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
          // reached again, as if for the first time.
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
      work.step_[settled] = settled_mark;
    }
    if constexpr (!Stops) {
      // Reached, and never by a sum in range: its shortest distance is out of range.
      if (out_of_range != 0) {
        raise(constraint_error("range check failed", KORVANT_DETAIL_HERE));
      }
    } else {
      if (work.step_[target] == beyond_range_mark) {
        raise(constraint_error("range check failed", KORVANT_DETAIL_HERE));
      }
      // Only what the stop leaves exact is kept: the settled vertices, or
      // under an estimate the route to the target alone (its vertices were
      // settled on a shortest route; others settled may have been settled
      // long). The others read as unreachable.
      if constexpr (guided) {
        if (work.step_[target] == settled_mark) {
          for (std::size_t slot = target; slot != none; slot = work.parents_[half + slot]) {
            work.step_[slot] = on_route_mark;
          }
        }
        for (std::size_t slot = 0; slot < count; ++slot) {
          if (work.step_[slot] == on_route_mark) {
            work.step_[slot] = settled_mark;
          } else {
            work.parents_[half + slot] = none;
          }
        }
      } else {
        for (std::size_t slot = 0; slot < count; ++slot) {
          if (work.step_[slot] != settled_mark) {
            work.parents_[half + slot] = none;
          }
        }
      }
    }
    mark_where(g, [&work](std::size_t slot) { return work.step_[slot] == settled_mark; });
    *work.paths_ = {half, start, true};
    if constexpr (Stops) {
      if (work.step_[target] == settled_mark) {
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
    constexpr heap(Workspace& work, std::size_t /*count*/, const Before& before) noexcept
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
  // a vertex in the frontier.
  template <typename Workspace, typename Before>
  class scan_frontier {
  public:
    constexpr scan_frontier(Workspace& work, std::size_t count, const Before& before) noexcept
        : work_(work), before_(before), count_(count) {}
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
        if (work_.step_[slot] == 1 && (nearest == count_ || before_(slot, nearest))) {
          nearest = slot;
        }
      }
      --size_;
      return nearest;
    }

  private:
    Workspace& work_;
    Before before_;
    std::size_t count_;
    std::size_t size_ = 0;
  };

  static constexpr std::size_t present(const graph_of<Graph> auto& g, const key_type& key) {
    const std::size_t slot = access::slot_of(g, key);
    if (slot == access::count(g)) {
      detail::raise_with<typename Graph::vertex_error>(KORVANT_DETAIL_HERE, detail::reason_kind::absent_key,
                                                       key);
    }
    return slot;
  }
  // "weight -3 of edge 1 -> 2": the negative weight of an edge between two
  // slots, written only when the message is made.
  [[noreturn]] static constexpr void raise_negative(const auto& g, std::size_t from, std::size_t to,
                                                    const weight_type& weight, source_place where) {
    detail::raise_with<weight_error>(where, detail::reason_kind::negative_weight, weight,
                                     access::key(g, from), access::key(g, to));
  }

  // The vertices on the route from start to target by the parents in the
  // given half, both ends included; capacity_error when they are more than
  // room: "route of 5 vertices, result queue of 2".
  static constexpr std::size_t route_length(const auto& work, std::size_t half, std::size_t start,
                                            std::size_t target, std::size_t room) {
    std::size_t length = 0;
    for (std::size_t slot = target; slot != none; slot = work.parents_[half + slot]) {
      ++length;
      if (slot == start) {
        break;
      }
    }
    if (room < length) {
      raise(capacity_error(route_sizes(length, room), KORVANT_DETAIL_HERE));
    }
    return length;
  }
  // The route of length vertices to target walked back into step_, target
  // first: its length.
  static constexpr std::size_t walk_back(const auto& work, std::size_t half, std::size_t target,
                                         std::size_t length) noexcept {
    std::size_t at = 0;
    for (std::size_t slot = target; at < length; slot = work.parents_[half + slot]) {
      work.step_[at++] = static_cast<std::uint32_t>(slot);
    }
    return length;
  }
  // The route walked back into step_, of length vertices, enqueued into out from its start.
  static constexpr void enqueue_route(const auto& g, const auto& work, std::size_t length,
                                      queue_of<key_queue> auto& out) {
    while (length > 0) {
      out.enqueue(access::key(g, work.step_[--length]));
    }
  }
  static constexpr std::size_t room_of(const queue_of<key_queue> auto& queue) noexcept {
    return static_cast<std::size_t>(queue.max_size());
  }
  static std::string_view route_sizes(std::size_t length, std::size_t room) {
    auto& reason = detail::reason_text();
    reason.append("route of ").append_number(length);
    reason.append(" vertices, result queue of ").append_number(room);
    return reason.view();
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
      require_fit(access::count(g), "workspace", work.capacity_.value);
    }
  }
  static constexpr void require_room(const graph_of<Graph> auto& g, const queue_of<key_queue> auto& queue) {
    if constexpr (!always_fits<decltype(g), decltype(queue)>) {
      require_fit(access::count(g), "result queue", room_of(queue));
    }
  }
  static constexpr void require_fit(std::size_t count, std::string_view what, std::size_t room) {
    if (room < count) {
      raise(capacity_error(sizes(count, what, room), KORVANT_DETAIL_HERE));
    }
  }

  // A graph and a workspace as views, each const where it is given const:
  // what the searches run on, so that their code is compiled once for every
  // capacity of either. (Result queues and visits stay as they are given.)
  template <typename GraphView, typename WorkView>
  struct viewed {
    GraphView graph;
    WorkView work;
  };
  template <typename G, typename W>
  static constexpr auto views(G& g, W& work) noexcept {
    using graph_view = decltype(access::view(g));
    using work_view = basic_workspace_type<detail::view_extent>;
    return viewed<std::conditional_t<std::is_const_v<G>, const graph_view, graph_view>,
                  std::conditional_t<std::is_const_v<W>, const work_view, work_view>>{access::view(g),
                                                                                      work_view(work)};
  }

  // The marks a search leaves once it has succeeded, in one pass: a vertex
  // is marked exactly when reached(slot) says so. A search of a const graph
  // leaves the marks alone and writes nothing of the graph, so that threads
  // with workspaces of their own may search one graph at once.
  template <typename Reached>
  static constexpr void mark_where(graph_of<Graph> auto& g, Reached reached) noexcept {
    if constexpr (!std::is_const_v<std::remove_reference_t<decltype(g)>>) {
      access::set_marks(g, reached);
    }
  }

  static constexpr bool found_by_paths(const auto& work, std::size_t slot) noexcept {
    return work.paths_->present && slot < work.capacity_.value &&
           (slot == work.paths_->source || work.parents_[work.kept() + slot] != none);
  }
  static constexpr std::optional<weight_type> distance_in(const auto& work, std::size_t target) {
    if (!found_by_paths(work, target)) {
      return std::nullopt;
    }
    return work.distances_[work.kept() + target].load();
  }
  // The kept route to target walked back into step_: its length, or 0 when
  // there is none.
  static constexpr std::size_t kept_route(const auto& work, std::size_t target, std::size_t room) {
    if (!found_by_paths(work, target)) {
      return 0;
    }
    const std::size_t half = work.kept();
    return walk_back(work, half, target, route_length(work, half, work.paths_->source, target, room));
  }

  // Breadth first (or depth first) from `from`: the checks every traversal
  // makes, then ready() (a result queue's own check), the search, visit for
  // each vertex in the order reached, and the marks. A visit that throws
  // ends the traversal with the marks as they were.
  template <bool DepthFirst, typename Ready, typename Visit>
  static constexpr void traverse(auto& g, const key_type& from, auto& work, Ready ready, Visit&& visit) {
    auto v = views(g, work);
    const std::size_t start = present(v.graph, from);
    require_workspace(g, work);
    ready();
    if constexpr (DepthFirst) {
      const std::size_t reached = explore_depth_first(v.graph, v.work, start);
      for (std::size_t i = 0; i < reached; ++i) {
        visit(access::key(v.graph, v.work.parents_[v.work.working() + i]));
      }
      mark_where(v.graph, [&v](std::size_t slot) { return v.work.step_[slot] != none; });
    } else {
      const std::size_t reached = explore_breadth_first<false>(v.graph, v.work, start, no_stop{});
      for (std::size_t i = 0; i < reached; ++i) {
        visit(access::key(v.graph, v.work.order_[i]));
      }
      mark_reached(v.graph, v.work);
    }
  }
  // A traversal's ready() for a result queue: room for every vertex, then emptied.
  static constexpr auto emptied(const auto& g, auto& queue) {
    return [&g, &queue] {
      require_room(g, queue);
      queue.clear();
    };
  }
  // A traversal's visit into a result queue.
  static constexpr auto enqueuer(auto& queue) {
    return [&queue](const key_type& key) { queue.enqueue(key); };
  }

  // What a breadth-first search that stops nowhere stops at.
  struct no_stop {
    constexpr bool operator()(std::size_t /*slot*/) const noexcept { return false; }
  };
  // Marks the vertices that a breadth-first search reached.
  static constexpr void mark_reached(auto& g, const auto& work) noexcept {
    mark_where(g, [&work](std::size_t slot) { return work.step_[slot] != 0; });
  }
  // Breadth first from start until target is reached; marks what was reached.
  static constexpr bool reach(auto& g, auto& work, std::size_t start, std::size_t target) {
    (void)explore_breadth_first<false>(g, work, start, [target](std::size_t slot) { return slot == target; });
    mark_reached(g, work);
    return work.step_[target] != 0;
  }
  // A route with the fewest edges from start to target, walked back into
  // step_ once the marks are set: its length, or 0 when there is none. A
  // route longer than room raises before the marks change.
  static constexpr std::size_t fewest_edges(auto& g, auto& work, std::size_t start, std::size_t target,
                                            std::size_t room) {
    (void)explore_breadth_first<true>(g, work, start, [target](std::size_t slot) { return slot == target; });
    const std::size_t half = work.working();
    const std::size_t length = work.step_[target] != 0 ? route_length(work, half, start, target, room) : 0;
    mark_reached(g, work);
    return walk_back(work, half, target, length);
  }

  // Breadth first from start, in the workspace alone: takes each reached
  // vertex in turn, stopping there when stop(slot) says so, else reaching its
  // unreached successors. step_ says which are reached (not 0), order_
  // holds them in the order reached, and with Parents the working parents
  // where each came from (a search that walks no route back leaves them).
  // The number reached.
  template <bool Parents, typename Stop>
  static constexpr std::size_t explore_breadth_first(const auto& g, auto& work, std::size_t start,
                                                     Stop stop) {
    const std::size_t count = access::count(g);
    const std::size_t half = work.working();
    for (std::size_t slot = 0; slot < count; ++slot) {
      work.step_[slot] = 0;
    }
    work.order_[0] = static_cast<std::uint32_t>(start);
    work.step_[start] = 1;
    if constexpr (Parents) {
      work.parents_[half + start] = none;
    }
    std::size_t reached = 1;
    for (std::size_t next = 0; next < reached; ++next) {
      const std::size_t slot = work.order_[next];
      if (stop(slot)) {
        break;
      }
      for (std::size_t e = access::first_edge(g, slot); e != access::edges_end(g);
           e = access::next_edge(g, slot, e)) {
        const std::size_t to = access::target(g, e);
        if (work.step_[to] == 0) {
          work.step_[to] = 1;
          if constexpr (Parents) {
            work.parents_[half + to] = static_cast<std::uint32_t>(slot);
          }
          work.order_[reached++] = static_cast<std::uint32_t>(to);
        }
      }
    }
    return reached;
  }

  // Depth first from start: order_ is the stack of the vertices being
  // explored, step_ each one's next edge (none while unreached; a cursor is
  // always below it), and the working parents the vertices in the order
  // reached. The number reached.
  static constexpr std::size_t explore_depth_first(const auto& g, auto& work, std::size_t start) {
    const std::size_t count = access::count(g);
    const std::size_t half = work.working();
    for (std::size_t slot = 0; slot < count; ++slot) {
      work.step_[slot] = none;
    }
    std::size_t depth = 1;
    std::size_t reached = 0;
    work.order_[0] = static_cast<std::uint32_t>(start);
    work.step_[start] = static_cast<std::uint32_t>(access::first_edge(g, start));
    work.parents_[half + reached++] = static_cast<std::uint32_t>(start);
    while (depth > 0) {
      const std::size_t slot = work.order_[depth - 1];
      std::size_t e = work.step_[slot];
      while (e != access::edges_end(g) && work.step_[access::target(g, e)] != none) {
        e = access::next_edge(g, slot, e);
      }
      if (e == access::edges_end(g)) {
        --depth;
        continue;
      }
      const std::size_t to = access::target(g, e);
      work.step_[slot] = static_cast<std::uint32_t>(access::next_edge(g, slot, e));
      work.step_[to] = static_cast<std::uint32_t>(access::first_edge(g, to));
      work.order_[depth++] = static_cast<std::uint32_t>(to);
      work.parents_[half + reached++] = static_cast<std::uint32_t>(to);
    }
    return reached;
  }

  [[noreturn]] static void raise_cycle(const auto& g, std::size_t slot) {
    auto& reason = detail::reason_text();
    if constexpr (std::is_enum_v<key_type>) {
      reason.append("cycle through key ");
      reason.append_number(+static_cast<std::underlying_type_t<key_type>>(access::key(g, slot)));
    } else if constexpr (std::is_integral_v<key_type>) {
      reason.append("cycle through key ");
      reason.append_number(+access::key(g, slot));
    } else {
      reason.append("cycle");
    }
    raise(cycle_error(reason.view(), KORVANT_DETAIL_HERE));
  }
};

} // namespace korvant
