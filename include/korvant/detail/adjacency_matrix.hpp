// korvant - a graph's edges as an adjacency matrix: a cell for every pair of slots
#pragma once

#include <cstddef> // std::size_t
#include <cstdint> // SIZE_MAX
#include <utility> // std::move, std::exchange

#include <korvant/detail/edge_cell.hpp>
#include <korvant/detail/storage.hpp>

namespace korvant::detail {

// Cells from one row of an adjacency matrix to the next: the capacity, and a
// cache line more where a row would span a multiple of eight lines. Rows a
// power of two apart fall into the same few cache sets, and walking a column
// (as a slot filled again does) would then miss at every cell.
constexpr std::size_t matrix_row_stride(std::size_t max_vertices, std::size_t cell_bytes) noexcept {
  constexpr std::size_t line = 64;
  // Wrapped round or not, the product is right modulo 8 lines.
  const bool aliasing =
      max_vertices >= line && (max_vertices * cell_bytes) % (8 * line) == 0 && cell_bytes <= line;
  return aliasing ? max_vertices + line / cell_bytes : max_vertices;
}

// The cells of the matrix, refused as an array too big when they cannot be counted.
constexpr std::size_t matrix_cells(std::size_t max_vertices, std::size_t cell_bytes) {
  const std::size_t stride = matrix_row_stride(max_vertices, cell_bytes);
  if (max_vertices != 0 && stride > SIZE_MAX / max_vertices) {
    raise_bad_array_length();
  }
  return max_vertices * stride;
}

// The edges among up to Extent slots (or a count given at creation) as a
// matrix of cells, row by source and column by target. Every edge has room
// already, so defining one never runs out; a walk over a source's edges reads
// its whole row, and gives them in slot order. An edge's place in the walk
// (its cursor) is its target's slot; count, the number of slots in use, ends
// the walk.
template <typename Weight, std::size_t Extent>
class adjacency_matrix {
  using cell_type = edge_cell<Weight>;
  static constexpr std::size_t stride_extent =
      fixed_extent(Extent) ? matrix_row_stride(Extent, sizeof(cell_type)) : Extent;
  static constexpr std::size_t cell_extent =
      fixed_extent(Extent) ? matrix_cells(Extent, sizeof(cell_type)) : Extent;
  using cell_array = array_for<cell_type, cell_extent>;
  template <typename, std::size_t>
  friend class adjacency_matrix;

public:
  constexpr adjacency_matrix() noexcept requires(fixed_extent(Extent)) = default;

  // The view of another's cells.
  template <std::size_t Other>
  requires(Extent == view_extent) KORVANT_DETAIL_INLINE_VIEW
      constexpr explicit adjacency_matrix(const adjacency_matrix<Weight, Other>& other) noexcept
      : row_stride_{other.row_stride_.value}, cells_(other.cells_) {}

  template <typename Resource>
  requires(Extent == dynamic_extent) adjacency_matrix(std::size_t max_vertices, Resource* resource)
      : row_stride_{matrix_row_stride(max_vertices, sizeof(cell_type))},
        cells_(matrix_cells(max_vertices, sizeof(cell_type)), resource) {}

  // Takes other's cells, leaving it with none.
  adjacency_matrix(take_storage_t /*tag*/, adjacency_matrix& other) noexcept
      requires(Extent == dynamic_extent)
      : row_stride_{std::exchange(other.row_stride_.value, 0)}, cells_(take_storage, other.cells_) {}

  static constexpr std::size_t bytes_for(std::size_t max_vertices) requires(Extent == dynamic_extent) {
    return cell_array::bytes_for(matrix_cells(max_vertices, sizeof(cell_type)));
  }

  // The weight of the edge from -> to, or null.
  [[nodiscard]] constexpr const Weight* find(std::size_t from, std::size_t to) const noexcept {
    const cell_type& at = cell(from, to);
    return at.defined() ? &at.weight() : nullptr;
  }

  // Defines the edge from -> to with weight, or gives it weight, showing
  // seen the weight it held first; never out of room. A throwing copy of
  // weight leaves the cell as edge_cell says, and the count as it was.
  template <typename Seen = ignore_weight>
  [[nodiscard]] constexpr bool define(std::size_t from, std::size_t to, const Weight& weight,
                                      Seen seen = {}) {
    cell_type& at = cell(from, to);
    if (at.defined()) {
      seen(at.weight());
    }
    at.define(weight);
    return true;
  }

  // Forgets the edge from -> to (undoing a load).
  constexpr void undefine(std::size_t from, std::size_t to) noexcept { cell(from, to).undefine(); }
  // Removes the edge from -> to, showing seen its weight: false when there
  // is none. Constant time.
  template <typename Seen = ignore_weight>
  constexpr bool remove(std::size_t from, std::size_t to, Seen seen = {}) noexcept {
    cell_type& at = cell(from, to);
    if (!at.defined()) {
      return false;
    }
    seen(at.weight());
    at.undefine();
    return true;
  }

  // Removes slot's row and column, count being the number of slots in use
  // (slot among them): the cells of the slots after it move up a row and
  // left a column, keeping their order. The last row and column are left as
  // they were, for reuse() to reset when that slot is filled again. Cost:
  // count² cells moved; the weight's move must not throw.
  constexpr void remove_slot(std::size_t slot, std::size_t count) noexcept {
    for (std::size_t from = 0, into = 0; from < count; ++from) {
      if (from == slot) {
        continue;
      }
      for (std::size_t to = 0, column = 0; to < count; ++to) {
        if (to != slot) {
          if (into != from || column != to) {
            cell(into, column) = std::move(cell(from, to));
          }
          ++column;
        }
      }
      ++into;
    }
  }

  // The edges among the count slots in use, counted cell by cell: a pass
  // over count rows, as listing every vertex's successors takes. Kept as a
  // running count instead, the count cost the program's run more than 800
  // instructions for 38 edges, its updates changing how the compiler laid
  // out the row walk beside them.
  [[nodiscard]] constexpr std::size_t size(std::size_t count) const noexcept {
    std::size_t defined = 0;
    for (std::size_t from = 0; from < count; ++from) {
      for (std::size_t to = first(from, count); to != count; to = next(from, to, count)) {
        ++defined;
      }
    }
    return defined;
  }

  // Forgets every edge. The cells keep their contents: reuse() resets those
  // of a slot filled again.
  constexpr void clear() noexcept {}

  // Slot has been filled again, count slots now in use: its row is reset if
  // its previous vertex had edges out, its column if it had edges in. Every
  // cell left defined lies in the row of one slot and the column of another
  // whose flags both say so, and the later of the two to be filled again
  // resets it; a slot never filled, or whose vertex had no edge, costs nothing.
  constexpr void reuse(std::size_t slot, std::size_t count, bool had_out, bool had_in) noexcept {
    if (had_out) {
      for (std::size_t other = 0; other < count; ++other) {
        cell(slot, other).undefine();
      }
    }
    if (had_in) {
      for (std::size_t other = 0; other < count; ++other) {
        cell(other, slot).undefine();
      }
    }
  }

  // The walk over from's edges: first, then next until end.
  [[nodiscard]] constexpr std::size_t first(std::size_t from, std::size_t count) const noexcept {
    return next_defined(from, 0, count);
  }
  [[nodiscard]] constexpr std::size_t next(std::size_t from, std::size_t cursor,
                                           std::size_t count) const noexcept {
    return next_defined(from, cursor + 1, count);
  }
  [[nodiscard]] static constexpr std::size_t end(std::size_t count) noexcept { return count; }
  [[nodiscard]] static constexpr std::size_t target(std::size_t cursor) noexcept { return cursor; }
  [[nodiscard]] constexpr const Weight& weight(std::size_t from, std::size_t cursor) const noexcept {
    return cell(from, cursor).weight();
  }

private:
  // The first slot at or after `to` that `from` has an edge to, or count.
  // Most cells of a row are empty, so unless built for size it tests four a
  // round.
  [[nodiscard]] constexpr std::size_t next_defined(std::size_t from, std::size_t to,
                                                   std::size_t count) const noexcept {
    const cell_type* const row = &cell(from, 0);
    if constexpr (!compact_code) {
      while (to + 4 <= count && !(row[to].defined() || row[to + 1].defined() || row[to + 2].defined() ||
                                  row[to + 3].defined())) {
        to += 4;
      }
    }
    while (to < count && !row[to].defined()) {
      ++to;
    }
    return to;
  }

  constexpr cell_type& cell(std::size_t row, std::size_t column) noexcept {
    return cells_[row * row_stride_.value + column];
  }
  constexpr const cell_type& cell(std::size_t row, std::size_t column) const noexcept {
    return cells_[row * row_stride_.value + column];
  }

  [[no_unique_address]] capacity<stride_extent> row_stride_;
  cell_array cells_;
};

} // namespace korvant::detail
