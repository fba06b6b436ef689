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

private:
  // --- topological order ----------------------------------------------------

  // Every vertex in the order a topological order gives, handed to out:
  // check() (a result's room) before the search, ready() (emptying a
  // result) once it has found no cycle. How many.
  template <typename Check, typename Ready, typename Out>
  static constexpr std::size_t order_into(graph_of<Graph> auto& g, workspace_of<base> auto& work, Check check,
                                          Ready ready, Out&& out) {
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
};

} // namespace korvant
