// korvant - a graph's edges as one list per source, in a pool of fixed size
#pragma once

#include <cstddef> // std::size_t
#include <cstdint> // std::uint32_t
#include <type_traits>
#include <utility> // std::move

#include <korvant/detail/slot.hpp>
#include <korvant/detail/storage.hpp>

namespace korvant::detail {

// The edges among up to VertexExtent slots as one singly linked list per
// source, kept sorted by target slot, with room for EdgeExtent edges in all
// (or counts given at creation: both dynamic_extent). Storage grows with
// vertices plus edges: per slot, its first edge; per edge, its target, the
// next edge of its source and its weight, targets and links apart from the
// weights so that a walk that needs no weight reads none.
//
// Edges are taken from the pool in the order they are defined and only ever
// given back all at once (clear), so the pool needs no free list. Finding,
// defining and replacing an edge walk the source's list: O(its degree). A
// walk gives a source's edges in slot order, as a matrix row does; an edge's
// cursor is its place in the pool, and `none` ends every list.
template <typename Weight, std::size_t VertexExtent, std::size_t EdgeExtent>
class edge_lists {
  static_assert((VertexExtent == dynamic_extent) == (EdgeExtent == dynamic_extent),
                "room for vertices and for edges is fixed at compile time for both or for neither");

public:
  // Past any edge's place, room for edges being at most 0x7FFFFFFF; like
  // every cursor, below 0x80000000.
  static constexpr std::uint32_t none = 0x7FFFFFFFU;

  constexpr edge_lists() noexcept requires(EdgeExtent != dynamic_extent) = default;

  template <typename Resource>
  requires(EdgeExtent == dynamic_extent)
      edge_lists(std::size_t max_vertices, std::size_t max_edges, Resource* resource)
      : max_edges_{max_edges}, first_(max_vertices, resource), links_(max_edges, resource),
        weights_(max_edges, resource) {}

  edge_lists(const edge_lists&) = delete;
  edge_lists& operator=(const edge_lists&) = delete;
  edge_lists(edge_lists&&) = delete;
  edge_lists& operator=(edge_lists&&) = delete;
  ~edge_lists() = default;

  static constexpr std::size_t bytes_for(std::size_t max_vertices,
                                         std::size_t max_edges) requires(EdgeExtent == dynamic_extent) {
    return total_bytes(first_array::bytes_for(max_vertices), link_array::bytes_for(max_edges),
                       weight_array::bytes_for(max_edges));
  }

  [[nodiscard]] constexpr std::size_t max_edges() const noexcept { return max_edges_.value; }
  // The edges defined: constant time, the pool's count (count, the slots in
  // use, is the matrix's measure).
  [[nodiscard]] constexpr std::size_t size(std::size_t /*count*/) const noexcept { return used_; }

  // The weight of the edge from -> to, or null.
  [[nodiscard]] constexpr const Weight* find(std::size_t from, std::size_t to) const noexcept {
    const std::uint32_t at = seek(from, to).at;
    return at != none && links_[at].target == to ? &weights_[at].load() : nullptr;
  }

  // Defines the edge from -> to with weight, or gives an existing one weight.
  // False, and nothing changed, when the edge is new and every edge's room is
  // in use. A throwing copy of weight leaves the lists as they were, and an
  // existing weight as replace() leaves it.
  [[nodiscard]] constexpr bool define(std::size_t from, std::size_t to, const Weight& weight) {
    const place where = seek(from, to);
    if (where.at != none && links_[where.at].target == to) {
      replace(weights_[where.at], weight);
      return true;
    }
    if (used_ == max_edges_.value) {
      return false;
    }
    // The weight goes into room outside every list first, so that a throwing
    // copy changes nothing.
    const auto fresh = static_cast<std::uint32_t>(used_);
    weights_[fresh].store(weight);
    links_[fresh] = link{static_cast<std::uint32_t>(to), where.at};
    (where.before == none ? first_[from] : links_[where.before].next) = fresh;
    ++used_;
    return true;
  }

  // Forgets every edge: the pool is empty, and each slot's list is emptied
  // when the slot is filled again.
  constexpr void clear() noexcept { used_ = 0; }

  // Slot has been filled again (or for the first time): its list starts
  // empty. Edges into it from other slots cannot survive a clear, which
  // empties the pool.
  constexpr void reuse(std::size_t slot, std::size_t /*count*/, bool /*had_out*/, bool /*had_in*/) noexcept {
    first_[slot] = none;
  }

  // The walk over from's edges: first, then next until end.
  [[nodiscard]] constexpr std::size_t first(std::size_t from, std::size_t /*count*/) const noexcept {
    return first_[from];
  }
  [[nodiscard]] constexpr std::size_t next(std::size_t /*from*/, std::size_t cursor,
                                           std::size_t /*count*/) const noexcept {
    return links_[cursor].next;
  }
  [[nodiscard]] static constexpr std::size_t end(std::size_t /*count*/) noexcept { return none; }
  [[nodiscard]] constexpr std::size_t target(std::size_t cursor) const noexcept {
    return links_[cursor].target;
  }
  [[nodiscard]] constexpr const Weight& weight(std::size_t /*from*/, std::size_t cursor) const noexcept {
    return weights_[cursor].load();
  }

private:
  // Trivial, so that a new pool is zeroed memory.
  struct link {
    std::uint32_t target;
    std::uint32_t next;
  };

  // In from's list, the first edge whose target is not below to (or none),
  // and the edge before it (or none).
  struct place {
    std::uint32_t before;
    std::uint32_t at;
  };
  [[nodiscard]] constexpr place seek(std::size_t from, std::size_t to) const noexcept {
    std::uint32_t before = none;
    std::uint32_t at = first_[from];
    while (at != none && links_[at].target < to) {
      before = at;
      at = links_[at].next;
    }
    return {before, at};
  }

  // A new weight for an edge that has one: made first and moved in where
  // moving cannot throw, so that a throwing copy keeps the old weight, as a
  // matrix cell does. Otherwise the weight is as its copy assignment leaves it.
  static constexpr void replace(slot<Weight>& into, const Weight& weight) {
    if constexpr (std::is_nothrow_copy_assignable_v<Weight> || !std::is_nothrow_move_assignable_v<Weight>) {
      into.store(weight);
    } else {
      Weight copy(weight);
      into.store_moved(std::move(copy));
    }
  }

  using first_array = array_for<std::uint32_t, VertexExtent>;
  using link_array = array_for<link, EdgeExtent>;
  using weight_array = array_for<slot<Weight>, EdgeExtent>;

  [[no_unique_address]] capacity<EdgeExtent> max_edges_;
  std::size_t used_ = 0;
  first_array first_;
  link_array links_;
  weight_array weights_;
};

} // namespace korvant::detail
