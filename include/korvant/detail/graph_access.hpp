// korvant - what the searches and the picture of a graph read of it, by slot
#pragma once

#include <cstddef> // std::size_t

#include <korvant/graph.hpp>

namespace korvant::detail {

// The graph's friend: slots, cells and marks by slot number, beyond what the
// graph's operations give by key.
template <typename Graph>
struct graph_access {
  using graph_type = typename Graph::graph_type;
  using key_type = typename Graph::key_type;

  static std::size_t count(const graph_type& g) noexcept { return g.num_vertices_; }
  // The slot of key, or count(g) when no vertex has it.
  static std::size_t slot_of(const graph_type& g, const key_type& key) {
    const auto at = g.find(key);
    return at.present ? at.slot : g.num_vertices_;
  }
  // The first successor of from at or after slot to, or count(g).
  static std::size_t next_successor(const graph_type& g, std::size_t from, std::size_t to) noexcept {
    return g.next_successor(from, to);
  }
  static bool has_edge(const graph_type& g, std::size_t from, std::size_t to) noexcept {
    return g.cell(from, to).defined();
  }
  static const typename Graph::weight_type& weight(const graph_type& g, std::size_t from,
                                                   std::size_t to) noexcept {
    return g.cell(from, to).weight();
  }
  // A reference where the graph keeps the key or its KeyOf gives one, else
  // the key computed: keys whose copy allocates are not copied here.
  static decltype(auto) key(const graph_type& g, std::size_t slot) { return g.key_at(slot); }
  static void set_mark(graph_type& g, std::size_t slot, bool marked) noexcept {
    g.states_[slot] = static_cast<std::uint8_t>((g.states_[slot] & ~graph_type::marked_bit) |
                                                (marked ? graph_type::marked_bit : 0));
  }
};

} // namespace korvant::detail
