// korvant - checked integer types: a value outside the type's range is a constraint_error
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <concepts> // std::integral
#include <cstdint>  // std::int32_t
#include <limits>
#include <type_traits> // std::false_type
#include <utility>     // std::in_range, std::cmp_less

#include <korvant/error.hpp>

namespace korvant {

// An integer that can only hold First .. Last. Converting a value outside that
// range raises constraint_error at the place of the conversion.
template <std::integral Rep, Rep First, Rep Last>
requires(First <= Last) class ranged {
public:
  using rep = Rep;
  static constexpr Rep first = First;
  static constexpr Rep last = Last;

  constexpr ranged() noexcept = default;

  // Implicit on purpose: a checked type reads like its plain integer, and the
  // check runs wherever a plain value becomes a checked one.
  template <std::integral From>
  constexpr ranged(From value, // NOLINT(google-explicit-constructor)
                   source_place where = source_place::current())
      : value_(check(value, where)) {}

  constexpr operator Rep() const noexcept { return value_; } // NOLINT(google-explicit-constructor)
  [[nodiscard]] constexpr Rep value() const noexcept { return value_; }

private:
  template <std::integral From>
  static constexpr Rep check(From value, source_place where) {
    if (!std::in_range<Rep>(value) || std::cmp_less(value, First) || std::cmp_greater(value, Last)) {
      raise(constraint_error("range check failed", where));
    }
    return static_cast<Rep>(value);
  }

  Rep value_ = First;
};

namespace detail {
template <typename T>
struct is_ranged : std::false_type {};
template <typename Rep, Rep First, Rep Last>
struct is_ranged<ranged<Rep, First, Last>> : std::true_type {};
} // namespace detail

// The counts and sizes of the containers: 32-bit, as their users declare them.
using natural = ranged<std::int32_t, 0, std::numeric_limits<std::int32_t>::max()>;
using positive = ranged<std::int32_t, 1, std::numeric_limits<std::int32_t>::max()>;

} // namespace korvant
