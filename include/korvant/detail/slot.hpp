// korvant - storage for a value that is written before it is read
#pragma once

#include <memory> // std::construct_at
#include <optional>
#include <type_traits>
#include <utility> // std::move

namespace korvant::detail {

// How a slot keeps its value.
enum class slot_kind {
  // Trivial to make and to drop: as it is.
  plain,
  // Trivial to copy and to drop, but with a default value of its own (a
  // member with an initialiser, a checked integer): its bytes in a union,
  // with no flag beside them. Each write makes the value anew.
  bytes,
  // Anything else: in an optional.
  other,
};
template <typename T>
constexpr slot_kind slot_kind_of =
    std::is_trivially_default_constructible_v<T>&& std::is_trivially_destructible_v<T> ? slot_kind::plain
    : std::is_trivially_copyable_v<T>&& std::is_trivially_destructible_v<T>            ? slot_kind::bytes
                                                                                       : slot_kind::other;

// A slot never written holds whatever its memory held, and nothing reads it.
// No value is made before the first write, so a container needs no default
// value of its elements; and a slot is no bigger than its value unless the
// value has to be kept in an optional.
template <typename T, slot_kind Kind = slot_kind_of<T>>
class slot {
public:
  constexpr void store(const T& value) { value_ = value; }
  constexpr void store_moved(T&& value) { value_ = std::move(value); }
  [[nodiscard]] constexpr const T& load() const noexcept { return value_; }
  // The value, to be moved from.
  [[nodiscard]] constexpr T&& take() noexcept { return std::move(value_); }

private:
  T value_;
};

template <typename T>
class slot<T, slot_kind::bytes> {
public:
  // Zeroed memory is a slot not yet written: fixed_array zero-fills a whole
  // array at once instead of making its slots one by one.
  static constexpr bool zero_bytes_are_new = true;

  constexpr void store(const T& value) noexcept { std::construct_at(&held_.value, value); }
  constexpr void store_moved(T&& value) noexcept { std::construct_at(&held_.value, std::move(value)); }
  [[nodiscard]] constexpr const T& load() const noexcept { return held_.value; }
  [[nodiscard]] constexpr T&& take() noexcept { return std::move(held_.value); }

private:
  union held {
    char none;
    T value;
  };
  held held_{};
};

template <typename T>
class slot<T, slot_kind::other> {
public:
  constexpr void store(const T& value) { value_ = value; }
  constexpr void store_moved(T&& value) { value_ = std::move(value); }
  [[nodiscard]] constexpr const T& load() const noexcept { return *value_; }
  [[nodiscard]] constexpr T&& take() noexcept { return std::move(*value_); }

private:
  std::optional<T> value_;
};

// A new value for a slot that holds one: made first and moved in where
// moving cannot throw, so that a throwing copy keeps the old value.
// Otherwise the value is as its copy assignment leaves it.
template <typename T>
constexpr void replace_held(slot<T>& into, const T& value) {
  if constexpr (std::is_nothrow_copy_assignable_v<T> || !std::is_nothrow_move_assignable_v<T>) {
    into.store(value);
  } else {
    T copy(value);
    into.store_moved(std::move(copy));
  }
}

} // namespace korvant::detail
