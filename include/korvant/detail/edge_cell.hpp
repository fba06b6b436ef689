// korvant - one cell of an adjacency matrix: a weight, or no edge
#pragma once

#include <cstddef> // std::byte
#include <new>     // placement new, std::launder
#include <optional>
#include <type_traits>
#include <utility> // std::move

namespace korvant::detail {

// One cell of an adjacency matrix: a weight, or no edge. A new cell has no
// edge. A weight that is trivially copyable is kept beside a flag, so that
// a whole matrix starts as zeroed memory and undefining a cell is one store.
// That form has no constructor of its own: "no edge" is the zero flag that
// fixed_array's zero-filling gives it, so it must only be made by a
// fixed_array (or other zeroed storage); the static_assert below holds the
// two to it.
template <typename T, bool Plain = std::is_trivially_copyable_v<T>&& std::is_trivially_destructible_v<T>>
class edge_cell {
public:
  [[nodiscard]] bool defined() const noexcept { return defined_; }
  [[nodiscard]] const T& weight() const noexcept {
    return *std::launder(reinterpret_cast<const T*>(storage_));
  }
  // Most cells a new vertex's row and column cross are undefined already;
  // leaving those untouched keeps their cache lines clean.
  void undefine() noexcept {
    if (defined_) {
      defined_ = false;
    }
  }
  // A trivial copy cannot fail, so the cell changes all at once.
  void define(const T& weight) noexcept {
    ::new (static_cast<void*>(storage_)) T(weight);
    defined_ = true;
  }

private:
  alignas(T) std::byte storage_[sizeof(T)];
  bool defined_;
};

// fixed_array zero-fills trivially default constructible elements; the plain
// cell's "no edge" depends on being one of them.
static_assert(std::is_trivially_default_constructible_v<edge_cell<int>>);

template <typename T>
class edge_cell<T, false> {
public:
  [[nodiscard]] bool defined() const noexcept { return weight_.has_value(); }
  [[nodiscard]] const T& weight() const noexcept { return *weight_; }
  void undefine() noexcept { weight_.reset(); }
  // A throwing copy leaves the old weight in place: the copy is made first and
  // moved in only when moving cannot throw. Otherwise the cell is as T's copy
  // assignment leaves it.
  void define(const T& weight) {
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
