// korvant - a topological order of a graph's vertices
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

// A topological order of every vertex, or the cycle that prevents one. See
// korvant::search (algorithms.hpp) for what every search shares.
template <typename Graph, instance Site>
struct topological_search : search_base<Graph, Site> {
private:
  using base = search_base<Graph, Site>;
  using base::emptied;
  using base::enqueuer;
  using base::fitted;
  using base::none;
  using base::require_room;
  using base::require_workspace;
  using base::room_of;
  using base::unbounded;
  using base::views;
  using base::writer;

public:
  using typename base::capacity_error;
  using typename base::cycle_error;
  using typename base::key_queue;
  using typename base::key_type;

  // Every vertex, each before all the vertices it has an edge to, enqueued
  // into order (emptied first): depth-first searches from each slot in turn,
  // the result the reverse of the order in which vertices finish. Marks:
  // afterwards every vertex is marked. Raises capacity_error as breadth_first
  // and when order is too small, and cycle_error when the graph has a cycle
  // (an edge from a vertex to itself is one); order and the marks are then
  // as they were. Cost: every vertex and edge.
  static constexpr void topological_order(graph_of<Graph> auto& g, workspace_of<base> auto& work,
                                          queue_of<key_queue> auto& order) {
    (void)order_into(
        g, work, [&g, &order] { require_room(g, order); }, [&order] { order.clear(); }, enqueuer(order));
  }
  // The same, the keys handed to visit, written to out (an output iterator)
  // or into the first elements of a span, which must have room for every
  // vertex (capacity_error otherwise, before anything changes): how many.
  template <detail::key_visit<key_type> Visit>
  static constexpr std::size_t topological_order(graph_of<Graph> auto& g, workspace_of<base> auto& work,
                                                 Visit&& visit) {
    return order_into(
        g, work, [] {}, [] {}, visit);
  }
  template <detail::key_iterator<key_type> Out>
  static constexpr std::size_t topological_order(graph_of<Graph> auto& g, workspace_of<base> auto& work,
                                                 Out out) {
    return order_into(
        g, work, [] {}, [] {}, writer(out));
  }
  static constexpr std::size_t topological_order(graph_of<Graph> auto& g, workspace_of<base> auto& work,
                                                 std::span<key_type> into) {
    return order_into(
        g, work, fitted(g, into), [] {}, writer(into.data()));
  }

  // The keys of one cycle of the graph, in the order of its arcs, each once
  // (the last has an arc to the first: a -> b -> a is a and b), enqueued
  // into cycle (emptied first); false, with cycle empty, when the graph has
  // none. The cycle is the first that depth-first searches from each slot
  // in turn meet, as the one topological_order raises cycle_error for; an
  // edge from a vertex to itself is a cycle of one. The marks stay as they
  // were. Raises capacity_error as breadth_first, and when cycle has less
  // room than the cycle has vertices (cycle is then as it was). Cost: at
  // most every vertex and edge.
  static constexpr bool find_cycle(const graph_of<Graph> auto& g, workspace_of<base> auto& work,
                                   queue_of<key_queue> auto& cycle) {
    return cycle_into(
               g, work, room_of(cycle), "result queue", [&cycle] { cycle.clear(); }, enqueuer(cycle)) != 0;
  }
  // The same, the keys handed to visit, written to out (an output iterator)
  // or into the first elements of a span (capacity_error when it is shorter
  // than the cycle): how many, 0 when there is no cycle.
  template <detail::key_visit<key_type> Visit>
  static constexpr std::size_t find_cycle(const graph_of<Graph> auto& g, workspace_of<base> auto& work,
                                          Visit&& visit) {
    return cycle_into(
        g, work, unbounded, {}, [] {}, visit);
  }
  template <detail::key_iterator<key_type> Out>
  static constexpr std::size_t find_cycle(const graph_of<Graph> auto& g, workspace_of<base> auto& work,
                                          Out out) {
    return cycle_into(
        g, work, unbounded, {}, [] {}, writer(out));
  }
  static constexpr std::size_t find_cycle(const graph_of<Graph> auto& g, workspace_of<base> auto& work,
                                          std::span<key_type> into) {
    return cycle_into(
        g, work, into.size(), "result span", [] {}, writer(into.data()));
  }

private:
  // --- topological order ----------------------------------------------------

  // Where a depth-first pass met a cycle: the open vertex an edge led back
  // to, with the stack of open vertices (order_) as deep as it then was,
  // that vertex on it; depth 0 when the graph has no cycle.
  struct cycle_met {
    std::size_t to = 0;
    std::size_t depth = 0;
  };

  // Every vertex in the order a topological order gives, handed to out:
  // check() (a result's room) before the search, ready() (emptying a
  // result) once it has found no cycle. How many.
  template <typename Check, typename Ready, typename Out>
  static constexpr std::size_t order_into(graph_of<Graph> auto& g, workspace_of<base> auto& work, Check check,
                                          Ready ready, Out&& out) {
    require_workspace(g, work);
    check();
    auto v = views(g, work);
    if (const cycle_met cycle = finish_depth_first(v.graph, v.work); cycle.depth != 0) {
      raise_cycle(v.graph, cycle.to);
    }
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

  // The cycle on the stack that finish_depth_first left, handed to out once
  // ready() has run, if it has at most room vertices (capacity_error before
  // anything changes otherwise). How many, 0 when there is none.
  template <typename Ready, typename Out>
  static constexpr std::size_t cycle_into(const graph_of<Graph> auto& g, workspace_of<base> auto& work,
                                          std::size_t room, std::string_view result, Ready ready, Out&& out) {
    require_workspace(g, work);
    auto v = views(g, work);
    const cycle_met cycle = finish_depth_first(v.graph, v.work);
    if (cycle.depth == 0) {
      ready();
      return 0;
    }
    std::size_t first = cycle.depth - 1;
    while (v.work.order_[first] != cycle.to) {
      --first;
    }
    const std::size_t length = cycle.depth - first;
    if (room < length) {
      raise(capacity_error(base::sizes("cycle", length, result, room), KORVANT_DETAIL_HERE));
    }
    ready();
    for (std::size_t at = first; at < cycle.depth; ++at) {
      out(v.graph.key_at(v.work.order_[at]));
    }
    return length;
  }

  // Every vertex in the working parents in the order they finish, depth
  // first from each slot in turn, up to the first cycle. Every vertex is
  // its business, so it costs a pass over them: step_ is unseen, each
  // vertex's next edge (a cursor of the graph's walk, always below both
  // markers) while it is open, or `done` once it is finished; order_ is the
  // stack of open vertices, and the working parents collect the finished
  // ones. It stamps nothing: the next search's generation makes all of it
  // read as untouched.
  static constexpr cycle_met finish_depth_first(const auto& g, auto& work) {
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
          return {to, depth};
        }
      }
    }
    return {};
  }

  // "cycle through key 5", or with text keys 'cycle through key
  // "lib/libnet.a"': a key on the cycle, named as the graph's errors name
  // keys; "cycle" where keys have no text form.
  [[noreturn]] static constexpr void raise_cycle(const auto& g, std::size_t slot) {
    if constexpr (detail::reason_form_of<key_type>() == detail::reason_form::none) {
      raise(cycle_error("cycle", KORVANT_DETAIL_HERE));
    } else {
      detail::raise_with<cycle_error>(KORVANT_DETAIL_HERE, detail::reason_kind::cycle_through_key,
                                      g.key_at(slot));
    }
  }
};

} // namespace korvant
