// korvant - one cell of an adjacency matrix: a weight, or no edge
#pragma once

#include <cstddef> // std::byte
#include <memory>  // std::construct_at
#include <optional>
#include <type_traits>
#include <utility> // std::move

namespace korvant::detail {

// A weight, or nothing: "nothing" is the first member, so zeroed memory (or
// value-initialisation, in a constant expression too) holds nothing. Where
// the weight has a default value of its own, the union would have no default
// constructor; one that starts "nothing" is given then.
template <typename T, bool = std::is_trivially_default_constructible_v<T>>
union cell_value {
  std::byte none;
  T weight;
};
template <typename T>
union cell_value<T, false> {
  constexpr cell_value() noexcept : none{} {}
  std::byte none;
  T weight;
};

// One cell of an adjacency matrix: a weight, or no edge. A new cell has no
// edge. A weight that is trivially copyable is kept beside a flag, so that
// a whole matrix starts as zeroed memory and undefining a cell is one store.
// That form's "no edge" is the zero flag that value-initialisation gives it
// (fixed_array zero-fills, inline_array value-initialises); the static_assert
// below holds the two to it.
template <typename T, bool Plain = std::is_trivially_copyable_v<T>&& std::is_trivially_destructible_v<T>>
class edge_cell {
public:
  // A new cell is all zero bytes ("nothing", no edge), whether or not the
  // weight's default constructor is trivial: fixed_array zero-fills a whole
  // matrix at once instead of making its cells one by one.
  static constexpr bool zero_bytes_are_new = true;

  [[nodiscard]] constexpr bool defined() const noexcept { return defined_.value; }
  [[nodiscard]] constexpr const T& weight() const noexcept { return value_.weight; }
  // Most cells a new vertex's row and column cross are undefined already;
  // leaving those untouched keeps their cache lines clean.
  constexpr void undefine() noexcept {
    if (defined_.value) {
      defined_.value = false;
    }
  }
  // A trivial copy cannot fail, so the cell changes all at once.
  constexpr void define(const T& weight) noexcept {
    std::construct_at(&value_.weight, weight);
    defined_.value = true;
  }

private:
  // Where the weight's union has a constructor of its own (a weight with a
  // default value, a checked integer), the flag is cleared by one too, so
  // that a constinit matrix of such cells is constant-initialised; else it
  // stays trivial, as zero-filling and constinit both want.
  struct plain_flag {
    bool value;
  };
  struct cleared_flag {
    bool value = false;
  };
  using flag =
      std::conditional_t<std::is_trivially_default_constructible_v<cell_value<T>>, plain_flag, cleared_flag>;

  cell_value<T> value_;
  flag defined_;
};

// fixed_array zero-fills the plain cell, which must therefore stay an
// implicit-lifetime type.
static_assert(std::is_trivially_default_constructible_v<edge_cell<int>>);
struct weight_with_default {
  int value = 0;
};
static_assert(std::is_trivially_copyable_v<edge_cell<weight_with_default>> &&
              std::is_trivially_destructible_v<edge_cell<weight_with_default>>);

template <typename T>
class edge_cell<T, false> {
public:
  [[nodiscard]] constexpr bool defined() const noexcept { return weight_.has_value(); }
  [[nodiscard]] constexpr const T& weight() const noexcept { return *weight_; }
  constexpr void undefine() noexcept { weight_.reset(); }
  // A throwing copy leaves the old weight in place: the copy is made first and
  // moved in only when moving cannot throw. Otherwise the cell is as T's copy
  // assignment leaves it.
  constexpr void define(const T& weight) {
    if (!weight_) {
      weight_.emplace(weight);
    } else if constexpr (std::is_nothrow_move_assignable_v<T>) {
      T copy(weight);
      *weight_ = std::move(copy);
    } else {
      *weight_ = weight;
    }
  }

private:
  std::optional<T> weight_;
};

} // namespace korvant::detail
