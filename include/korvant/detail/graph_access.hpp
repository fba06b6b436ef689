// korvant - what the searches and the picture of a graph read of it, by slot
#pragma once

#include <cstddef> // std::size_t
#include <cstdint> // std::uint8_t

#include <korvant/detail/storage.hpp>
#include <korvant/graph.hpp>

namespace korvant::detail {

// The graph's friend: slots, cells and marks by slot number, beyond what the
// graph's operations give by key, for either form of the graph.
template <typename Graph>
struct graph_access {
  using key_type = typename Graph::key_type;

  // The one implementation behind a graph of any form.
  template <std::size_t Extent, typename Storage>
  static constexpr auto& store(const typename Graph::template basic_graph_type<Extent, Storage>& g) noexcept {
    return g;
  }
  template <std::size_t Extent, typename Storage>
  static constexpr auto& store(typename Graph::template basic_graph_type<Extent, Storage>& g) noexcept {
    return g;
  }
  template <typename G>
  requires std::same_as<G, typename Graph::graph_type>
  static constexpr auto& store(const G& g) noexcept { return g.store_; }
  template <typename G>
  requires std::same_as<G, typename Graph::graph_type>
  static constexpr auto& store(G& g) noexcept { return g.store_; }

  // The view of g (a graph of any form, or a view): its arrays through
  // pointers, its capacity and count as numbers. Code over views is
  // compiled once for every capacity of the graph.
  template <typename G>
  static constexpr auto view(const G& g) noexcept {
    using view_type = typename std::remove_cvref_t<decltype(store(g))>::view_type;
    return view_type(store(g));
  }

  template <typename G>
  static constexpr std::size_t count(const G& g) noexcept {
    return store(g).held();
  }
  // The slot of key, or count(g) when no vertex has it.
  template <typename G>
  static constexpr std::size_t slot_of(const G& g, const key_type& key) {
    const auto at = store(g).find(key);
    return at.present ? at.slot : store(g).held();
  }
  // The walk over the edges out of slot from, in slot order of their
  // targets: first_edge, then next_edge until edges_end. A cursor, the end
  // included, lies below 0x80000000, so that a search may keep one in its
  // workspace beside markers of its own.
  template <typename G>
  static constexpr std::size_t first_edge(const G& g, std::size_t from) noexcept {
    return store(g).first_edge(from);
  }
  template <typename G>
  static constexpr std::size_t next_edge(const G& g, std::size_t from, std::size_t cursor) noexcept {
    return store(g).next_edge(from, cursor);
  }
  template <typename G>
  static constexpr std::size_t edges_end(const G& g) noexcept {
    return store(g).edges_end();
  }
  template <typename G>
  static constexpr std::size_t target(const G& g, std::size_t cursor) noexcept {
    return store(g).edges_.target(cursor);
  }
  template <typename G>
  static constexpr const typename Graph::weight_type& weight(const G& g, std::size_t from,
                                                             std::size_t cursor) noexcept {
    return store(g).edges_.weight(from, cursor);
  }
  // The weight of the edge between two slots, or null.
  template <typename G>
  static constexpr const typename Graph::weight_type* find_edge(const G& g, std::size_t from,
                                                                std::size_t to) noexcept {
    return store(g).edges_.find(from, to);
  }
  // A reference where the graph keeps the key or its KeyOf gives one, else
  // the key computed: keys whose copy allocates are not copied here.
  template <typename G>
  static constexpr decltype(auto) key(const G& g, std::size_t slot) {
    return store(g).key_at(slot);
  }
  // Every vertex unmarked, in constant time (a new epoch of marks); then
  // each vertex a search reached marked by slot.
  template <typename G>
  static constexpr void clear_marks(G& g) noexcept {
    store(g).clear_all_marks();
  }
  template <typename G>
  static constexpr void mark(G& g, std::size_t slot) noexcept {
    store(g).set_mark(slot, true);
  }
  // The epoch of the marks, for the tests of its wrap.
  template <typename G>
  static constexpr std::uint32_t mark_epoch(const G& g) noexcept {
    return store(g).mark_epoch();
  }
  template <typename G>
  static constexpr void set_mark_epoch(G& g, std::uint32_t epoch) noexcept {
    store(g).mark_epoch() = epoch;
  }
};

} // namespace korvant::detail
