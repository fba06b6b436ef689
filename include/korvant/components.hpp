// korvant - the components of a bounded graph, and its minimum spanning forest
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <concepts>
#include <cstddef> // std::size_t
#include <cstdint> // std::uint32_t
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include <korvant/algorithms.hpp>
#include <korvant/error.hpp>
#include <korvant/graph.hpp>

namespace korvant {
namespace detail {

// What the components and the spanning forest work with: the workspace's
// arrays and record, and the checks the searches make.
template <typename Search>
struct parts_of {
  using graph = typename Search::unit_type;
  using weight_type = typename graph::weight_type;
  static constexpr std::uint32_t none = 0xFFFFFFFFU;

  // The graph and the workspace as views, the graph const (nothing here
  // writes it), so that the code serves every capacity; once the workspace
  // is known to have room for the graph.
  template <typename G, typename W>
  static constexpr auto views(const G& g, W& work) {
    workspace_access::require_workspace<Search>(g, work);
    return workspace_access::views<Search>(g, work);
  }

  // Union-find over the slots in parent (an array of the workspace): each
  // slot its own set, then find with path halving, and union by the lower
  // root, so that a set's root is its lowest slot.
  static constexpr void make_sets(std::uint32_t* parent, std::size_t count) noexcept {
    for (std::size_t slot = 0; slot < count; ++slot) {
      parent[slot] = static_cast<std::uint32_t>(slot);
    }
  }
  static constexpr std::uint32_t find(std::uint32_t* parent, std::uint32_t slot) noexcept {
    while (parent[slot] != slot) {
      parent[slot] = parent[parent[slot]];
      slot = parent[slot];
    }
    return slot;
  }
  // Joins the sets of a and b: false when they were one.
  static constexpr bool join(std::uint32_t* parent, std::uint32_t a, std::uint32_t b) noexcept {
    a = find(parent, a);
    b = find(parent, b);
    if (a == b) {
      return false;
    }
    if (a < b) {
      parent[b] = a;
    } else {
      parent[a] = b;
    }
    return true;
  }
  // Each slot's set numbered from 0 in the order of its lowest slot, the
  // number written over its parent: how many sets. First every slot points
  // at its root, so that no find runs through a slot already numbered.
  static constexpr std::size_t number_sets(std::uint32_t* parent, std::size_t count) noexcept {
    for (std::size_t slot = 0; slot < count; ++slot) {
      parent[slot] = find(parent, static_cast<std::uint32_t>(slot));
    }
    std::uint32_t sets = 0;
    for (std::size_t slot = 0; slot < count; ++slot) {
      // A root is below every other slot of its set, so its number is made first.
      parent[slot] = parent[slot] == slot ? sets++ : parent[parent[slot]];
    }
    return sets;
  }
};

} // namespace detail

// The components of a graph, over any instance of korvant::graph and its
// searches' workspace: found in the workspace, which holds them until the
// next search on it (a component_of asked after another search says
// nothing), in bounded memory and without allocating. Each raises the
// searches' capacity_error when the graph holds more vertices than the
// workspace has room for. Constexpr where the searches are.

// The connected components of g, its arcs taken as two-way (a component is
// a set of vertices linked by arcs whichever way they point): how many.
// Numbered from 0 in the order of their first vertex (by slot, the order of
// add_vertex). Cost: every vertex and edge, by union and find over the
// vertices (in the workspace's parents).
template <typename G, typename W>
requires graph_of < std::remove_cvref_t<G>,
typename W::search_type::unit_type > constexpr std::size_t connected_components(const G& g, W& work) {
  using parts = detail::parts_of<typename W::search_type>;
  auto v = parts::views(g, work);
  const std::size_t count = v.graph.vertex_count();
  std::uint32_t* const parent = detail::workspace_access::scratch(v.work);
  parts::make_sets(parent, count);
  for (std::size_t from = 0; from < count; ++from) {
    for (std::size_t e = v.graph.first_edge(from); e != v.graph.edges_end(); e = v.graph.next_edge(from, e)) {
      (void)parts::join(parent, static_cast<std::uint32_t>(from),
                        static_cast<std::uint32_t>(v.graph.edge_target(e)));
    }
  }
  const std::size_t found = parts::number_sets(parent, count);
  detail::workspace_access::keep_parts(v.work, detail::parts_kind::connected, count);
  return found;
}

// The strongly connected components of g (a component is a set of vertices
// each reachable from each other): how many. Numbered from 0 in the order
// that Tarjan's method completes them, which is a reverse topological order
// of the components: an arc from one component to another goes from a
// higher number to a lower. By Pearce's form of Tarjan's method, without
// recursion, so that a path of a million vertices takes no more stack than
// a path of two: its state, the index of each vertex, the two stacks and
// the next edge of each vertex on the first, is in the workspace. Cost:
// every vertex and edge.
template <typename G, typename W>
requires graph_of < std::remove_cvref_t<G>,
typename W::search_type::unit_type > constexpr std::size_t strong_components(const G& g, W& work) {
  using parts = detail::parts_of<typename W::search_type>;
  auto v = parts::views(g, work);
  const std::size_t count = v.graph.vertex_count();
  // rindex: 0 for a vertex not yet visited; while it is on a stack, the
  // least visit index it reaches (root_bit: none less than its own);
  // once its component is complete, last - the component's number, which
  // is above every index in use.
  std::uint32_t* const rindex = detail::workspace_access::scratch(v.work);
  std::uint32_t* const calls = detail::workspace_access::list(v.work);           // the depth-first stack
  std::uint32_t* const waiting = detail::workspace_access::list(v.work) + count; // visited, component open
  std::uint32_t* const next_edge = detail::workspace_access::cursors(v.work);
  constexpr std::uint32_t root_bit = 0x80000000U;
  for (std::size_t slot = 0; slot < count; ++slot) {
    rindex[slot] = 0;
  }
  std::uint32_t index = 1;
  std::uint32_t component = static_cast<std::uint32_t>(count) - 1; // counted down
  std::size_t waiting_count = 0;
  const auto low = [rindex](std::size_t slot) { return rindex[slot] & ~root_bit; };
  for (std::size_t root = 0; root < count; ++root) {
    if (rindex[root] != 0) {
      continue;
    }
    std::size_t depth = 0;
    const auto enter = [&](std::size_t slot) {
      rindex[slot] = index++ | root_bit;
      next_edge[slot] = static_cast<std::uint32_t>(v.graph.first_edge(slot));
      calls[depth++] = static_cast<std::uint32_t>(slot);
    };
    enter(root);
    while (depth > 0) {
      const std::size_t slot = calls[depth - 1];
      const std::size_t e = next_edge[slot];
      if (e != v.graph.edges_end()) {
        next_edge[slot] = static_cast<std::uint32_t>(v.graph.next_edge(slot, e));
        const std::size_t to = v.graph.edge_target(e);
        if (rindex[to] == 0) {
          enter(to);
        } else if (low(to) < low(slot)) {
          // A vertex on a stack, reached back: slot's component goes on below it.
          rindex[slot] = low(to);
        }
        continue;
      }
      --depth;
      if ((rindex[slot] & root_bit) != 0) {
        // The root of a component: it and the waiting vertices above its
        // index are the component, numbered now.
        --index;
        while (waiting_count > 0 && low(slot) <= low(waiting[waiting_count - 1])) {
          rindex[waiting[--waiting_count]] = component;
          --index;
        }
        rindex[slot] = component--;
      } else {
        waiting[waiting_count++] = static_cast<std::uint32_t>(slot);
      }
      if (depth > 0) {
        const std::size_t caller = calls[depth - 1];
        if (low(slot) < low(caller)) {
          rindex[caller] = low(slot);
        }
      }
    }
  }
  // The first completed is numbered count - 1: renumbered from 0.
  const std::uint32_t last = static_cast<std::uint32_t>(count) - 1;
  for (std::size_t slot = 0; slot < count; ++slot) {
    rindex[slot] = last - rindex[slot];
  }
  const std::size_t found = last - component;
  detail::workspace_access::keep_parts(v.work, detail::parts_kind::strong, count);
  return found;
}

// After connected_components or strong_components, and no search since on
// work (a spanning forest is none: it leaves them): the number of the component of the vertex numbered vertex
// (its slot: 0 for the first vertex added), or nothing when work holds no components or the graph they were
// found in had no such vertex.
template <typename W>
requires workspace_of<W, typename W::search_type>
constexpr std::optional<std::size_t> component_at(const W& work, std::size_t vertex) noexcept {
  return detail::workspace_access::part_of(work, vertex);
}

// The same by key, in one lookup: raises the graph's vertex_error when key
// is absent.
template <typename G, typename W>
requires graph_of < std::remove_cvref_t<G>,
typename W::search_type::unit_type >
    constexpr std::optional<std::size_t> component_of(const G& g, const W& work,
                                                      const typename W::search_type::key_type& key) {
  return component_at(work, detail::workspace_access::present<typename W::search_type>(g, key));
}

// A minimum spanning forest of g, its arcs taken as two-way (of two
// opposite arcs, the lighter counts): each of its edges handed to out (a
// visit taking the graph's arc_ref, {from, to, weight} by reference, or an
// arc_type, a copy), and its
// total weight returned. A forest: one tree for each connected component,
// count - components edges in all. By Boruvka's method: each round, the
// lightest arc out of each tree (the lower slots first among equals) joins
// it to another, so at most log2(count) rounds, each over every edge; its
// state is a tree per vertex and a best arc per tree, in the workspace.
// Raises capacity_error as the components do, and the weight type's range
// error (constraint_error) when the total weight lies outside the weight
// type's range, once out has been given every edge: with weights of mixed
// sign, a sum on the way out of range is no error.
template <typename G, typename W, typename Out>
requires graph_of < std::remove_cvref_t<G>,
typename W::search_type::unit_type >
    &&std::invocable<Out&, const typename W::search_type::unit_type::arc_ref&>&&
        path_weight<typename W::search_type::weight_type> constexpr typename W::search_type::weight_type
        spanning_forest(const G& g, W& work, Out&& out) {
  using parts = detail::parts_of<typename W::search_type>;
  using weight_type = typename parts::weight_type;
  constexpr std::uint32_t none = parts::none;
  auto v = parts::views(g, work);
  const std::size_t count = v.graph.vertex_count();
  // Its state is apart from where the components keep their numbers, which
  // a spanning forest leaves as they were, even when it fails: each
  // vertex's tree (a union-find, every slot pointing at its root once a
  // round begins), and each tree's lightest arc out by its ends' slots and
  // its weight.
  std::uint32_t* const tree_of = detail::workspace_access::cursors(v.work);
  std::uint32_t* const best_from = detail::workspace_access::list(v.work);
  std::uint32_t* const best_to = detail::workspace_access::list(v.work) + count;
  auto* const best_weight = detail::workspace_access::weights(v.work);
  parts::make_sets(tree_of, count);
  detail::weight_total<weight_type> total;
  // Whether the arc from -> to of weight w is lighter than tree's best: by
  // weight, then by the lower of its ends' slots, then the higher, so that
  // every tree picks from one order and no round closes a cycle.
  const auto lighter = [&](std::uint32_t tree, std::uint32_t from, std::uint32_t to, const weight_type& w) {
    if (best_from[tree] == none) {
      return true;
    }
    const weight_type& best = best_weight[tree].load();
    if (w < best || best < w) {
      return w < best;
    }
    const std::uint32_t b_from = best_from[tree];
    const std::uint32_t b_to = best_to[tree];
    const std::uint32_t low = from < to ? from : to;
    const std::uint32_t b_low = b_from < b_to ? b_from : b_to;
    if (low != b_low) {
      return low < b_low;
    }
    return (from < to ? to : from) < (b_from < b_to ? b_to : b_from);
  };
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t slot = 0; slot < count; ++slot) {
      tree_of[slot] = parts::find(tree_of, static_cast<std::uint32_t>(slot));
      best_from[slot] = none;
    }
    for (std::size_t from = 0; from < count; ++from) {
      const std::uint32_t tree = tree_of[from];
      for (std::size_t e = v.graph.first_edge(from); e != v.graph.edges_end();
           e = v.graph.next_edge(from, e)) {
        const auto to = static_cast<std::uint32_t>(v.graph.edge_target(e));
        const std::uint32_t other = tree_of[to];
        if (other == tree) {
          continue;
        }
        const weight_type& weight = v.graph.edge_weight(from, e);
        for (const std::uint32_t end : {tree, other}) {
          if (lighter(end, static_cast<std::uint32_t>(from), to, weight)) {
            best_from[end] = static_cast<std::uint32_t>(from);
            best_to[end] = to;
            best_weight[end].store(weight);
          }
        }
      }
    }
    for (std::size_t tree = 0; tree < count; ++tree) {
      const std::uint32_t from = best_from[tree];
      if (from == none) {
        continue;
      }
      const std::uint32_t to = best_to[tree];
      if (!parts::join(tree_of, from, to)) {
        continue; // joined already this round, by the other tree's pick
      }
      joined = true;
      const weight_type& weight = best_weight[tree].load();
      total.add(weight);
      out(typename parts::graph::arc_ref{v.graph.key_at(from), v.graph.key_at(to), weight});
    }
  }
  const std::optional<weight_type> sum = total.value();
  if (!sum) {
    raise(constraint_error("range check failed", KORVANT_DETAIL_HERE));
  }
  return *sum;
}

} // namespace korvant
