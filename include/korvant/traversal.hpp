// korvant - breadth-first and depth-first search, reachability and paths of fewest edges
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <cstddef> // std::size_t
#include <cstdint> // std::uint32_t
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include <korvant/error.hpp>
#include <korvant/graph.hpp>
#include <korvant/workspace.hpp>

namespace korvant {

// The traversals of a graph from one vertex: breadth first and depth first,
// whether one vertex reaches another, and a path of fewest edges. See
// korvant::search (algorithms.hpp) for what every search shares.
template <typename Graph, instance Site>
struct traversal_search : search_base<Graph, Site> {
private:
  using base = search_base<Graph, Site>;
  using base::begin;
  using base::emit_route;
  using base::emptied;
  using base::enqueuer;
  using base::fitted;
  using base::goes_on;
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
                                             workspace_of<base> auto& work, Visit&& visit) {
    return traverse<false>(
        g, from, work, [] {}, visit);
  }
  // The same, the keys enqueued into visited (emptied first). Also raises
  // capacity_error, before anything changes, when visited has less room than
  // the graph has vertices.
  static constexpr void breadth_first(graph_of<Graph> auto& g, const key_type& from,
                                      workspace_of<base> auto& work, queue_of<key_queue> auto& visited) {
    traverse<false>(g, from, work, emptied(g, visited), enqueuer(visited));
  }
  // The same, the keys written to out (an output iterator), or into the
  // first elements of a span, which must have room for every vertex of the
  // graph (capacity_error otherwise, before anything changes): how many.
  template <detail::key_iterator<key_type> Out>
  static constexpr std::size_t breadth_first(graph_of<Graph> auto& g, const key_type& from,
                                             workspace_of<base> auto& work, Out out) {
    return traverse<false>(
        g, from, work, [] {}, writer(out));
  }
  static constexpr std::size_t breadth_first(graph_of<Graph> auto& g, const key_type& from,
                                             workspace_of<base> auto& work, std::span<key_type> into) {
    return traverse<false>(g, from, work, fitted(g, into), writer(into.data()));
  }

  // Visits every vertex reachable from `from`, depth first: each vertex's
  // successors in slot order, each followed as far as it leads before the
  // next; each vertex visited as it is reached. Results, stop, marks,
  // errors and cost as breadth_first.
  template <detail::key_visit<key_type> Visit>
  static constexpr std::size_t depth_first(graph_of<Graph> auto& g, const key_type& from,
                                           workspace_of<base> auto& work, Visit&& visit) {
    return traverse<true>(
        g, from, work, [] {}, visit);
  }
  static constexpr void depth_first(graph_of<Graph> auto& g, const key_type& from,
                                    workspace_of<base> auto& work, queue_of<key_queue> auto& visited) {
    traverse<true>(g, from, work, emptied(g, visited), enqueuer(visited));
  }
  template <detail::key_iterator<key_type> Out>
  static constexpr std::size_t depth_first(graph_of<Graph> auto& g, const key_type& from,
                                           workspace_of<base> auto& work, Out out) {
    return traverse<true>(
        g, from, work, [] {}, writer(out));
  }
  static constexpr std::size_t depth_first(graph_of<Graph> auto& g, const key_type& from,
                                           workspace_of<base> auto& work, std::span<key_type> into) {
    return traverse<true>(g, from, work, fitted(g, into), writer(into.data()));
  }

  // Whether `to` can be reached from `from` (a vertex reaches itself).
  // Searches breadth first and stops at `to`: afterwards the vertices it
  // reached until then are marked. Raises vertex_error when either key is
  // absent, and capacity_error as breadth_first.
  static constexpr bool reachable(graph_of<Graph> auto& g, const key_type& from, const key_type& to,
                                  workspace_of<base> auto& work) {
    auto v = views(g, work);
    const std::size_t start = present(v.graph, from);
    const std::size_t target = present(v.graph, to);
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
                                  workspace_of<base> auto& work, queue_of<key_queue> auto& path) {
    return find_path_into(
               g, from, to, work, room_of(path), "result queue", [&path] { path.clear(); }, enqueuer(path)) !=
           0;
  }
  // The same, the keys handed to visit, written to out (an output iterator)
  // or into the first elements of a span (capacity_error when it is
  // shorter than the path): how many, 0 when there is no path.
  template <detail::key_visit<key_type> Visit>
  static constexpr std::size_t find_path(graph_of<Graph> auto& g, const key_type& from, const key_type& to,
                                         workspace_of<base> auto& work, Visit&& visit) {
    return find_path_into(
        g, from, to, work, unbounded, {}, [] {}, visit);
  }
  template <detail::key_iterator<key_type> Out>
  static constexpr std::size_t find_path(graph_of<Graph> auto& g, const key_type& from, const key_type& to,
                                         workspace_of<base> auto& work, Out out) {
    return find_path_into(
        g, from, to, work, unbounded, {}, [] {}, writer(out));
  }
  static constexpr std::size_t find_path(graph_of<Graph> auto& g, const key_type& from, const key_type& to,
                                         workspace_of<base> auto& work, std::span<key_type> into) {
    return find_path_into(
        g, from, to, work, into.size(), "result span", [] {}, writer(into.data()));
  }

private:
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
    return traverse_views<DepthFirst>(v.graph, v.work, start, visit);
  }
  // The traversal itself, on the views alone: its code is the same for
  // every capacity of the graph and the workspace.
  template <bool DepthFirst, typename GraphView, typename WorkView, typename Visit>
  static constexpr std::size_t traverse_views(GraphView& g, WorkView& work, std::size_t start, Visit& visit) {
    const pass p = begin(work);
    const auto take = [&g, &visit](std::size_t slot) { return goes_on(visit, g.key_at(slot)); };
    std::size_t visited = 0;
    if constexpr (DepthFirst) {
      visited = explore_depth_first(g, work, p, start, take);
    } else {
      visited = explore_breadth_first<false>(g, work, p, start, take).taken;
    }
    mark_listed(g, work, visited);
    return visited;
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
                                              const key_type& to, workspace_of<base> auto& work,
                                              std::size_t room, std::string_view result, Ready ready,
                                              Out&& out) {
    auto v = views(g, work);
    const std::size_t start = present(v.graph, from);
    const std::size_t target = present(v.graph, to);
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
};

} // namespace korvant
