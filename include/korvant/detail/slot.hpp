// korvant - storage for a value that is written before it is read
#pragma once

#include <optional>
#include <type_traits>
#include <utility> // std::move

namespace korvant::detail {

// A value that is trivial to make and to drop is kept as it is: a slot never
// written holds whatever its memory held, and nothing reads it. Any other
// value is kept in an optional, so that no value is made before the first
// write and a container needs no default value of its elements.
template <typename T,
          bool Plain = std::is_trivially_default_constructible_v<T>&& std::is_trivially_destructible_v<T>>
class slot {
public:
  constexpr void store(const T& value) { value_ = value; }
  constexpr void store_moved(T&& value) { value_ = std::move(value); }
  [[nodiscard]] constexpr const T& load() const noexcept { return value_; }

private:
  T value_;
};

template <typename T>
class slot<T, false> {
public:
  constexpr void store(const T& value) { value_ = value; }
  constexpr void store_moved(T&& value) { value_ = std::move(value); }
  [[nodiscard]] constexpr const T& load() const noexcept { return *value_; }

private:
  std::optional<T> value_;
};

} // namespace korvant::detail
