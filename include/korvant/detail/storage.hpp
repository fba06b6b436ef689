// korvant - where a container's arrays live: taken at creation, or inside the object
#pragma once

#include <concepts> // std::same_as
#include <cstddef>  // std::size_t
#include <initializer_list>
#include <type_traits>

namespace korvant {

// The extent of a container whose capacity is given when it is created, as
// std::span names a run-time size. Any other extent is the capacity itself,
// fixed at compile time, with every array inside the object.
inline constexpr std::size_t dynamic_extent = static_cast<std::size_t>(-1);

// What a graph does with an arc whose edge is defined already, or that one
// load gives twice: keeps the last weight given (the one rule of add_edge
// before there was a choice), keeps the lighter of the two (what a road
// file with a road given twice means to shortest paths; a weight type
// without < keeps the last), or refuses the arc as an edge_error.
enum class repeated_arc : unsigned char { keep_last, keep_lighter, refuse };

namespace detail {

// What an edge store's define or remove does with the weight an edge held
// before: nothing, unless the graph asks to see it.
struct ignore_weight {
  template <typename Weight>
  constexpr void operator()(const Weight& /*held*/) const noexcept {}
};

// Storage whose size in bytes cannot even be counted: std::bad_array_new_length,
// or without exceptions a constraint_error. Defined with the errors
// (korvant/error.hpp), which every container's header includes before it
// can make storage; a unit may include either header first.
[[noreturn]] inline void raise_bad_array_length(); // NOLINT(readability-redundant-declaration)

// Built for size (-Os), the graph's loops over slots and rows take one at a
// time: the four-at-a-time rounds that save time cost code.
#if defined(__OPTIMIZE_SIZE__)
inline constexpr bool compact_code = true;
#else
inline constexpr bool compact_code = false;
#endif

// The making of a view for a call: built for speed, always inlined, so
// that the parts of the view the call does not read are never built (an
// owning graph makes one for each operation it is asked); built for size,
// left to the compiler, which keeps one copy for all the calls.
#if defined(__OPTIMIZE_SIZE__) || !(defined(__GNUC__) || defined(__clang__))
#define KORVANT_DETAIL_INLINE_VIEW
#else
#define KORVANT_DETAIL_INLINE_VIEW [[gnu::always_inline]]
#endif

// The extent of a view: the arrays of a container of any extent reached
// through pointers, and its capacity kept as a number. Code written for the
// view is compiled once, whatever the capacities of the containers it is
// used on; a view lives only for the call that makes it.
inline constexpr std::size_t view_extent = dynamic_extent - 1;

// Whether a container of this extent keeps its arrays inside the object, the
// capacity a template argument.
constexpr bool fixed_extent(std::size_t extent) noexcept { return extent < view_extent; }

// The bytes of several arrays added up, refused as an array too big to be
// counted when the sum does not fit in std::size_t.
template <std::same_as<std::size_t>... Bytes>
constexpr std::size_t total_bytes(Bytes... parts) {
  std::size_t sum = 0;
  for (const std::size_t part : {parts...}) {
    if (__builtin_add_overflow(sum, part, &sum)) {
      raise_bad_array_length();
    }
  }
  return sum;
}

// Arrays taken from a memory resource at creation (fixed_array.hpp). Only
// declared here, so that the forms with storage inside the object never
// bring in <memory_resource>. Zeroed false: elements that the container
// writes before it reads any, left as the resource gives them.
template <typename T, bool Zeroed = true, std::size_t Align = alignof(T)>
requires std::is_nothrow_default_constructible_v<T>
class fixed_array;

// Count value-initialised elements inside the object: zeroes for plain
// elements, so that a constinit container lies in zero-filled memory and
// needs no constructor at start-up.
template <typename T, std::size_t Count>
class inline_array {
public:
  constexpr T& operator[](std::size_t index) noexcept { return items_[index]; }
  constexpr const T& operator[](std::size_t index) const noexcept { return items_[index]; }
  [[nodiscard]] constexpr const T* data() const noexcept { return items_; }

private:
  T items_[Count]{};
};
// No elements: the room of a graph with edge lists and no edges, which no
// operation indexes.
template <typename T>
class inline_array<T, 0> {
public:
  [[noreturn]] constexpr T& operator[](std::size_t /*index*/) const noexcept { __builtin_unreachable(); }
  [[nodiscard]] constexpr const T* data() const noexcept { return nullptr; }
};

// Another container's array, in a view of it: its first element. The
// elements are written through a view made of a container that is not
// const, and only read through one of a const container.
template <typename T>
class array_view {
public:
  template <typename Array>
  constexpr explicit array_view(const Array& array) noexcept : items_(const_cast<T*>(array.data())) {}
  constexpr T& operator[](std::size_t index) const noexcept { return items_[index]; }
  [[nodiscard]] constexpr const T* data() const noexcept { return items_; }

private:
  T* items_;
};

// The array of Count elements of a container of the given extent: Count is
// dynamic_extent exactly when the container's extent is, and view_extent in
// its view. (Chosen without naming fixed_array at all for the inline forms.)
// Written is true for elements the container writes before it reads any:
// taken from a resource, they are not zeroed first, which for a large
// graph's edges is tens of megabytes at creation. Inside the object they are
// value-initialised all the same, so that a constinit container stays all
// zero bytes.
template <std::size_t Count>
struct array_choice {
  template <typename T, bool /*Written*/>
  using type = inline_array<T, Count>;
};
template <>
struct array_choice<dynamic_extent> {
  template <typename T, bool Written>
  using type = fixed_array<T, !Written>;
};
template <>
struct array_choice<view_extent> {
  template <typename T, bool /*Written*/>
  using type = array_view<T>;
};
template <typename T, std::size_t Count, bool Written = false>
using array_for = typename array_choice<Count>::template type<T, Written>;
template <typename T, std::size_t Count>
using written_array_for = array_for<T, Count, true>;

// A capacity: kept in the object when it is given at creation, a constant
// (taking no room, with [[no_unique_address]]) when it is a template argument.
// Both read as .value.
template <std::size_t Extent>
struct capacity {
  static_assert(Extent >= 1 && Extent <= 0x7FFFFFFF, "a capacity lies in 1 .. 2147483647");
  static constexpr std::size_t value = Extent;
};
template <>
struct capacity<dynamic_extent> {
  std::size_t value;
};
template <>
struct capacity<view_extent> {
  std::size_t value;
};
// The room for a graph's edges, which edge lists may have none of.
template <std::size_t Extent>
struct edge_capacity : capacity<Extent> {};
template <>
struct edge_capacity<0> {
  static constexpr std::size_t value = 0;
};

// The counts an operation changes (how many vertices, edges or epochs):
// the container's own, or in a view the address of the container's, so
// that an operation on a view changes the container it views at once and
// nothing is copied back. counted() reads either as a reference.
template <typename Counts, std::size_t Extent>
using counts_for = std::conditional_t<Extent == view_extent, Counts*, Counts>;
template <typename Counts>
[[nodiscard]] constexpr auto& counted(Counts& counts) noexcept {
  if constexpr (std::is_pointer_v<std::remove_const_t<Counts>>) {
    return *counts;
  } else {
    return counts;
  }
}
// The address a view keeps of a container's counts (a view's own address).
template <typename Counts>
[[nodiscard]] constexpr auto counts_address(const Counts& counts) noexcept {
  if constexpr (std::is_pointer_v<Counts>) {
    return counts;
  } else {
    return const_cast<Counts*>(&counts);
  }
}

// Chooses the constructor that takes another container's storage over a
// memory resource: a move, which allocates nothing and leaves the other
// container empty, with no room (a capacity of 0).
struct take_storage_t {
  explicit take_storage_t() = default;
};
inline constexpr take_storage_t take_storage{};

// Calls undo when it goes out of scope, unless dismissed: a change in
// several steps taken back when one of them throws.
template <typename Undo>
class on_exit {
public:
  constexpr explicit on_exit(Undo& undo) noexcept : undo_(&undo) {}
  on_exit(const on_exit&) = delete;
  on_exit& operator=(const on_exit&) = delete;
  on_exit(on_exit&&) = delete;
  on_exit& operator=(on_exit&&) = delete;
  constexpr ~on_exit() {
    if (undo_ != nullptr) {
      (*undo_)();
    }
  }
  constexpr void dismiss() noexcept { undo_ = nullptr; }

private:
  Undo* undo_;
};

} // namespace detail
} // namespace korvant
