// korvant - the workspace of the searches over a bounded graph, and what every search shares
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

// A sum of weights that is exact whatever the order of its terms: with
// weights of mixed sign a partial sum may leave the weight type's range
// while the whole lies in it. Integers narrower than 64 bits are summed in
// 64 (fewer than 2^31 terms cannot leave that range); 64-bit ones in their
// own type, each wrap of the sum counted. The total is checked once, at the
// end. Other weights add as they are.
template <typename Weight>
class weight_total {
  static constexpr bool integral = std::is_integral_v<Weight> || is_ranged<Weight>::value;
  template <typename W>
  struct rep_of {
    using type = W;
  };
  template <typename W>
  requires is_ranged<W>::value struct rep_of<W> {
    using type = typename W::rep;
  };
  using rep = typename rep_of<Weight>::type;
  static constexpr bool widened = integral && sizeof(rep) < sizeof(long long);
  using sum_type =
      std::conditional_t<widened, std::conditional_t<std::is_signed_v<rep>, long long, unsigned long long>,
                         std::conditional_t<integral, rep, Weight>>;

public:
  constexpr void add(const Weight& weight) {
    if constexpr (widened) {
      sum_ += static_cast<sum_type>(static_cast<rep>(weight));
    } else if constexpr (integral) {
      const auto term = static_cast<rep>(weight);
      if (__builtin_add_overflow(sum_, term, &sum_)) {
        if constexpr (std::is_signed_v<rep>) {
          wraps_ += term < 0 ? -1 : 1;
        } else {
          ++wraps_;
        }
      }
    } else {
      sum_ = sum_ + weight;
    }
  }
  // The total, or nothing when it lies outside the weight type's range.
  [[nodiscard]] constexpr std::optional<Weight> value() const {
    if constexpr (integral) {
      if (wraps_ != 0 || !std::in_range<rep>(sum_)) {
        return std::nullopt;
      }
      const auto total = static_cast<rep>(sum_);
      if constexpr (is_ranged<Weight>::value) {
        if (total < Weight::first || total > Weight::last) {
          return std::nullopt;
        }
      }
      return Weight(total);
    } else {
      return sum_;
    }
  }

private:
  sum_type sum_{0};
  // The wraps of a 64-bit sum, up (+1) or down (-1): at most one a term,
  // and a forest has fewer than 2^31 edges.
  std::ptrdiff_t wraps_ = 0;
};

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

// W is a workspace of the searches Search (korvant::search, one family of
// it, or their base), in either form: the searches of one graph instance
// with the errors of one instance share their workspaces.
template <typename W, typename Search>
concept workspace_of = requires {
  typename W::search_type;
  typename Search::base_type;
}
&&std::same_as<typename W::search_type, typename Search::base_type>;

// The families of searches, one header each, and korvant::search
// (algorithms.hpp) over them all: each over instances of korvant::graph,
// with the errors of the instance Site.
template <typename Graph, instance Site = instance::anonymous("SEARCH")>
struct traversal_search;
template <typename Graph, instance Site = instance::anonymous("SEARCH")>
struct shortest_path_search;
template <typename Graph, instance Site = instance::anonymous("SEARCH")>
struct topological_search;

// What every family of searches shares: the graph's types, the searches'
// errors, the workspace, and the steps every search takes in it (its
// generation, its checks, its views, where its keys go). A family derives
// from it; a workspace made here serves every family of the same graph and
// Site.
template <typename Graph, instance Site>
struct search_base {
  friend struct detail::workspace_access;
  friend struct detail::workspace_probe;
  // The class every family of these searches derives from.
  using base_type = search_base;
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
    using search_type = search_base;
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
    // capacity outside 1 .. 2147483647 is a constraint_error at the
    // caller's place, naming it ("room for 0 vertices: at least 1").
    template <typename Resource>
    requires(Extent == dynamic_extent) basic_workspace_type(vertex_room capacity, Resource* resource)
        : capacity_{capacity.size()}, order_(2 * capacity_.value, resource), step_(capacity_.value, resource),
          parents_(4 * capacity_.value, resource), distances_(3 * capacity_.value, resource) {}
    explicit basic_workspace_type(vertex_room capacity) requires(Extent == dynamic_extent)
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
    // capacity out of range, or whose bytes cannot be counted, is refused as
    // the constructor refuses it.
    static constexpr std::size_t storage_bytes(vertex_room room) requires(Extent == dynamic_extent) {
      const std::size_t capacity = room.size();
      const std::size_t both = detail::total_bytes(capacity, capacity);
      return detail::total_bytes(pair_array::bytes_for(both), index_array::bytes_for(capacity),
                                 link_array::bytes_for(detail::total_bytes(both, both)),
                                 distance_array::bytes_for(detail::total_bytes(both, capacity)));
    }

  private:
    friend struct search_base;
    template <typename, instance>
    friend struct traversal_search;
    template <typename, instance>
    friend struct shortest_path_search;
    template <typename, instance>
    friend struct topological_search;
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

protected:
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

  // --- what a search hands its keys to ----------------------------------------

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
      raise(capacity_error(sizes("route", length, result, room), KORVANT_DETAIL_HERE));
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

  // --- checks and errors ------------------------------------------------------

  static constexpr std::size_t present(const graph_of<Graph> auto& g, const key_type& key) {
    const std::optional<std::size_t> slot = g.number_of(key);
    if (!slot) {
      detail::raise_with<typename Graph::vertex_error>(KORVANT_DETAIL_HERE, detail::reason_kind::absent_key,
                                                       key);
    }
    return *slot;
  }
  // "graph of 30 vertices, workspace of 25" or "route of 5 vertices, result
  // queue of 2", the sizes that do not agree.
  static std::string_view sizes(std::string_view whole, std::size_t count, std::string_view what,
                                std::size_t room) {
    auto& reason = detail::reason_text();
    reason.append(whole).append(" of ").append_number(count);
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
                                          const workspace_of<search_base> auto& work) {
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
      raise(capacity_error(sizes("graph", count, what, room), KORVANT_DETAIL_HERE));
    }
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
