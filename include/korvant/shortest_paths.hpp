// korvant - shortest paths by Dijkstra's method, and A*
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <cstddef> // std::size_t
#include <cstdint> // std::uint32_t
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include <korvant/detail/frontier.hpp>
#include <korvant/detail/slot.hpp>
#include <korvant/error.hpp>
#include <korvant/graph.hpp>
#include <korvant/workspace.hpp>

namespace korvant {

// Shortest paths by weight from one vertex (to every vertex, or to one, by
// Dijkstra's method or by A*), and the distances and routes they leave in
// the workspace. See korvant::search (algorithms.hpp) for what every search
// shares.
template <typename Graph, instance Site>
struct shortest_path_search : search_base<Graph, Site> {
private:
  using base = search_base<Graph, Site>;
  using base::begin;
  using base::emit_route;
  using base::emptied;
  using base::enqueuer;
  using base::estimate;
  using base::found_by_paths;
  using base::listed_bit;
  using base::mark_listed;
  using base::none;
  using base::present;
  using base::require_workspace;
  using base::room_of;
  using base::route_length;
  using base::stamp;
  using base::touch;
  using base::touched;
  using base::unbounded;
  using base::views;
  using base::writer;
  using typename base::pass;

public:
  using typename base::capacity_error;
  using typename base::key_queue;
  using typename base::key_type;
  using typename base::weight_error;
  using typename base::weight_type;

  // Single-source shortest paths by weight from `from`, by Dijkstra's method
  // over the graph's edges: each round settles the nearest vertex not yet settled
  // (lowest slot first among equals), kept in a heap in the workspace, and
  // relaxes its edges. The result stays in work for distance_to, route_to
  // and parent_of until the next shortest_paths (or shortest_path) on it
  // succeeds. Marks: afterwards exactly the reachable vertices are marked.
  // Raises vertex_error when `from` is absent, capacity_error as
  // breadth_first, weight_error when any edge of the graph has a negative
  // weight (the first in slot order named; the graph counts them, so this
  // costs nothing per edge), and the weight type's range error (constraint_error)
  // exactly when the shortest distance to a reachable vertex lies outside
  // the weight type's range: a longer sum out of range never counts, since
  // it cannot be the shortest. Cost: per reachable vertex, one matrix row
  // or edge list and a heap step of log(vertices reached) (over a matrix
  // built for size, a scan of the slots instead of the heap, which costs
  // as much as the row).
  static constexpr void shortest_paths(graph_of<Graph> auto& g, const key_type& from,
                                       workspace_of<base> auto& work) requires path_weight<weight_type> {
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
  // settled vertices. Raises as shortest_paths: vertex_error when either key
  // is absent, weight_error when any edge has a negative weight, wherever it
  // lies, and the range error (only for what the search met before it
  // stopped) when the distance to `to` lies outside the weight type's range.
  // Cost: as shortest_paths over the vertices nearer than `to`.
  [[nodiscard]] static constexpr std::optional<weight_type>
  shortest_path(graph_of<Graph> auto& g, const key_type& from, const key_type& to,
                workspace_of<base> auto& work) requires path_weight<weight_type> {
    auto v = views(g, work);
    const std::size_t start = present(v.graph, from);
    const std::size_t target = present(v.graph, to);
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
                workspace_of<base> auto& work, const Remaining& remaining) requires path_weight<weight_type> {
    auto v = views(g, work);
    const std::size_t start = present(v.graph, from);
    const std::size_t target = present(v.graph, to);
    require_workspace(g, work);
    return run_paths<true>(v.graph, v.work, start, target, remaining);
  }

  // After shortest_paths on g with work, while g has gained no vertex: the
  // distance to `to`, or nothing when `to` is unreachable. Raises
  // vertex_error when `to` is absent.
  [[nodiscard]] static constexpr std::optional<weight_type>
  distance_to(const graph_of<Graph> auto& g, const workspace_of<base> auto& work, const key_type& to) {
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
  parent_of(const graph_of<Graph> auto& g, const workspace_of<base> auto& work, const key_type& to) {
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
  static constexpr bool route_to(const graph_of<Graph> auto& g, workspace_of<base> auto& work,
                                 const key_type& to, queue_of<key_queue> auto& route) {
    return route_into(
               g, work, to, room_of(route), "result queue", [&route] { route.clear(); }, enqueuer(route)) !=
           0;
  }
  // The same, the keys handed to visit, written to out (an output iterator)
  // or into the first elements of a span (capacity_error when it is shorter
  // than the route): how many, 0 when `to` is unreachable.
  template <detail::key_visit<key_type> Visit>
  static constexpr std::size_t route_to(const graph_of<Graph> auto& g, workspace_of<base> auto& work,
                                        const key_type& to, Visit&& visit) {
    return route_into(
        g, work, to, unbounded, {}, [] {}, visit);
  }
  template <detail::key_iterator<key_type> Out>
  static constexpr std::size_t route_to(const graph_of<Graph> auto& g, workspace_of<base> auto& work,
                                        const key_type& to, Out out) {
    return route_into(
        g, work, to, unbounded, {}, [] {}, writer(out));
  }
  static constexpr std::size_t route_to(const graph_of<Graph> auto& g, workspace_of<base> auto& work,
                                        const key_type& to, std::span<key_type> into) {
    return route_into(
        g, work, to, into.size(), "result span", [] {}, writer(into.data()));
  }

private:
  // The kept route to `to` handed to out once ready() has run, if it has at
  // most room vertices (capacity_error before anything changes
  // otherwise). How many, 0 when there is none.
  template <typename Ready, typename Out>
  static constexpr std::size_t route_into(const graph_of<Graph> auto& g, workspace_of<base> auto& work,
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
    // The graph counts its negative weights: with one anywhere, a distance
    // found could be wrong (or, on a negative cycle, none exists), so the
    // search refuses before it starts, and no edge it walks needs a test.
    if (g.negative_weights() != 0) [[unlikely]] {
      raise_first_negative(g);
    }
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
    // Whether this search touched a slot: its stamp in the working half.
    const auto in_search = [stamps = &stamp(work, half), generation = p.generation](std::size_t slot) {
      return (stamps[slot] & ~listed_bit) == generation;
    };
    using before_type = decltype(before);
    using touched_type = decltype(in_search);
    std::conditional_t<detail::compact_code && !sparse_form<decltype(g)>,
                       detail::scan_frontier<before_type, touched_type>,
                       detail::heap_frontier<before_type, touched_type>>
        frontier{&work.order_[0], &work.step_[0], g.vertex_count(), before, in_search};
    std::size_t out_of_range = 0;
    for (std::size_t settled = start; !Stops || settled != target;) {
      const weight_type& base = distance(settled).load();
      for (std::size_t e = g.first_edge(settled); e != g.edges_end(); e = g.next_edge(settled, e)) {
        const std::size_t to = g.edge_target(e);
        const weight_type& weight = g.edge_weight(settled, e);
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

  // "weight -3 of edge 1 -> 2": the first negative weight in slot order of
  // a graph that holds one, written only when the message is made. A matrix
  // is read cell by cell (less code than its walk, for the same cost), edge
  // lists list by list.
  [[noreturn, gnu::cold]] static constexpr void raise_first_negative(const auto& g) {
    const std::size_t count = g.vertex_count();
    for (std::size_t from = 0; from < count; ++from) {
      if constexpr (sparse_form<decltype(g)>) {
        for (std::size_t e = g.first_edge(from); e != g.edges_end(); e = g.next_edge(from, e)) {
          if (g.edge_weight(from, e) < weight_type(0)) {
            raise_negative(g, from, g.edge_target(e), g.edge_weight(from, e));
          }
        }
      } else {
        for (std::size_t to = 0; to < count; ++to) {
          const weight_type* const weight = g.find_edge(from, to);
          if (weight != nullptr && *weight < weight_type(0)) {
            raise_negative(g, from, to, *weight);
          }
        }
      }
    }
    __builtin_unreachable(); // the count said there is one
  }
  [[noreturn]] static constexpr void raise_negative(const auto& g, std::size_t from, std::size_t to,
                                                    const weight_type& weight) {
    detail::raise_with<weight_error>(KORVANT_DETAIL_HERE, detail::reason_kind::negative_weight, weight,
                                     g.key_at(from), g.key_at(to));
  }
};

} // namespace korvant
