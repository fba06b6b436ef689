// korvant - searches over a bounded graph: traversal, reachability, shortest paths, topological order
#pragma once

#include <concepts>        // std::invocable, std::totally_ordered
#include <cstddef>         // std::size_t
#include <cstdint>         // std::uint32_t
#include <memory_resource> // std::pmr::memory_resource
#include <optional>
#include <string_view>
#include <type_traits>

#include <korvant/detail/bounded_text.hpp>
#include <korvant/detail/fixed_array.hpp>
#include <korvant/detail/graph_access.hpp>
#include <korvant/detail/slot.hpp>
#include <korvant/error.hpp>
#include <korvant/graph.hpp>
#include <korvant/ranged.hpp>

namespace korvant {
namespace detail {

// a + b, or the weight type's own range error: a checked type's
// constraint_error when the sum leaves its range, and for a plain integer one
// when the sum leaves the integer's.
template <typename Weight>
Weight add_weights(const Weight& a, const Weight& b, source_place where) {
  if constexpr (is_ranged<Weight>::value) {
    typename Weight::rep sum{};
    if (__builtin_add_overflow(a.value(), b.value(), &sum)) {
      raise(constraint_error("range check failed", where));
    }
    return Weight{sum, where};
  } else if constexpr (std::is_integral_v<Weight>) {
    Weight sum{};
    if (__builtin_add_overflow(a, b, &sum)) {
      raise(constraint_error("range check failed", where));
    }
    return sum;
  } else {
    return a + b;
  }
}

} // namespace detail

// A weight that shortest paths can add and compare, with a zero.
template <typename Weight>
concept path_weight = std::totally_ordered<Weight> && std::constructible_from<Weight, int> &&
    (detail::is_ranged<Weight>::value || requires(const Weight& a, const Weight& b) {
      { a + b } -> std::convertible_to<Weight>;
    });

// The searches over instances of korvant::graph, with the errors of the
// instance Site. Every search takes its working memory from a workspace made
// beforehand with a capacity and a memory resource, like the containers, and
// allocates nothing while it runs. Every error is raised before the search
// changes anything (the graph's marks included).
//
//   using routes = korvant::graph<city, city, distance, cityname, korvant::instance{"APP.ROUTES"}>;
//   using searches = korvant::search<routes, korvant::instance{"APP.SEARCH"}>;
//   searches::workspace_type work{25};
//   searches::shortest_paths(map, city::atlanta, work);
//   std::optional<distance> far = searches::distance_to(map, work, city::utica);
template <typename Graph, instance Site = instance::anonymous("SEARCH")>
struct search {
  using graph_type = typename Graph::graph_type;
  using key_type = typename Graph::key_type;
  using weight_type = typename Graph::weight_type;
  using key_queue_type = typename Graph::key_queue::queue_type;

  // The graph holds more vertices than the workspace has room for, or a
  // result queue has less room than the graph has vertices.
  using capacity_error = instance_error<Site, "CAPACITY_ERROR", search>;
  // shortest_paths met an edge of negative weight.
  using weight_error = instance_error<Site, "WEIGHT_ERROR", search>;
  // topological_order met a cycle; the message names a key on it where keys
  // are integers or enumerations.
  using cycle_error = instance_error<Site, "CYCLE_ERROR", search>;

  // Working storage for searches of graphs of up to capacity vertices: the
  // order of visits, a parent and a distance per slot. Taken here from
  // resource and never resized; reused by every search given it, each of
  // which starts by forgetting what the last one left.
  class workspace_type {
  public:
    explicit workspace_type(positive capacity,
                            std::pmr::memory_resource* resource = std::pmr::get_default_resource())
        : capacity_(static_cast<std::size_t>(capacity.value())), order_(capacity_, resource),
          parent_(capacity_, resource), distance_(capacity_, resource), step_(capacity_, resource) {}

    workspace_type(const workspace_type&) = delete;
    workspace_type& operator=(const workspace_type&) = delete;
    workspace_type(workspace_type&&) = delete;
    workspace_type& operator=(workspace_type&&) = delete;
    ~workspace_type() = default;

    [[nodiscard]] std::int32_t capacity() const noexcept { return static_cast<std::int32_t>(capacity_); }

    // Bytes that a workspace of capacity vertices takes from its resource.
    static constexpr std::size_t storage_bytes(std::size_t capacity) {
      return index_array::bytes_for(capacity) * 3 + distance_array::bytes_for(capacity);
    }

  private:
    friend struct search;
    using index_array = detail::fixed_array<std::uint32_t>;
    using distance_array = detail::fixed_array<detail::slot<weight_type>>;
    static constexpr std::uint32_t none = 0xFFFFFFFFU;

    std::size_t capacity_;
    index_array order_;       // slots in the order visited: the queue or the stack of a search
    index_array parent_;      // the slot each visited slot was reached from, none for the start
    distance_array distance_; // shortest_paths: the best weight found to each slot
    index_array step_;        // depth_first: the next successor to try; topological_order: its state
    std::size_t source_ = 0;
    std::size_t reached_ = 0; // how many slots order_ holds
    bool paths_ = false;      // whether distance_ holds shortest_paths' result
  };

  // Visits every vertex reachable from `from`, breadth first, successors in
  // slot order, and hands each key to visit in the order visited (`from`
  // first). Marks: clears every mark, then marks each vertex as it is visited;
  // afterwards exactly the visited vertices are marked. Raises the graph's
  // vertex_error when `from` is absent, capacity_error when the graph holds
  // more vertices than work has room for. Cost: one lookup, one matrix row per
  // visited vertex.
  template <std::invocable<const key_type&> Visit>
  static void breadth_first(graph_type& g, const key_type& from, workspace_type& work, Visit&& visit) {
    begin(g, from, work);
    explore_breadth_first(g, work, [&](std::size_t slot) {
      visit(access::key(g, slot));
      return false;
    });
  }
  // The same, the keys enqueued into visited (emptied first). Also raises
  // capacity_error, before anything changes, when visited has less room than
  // the graph has vertices.
  static void breadth_first(graph_type& g, const key_type& from, workspace_type& work,
                            key_queue_type& visited) {
    require_room(g, visited);
    breadth_first(g, from, work, into(visited));
  }

  // Visits every vertex reachable from `from`, depth first: each vertex's
  // successors in slot order, each followed as far as it leads before the
  // next. Marks, errors and cost as breadth_first.
  template <std::invocable<const key_type&> Visit>
  static void depth_first(graph_type& g, const key_type& from, workspace_type& work, Visit&& visit) {
    const std::size_t start = begin(g, from, work);
    // order_ is the stack of the vertices being explored, step_ where each
    // has got to in its row.
    std::size_t depth = 1;
    work.step_[start] = 0;
    visit(access::key(g, start));
    while (depth > 0) {
      const std::size_t slot = work.order_[depth - 1];
      std::size_t to = work.step_[slot];
      while (to < access::count(g) && !(access::has_edge(g, slot, to) && !access::marked(g, to))) {
        ++to;
      }
      if (to == access::count(g)) {
        --depth;
        continue;
      }
      work.step_[slot] = static_cast<std::uint32_t>(to + 1);
      access::mark(g, to);
      work.parent_[to] = static_cast<std::uint32_t>(slot);
      work.step_[to] = 0;
      work.order_[depth++] = static_cast<std::uint32_t>(to);
      visit(access::key(g, to));
    }
  }
  static void depth_first(graph_type& g, const key_type& from, workspace_type& work,
                          key_queue_type& visited) {
    require_room(g, visited);
    depth_first(g, from, work, into(visited));
  }

  // Whether `to` can be reached from `from` (a vertex reaches itself).
  // Searches breadth first and stops at `to`: the vertices visited until
  // then are marked. Raises vertex_error when either key is absent, and
  // capacity_error as breadth_first.
  static bool reachable(graph_type& g, const key_type& from, const key_type& to, workspace_type& work) {
    const std::size_t target = present(g, to);
    begin(g, from, work);
    return reach_target(g, work, target);
  }

  // One path from `from` to `to` with the fewest edges, its keys enqueued
  // into path from `from` to `to` (emptied first); false, with path empty,
  // when there is none. Marks as reachable; errors as reachable, and
  // capacity_error when path has less room than the graph has vertices.
  static bool find_path(graph_type& g, const key_type& from, const key_type& to, workspace_type& work,
                        key_queue_type& path) {
    const std::size_t target = present(g, to);
    require_room(g, path);
    begin(g, from, work);
    path.clear();
    if (!reach_target(g, work, target)) {
      return false;
    }
    enqueue_route(g, work, target, path);
    return true;
  }

  // Single-source shortest paths by weight from `from`, by Dijkstra's method
  // over the matrix: each round settles the nearest vertex not yet settled
  // (lowest slot first among equals), kept in a heap in the workspace, and
  // relaxes its row. The result stays in work for distance_to and route_to. Marks: at
  // the end, exactly the reachable vertices are marked (the settled set is
  // kept in work while the search runs, so an error leaves the marks as they
  // were). Raises vertex_error when `from` is absent, capacity_error as
  // breadth_first, weight_error when an edge out of a reachable vertex has a
  // negative weight, and the weight type's own range error when a sum of
  // weights leaves its range. Cost: per reachable vertex, one matrix row and
  // a heap step of log(vertices).
  static void shortest_paths(graph_type& g, const key_type& from,
                             workspace_type& work) requires path_weight<weight_type> {
    const weight_type zero(0);
    const std::size_t count = access::count(g);
    const std::size_t start = present(g, from);
    require_workspace(g, work);
    work.paths_ = false;
    // step_: 0 not reached, settled once done, else the place in the heap of
    // reached vertices (order_) plus one.
    constexpr std::uint32_t settled_mark = workspace_type::none;
    for (std::size_t slot = 0; slot < count; ++slot) {
      work.parent_[slot] = workspace_type::none;
      work.step_[slot] = 0;
    }
    work.source_ = start;
    work.distance_[start].store(zero);
    work.step_[start] = settled_mark;
    heap frontier{work};
    for (std::size_t settled = start;;) {
      const weight_type base = work.distance_[settled].load();
      for (std::size_t to = 0; to < count; ++to) {
        if (!access::has_edge(g, settled, to)) {
          continue;
        }
        const weight_type& weight = access::weight(g, settled, to);
        if (weight < zero) {
          raise(weight_error());
        }
        if (work.step_[to] == settled_mark) {
          continue;
        }
        const weight_type through = detail::add_weights(base, weight, here());
        if (work.step_[to] != 0 && !(through < work.distance_[to].load())) {
          continue;
        }
        work.distance_[to].store(through);
        work.parent_[to] = static_cast<std::uint32_t>(settled);
        frontier.push_or_raise(to);
      }
      if (frontier.empty()) {
        break;
      }
      settled = frontier.pop();
      work.step_[settled] = settled_mark;
    }
    g.clear_all_marks();
    for (std::size_t slot = 0; slot < count; ++slot) {
      if (work.step_[slot] == settled_mark) {
        access::mark(g, slot);
      }
    }
    work.paths_ = true;
  }

  // After shortest_paths on g with work, while g has gained no vertex: the
  // distance to `to`, or nothing when `to` is unreachable. Raises
  // vertex_error when `to` is absent.
  [[nodiscard]] static std::optional<weight_type> distance_to(const graph_type& g, const workspace_type& work,
                                                              const key_type& to) {
    const std::size_t target = present(g, to);
    if (!found_by_paths(work, target)) {
      return std::nullopt;
    }
    return work.distance_[target].load();
  }

  // After shortest_paths: the keys of a shortest route from its start to `to`
  // enqueued into route (emptied first); false, with route empty, when `to`
  // is unreachable. Raises vertex_error when `to` is absent, capacity_error
  // when route has less room than the graph has vertices.
  static bool route_to(const graph_type& g, workspace_type& work, const key_type& to, key_queue_type& route) {
    const std::size_t target = present(g, to);
    require_room(g, route);
    route.clear();
    if (!found_by_paths(work, target)) {
      return false;
    }
    enqueue_route(g, work, target, route);
    return true;
  }

  // Every vertex, each before all the vertices it has an edge to, enqueued
  // into order (emptied first): the vertices without predecessors' order is
  // found by depth-first searches from each slot in turn, and the result is
  // the reverse of the order in which they finish. Marks: clears every mark
  // and leaves every vertex marked. Raises capacity_error as breadth_first and
  // when order is too small, and cycle_error, with order emptied, when the
  // graph has a cycle (an edge from a vertex to itself is one).
  static void topological_order(graph_type& g, workspace_type& work, key_queue_type& order) {
    require_workspace(g, work);
    require_room(g, order);
    g.clear_all_marks();
    order.clear();
    work.paths_ = false;
    const std::size_t count = access::count(g);
    // step_ is each vertex's place in its row while it is open, and `done`
    // once it is finished; order_ is the stack of open vertices, and parent_
    // collects the finished ones.
    constexpr std::uint32_t done = workspace_type::none;
    std::size_t finished = 0;
    for (std::size_t root = 0; root < count; ++root) {
      if (access::marked(g, root)) {
        continue;
      }
      std::size_t depth = 0;
      access::mark(g, root);
      work.step_[root] = 0;
      work.order_[depth++] = static_cast<std::uint32_t>(root);
      while (depth > 0) {
        const std::size_t slot = work.order_[depth - 1];
        std::size_t to = work.step_[slot];
        while (to < count && !access::has_edge(g, slot, to)) {
          ++to;
        }
        if (to == count) {
          work.step_[slot] = done;
          work.parent_[finished++] = static_cast<std::uint32_t>(slot);
          --depth;
          continue;
        }
        work.step_[slot] = static_cast<std::uint32_t>(to + 1);
        if (!access::marked(g, to)) {
          access::mark(g, to);
          work.step_[to] = 0;
          work.order_[depth++] = static_cast<std::uint32_t>(to);
        } else if (work.step_[to] != done) {
          raise_cycle(g, to);
        }
      }
    }
    for (std::size_t i = finished; i-- > 0;) {
      order.enqueue(access::key(g, work.parent_[i]));
    }
  }

private:
  using access = detail::graph_access<Graph>;

  // The reached vertices not yet settled, as a binary heap in order_ by
  // distance, lowest slot first among equals; step_ holds each one's place
  // plus one, so that a shorter distance moves it up where it is.
  class heap {
  public:
    explicit heap(workspace_type& work) noexcept : work_(work) {}
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }

    void push_or_raise(std::size_t slot) noexcept {
      std::size_t at = work_.step_[slot];
      if (at == 0) {
        at = ++size_;
        work_.order_[at - 1] = static_cast<std::uint32_t>(slot);
      }
      rise(at - 1);
    }
    std::size_t pop() noexcept {
      const std::size_t top = work_.order_[0];
      place(0, work_.order_[--size_]);
      sink(0);
      return top;
    }

  private:
    [[nodiscard]] bool before(std::size_t a, std::size_t b) const noexcept {
      const weight_type& da = work_.distance_[a].load();
      const weight_type& db = work_.distance_[b].load();
      return da < db || (!(db < da) && a < b);
    }
    void place(std::size_t at, std::size_t slot) noexcept {
      work_.order_[at] = static_cast<std::uint32_t>(slot);
      work_.step_[slot] = static_cast<std::uint32_t>(at + 1);
    }
    void rise(std::size_t at) noexcept {
      const std::size_t slot = work_.order_[at];
      while (at > 0 && before(slot, work_.order_[(at - 1) / 2])) {
        place(at, work_.order_[(at - 1) / 2]);
        at = (at - 1) / 2;
      }
      place(at, slot);
    }
    void sink(std::size_t at) noexcept {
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

    workspace_type& work_;
    std::size_t size_ = 0;
  };

  static source_place here(source_place where = source_place::current()) noexcept { return where; }

  static std::size_t present(const graph_type& g, const key_type& key) {
    const std::size_t slot = access::slot_of(g, key);
    if (slot == access::count(g)) {
      raise(typename Graph::vertex_error());
    }
    return slot;
  }

  static void require_workspace(const graph_type& g, const workspace_type& work) {
    if (access::count(g) > work.capacity_) {
      raise(capacity_error("graph larger than the workspace"));
    }
  }
  static void require_room(const graph_type& g, const key_queue_type& queue) {
    if (static_cast<std::size_t>(queue.max_size()) < access::count(g)) {
      raise(capacity_error("result queue smaller than the graph"));
    }
  }

  // Checks, then starts a search at from: every mark cleared, from marked and
  // the only vertex reached. Returns from's slot.
  static std::size_t begin(graph_type& g, const key_type& from, workspace_type& work) {
    const std::size_t start = present(g, from);
    require_workspace(g, work);
    g.clear_all_marks();
    for (std::size_t slot = 0; slot < access::count(g); ++slot) {
      work.parent_[slot] = workspace_type::none;
    }
    work.paths_ = false;
    work.source_ = start;
    work.order_[0] = static_cast<std::uint32_t>(start);
    work.reached_ = 1;
    access::mark(g, start);
    return start;
  }

  static bool found_by_paths(const workspace_type& work, std::size_t slot) noexcept {
    return work.paths_ && slot < work.capacity_ &&
           (slot == work.source_ || work.parent_[slot] != workspace_type::none);
  }

  static void reach(graph_type& g, workspace_type& work, std::size_t slot, std::size_t parent) noexcept {
    access::mark(g, slot);
    work.parent_[slot] = static_cast<std::uint32_t>(parent);
    work.order_[work.reached_++] = static_cast<std::uint32_t>(slot);
  }

  // Carries on the search begun, breadth first: takes each reached vertex in
  // turn, stopping there when stop(slot) says so, else reaching its unmarked
  // successors. Whether it stopped.
  template <typename Stop>
  static bool explore_breadth_first(graph_type& g, workspace_type& work, Stop stop) {
    for (std::size_t next = 0; next < work.reached_; ++next) {
      const std::size_t slot = work.order_[next];
      if (stop(slot)) {
        return true;
      }
      for (std::size_t to = 0; to < access::count(g); ++to) {
        if (access::has_edge(g, slot, to) && !access::marked(g, to)) {
          reach(g, work, to, slot);
        }
      }
    }
    return false;
  }

  // Breadth first from the search begun, until target is reached.
  static bool reach_target(graph_type& g, workspace_type& work, std::size_t target) {
    return explore_breadth_first(g, work, [target](std::size_t slot) { return slot == target; });
  }

  // The route from the search's start to target, by the parents: walked back
  // into step_, then enqueued forward.
  static void enqueue_route(const graph_type& g, workspace_type& work, std::size_t target,
                            key_queue_type& out) {
    std::size_t length = 0;
    for (std::size_t slot = target; slot != workspace_type::none; slot = work.parent_[slot]) {
      work.step_[length++] = static_cast<std::uint32_t>(slot);
      if (slot == work.source_) {
        break;
      }
    }
    while (length > 0) {
      out.enqueue(access::key(g, work.step_[--length]));
    }
  }

  static auto into(key_queue_type& queue) {
    queue.clear();
    return [&queue](const key_type& key) { queue.enqueue(key); };
  }

  [[noreturn]] static void raise_cycle(const graph_type& g, std::size_t slot) {
    const key_type key = access::key(g, slot);
    detail::bounded_text<error::max_message> reason;
    reason.append("cycle through key ");
    if constexpr (std::is_enum_v<key_type>) {
      reason.append_number(+static_cast<std::underlying_type_t<key_type>>(key));
    } else if constexpr (std::is_integral_v<key_type>) {
      reason.append_number(+key);
    } else {
      reason = {};
      reason.append("cycle");
    }
    raise(cycle_error(reason.view()));
  }
};

} // namespace korvant
