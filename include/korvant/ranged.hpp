// korvant - checked integer types: a value outside the type's range is a constraint_error
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <concepts> // std::integral
#include <cstdint>  // std::int32_t
#include <limits>
#include <string_view>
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

// What a container's capacity counts, as a refused one names it.
enum class room_unit : unsigned char { vertices, edges, items };

// A container's capacity as its creator gives it: a count in Least ..
// 2147483647. A count outside is a constraint_error at the place where it
// was given (the caller's line), raised when the container reads it, so
// that several counts are checked in the order the container names them.
// Its reason is a range check's, naming the count, what it counts and the
// bound it passes: "range check failed: room for 0 vertices: at least 1",
// "range check failed: room for 4294967296 edges: at most 2147483647".
template <room_unit Unit, std::int32_t Least>
class room {
public:
  template <std::integral Count>
  constexpr room(Count count, // NOLINT(google-explicit-constructor): a capacity reads as its number
                 source_place where = source_place::current()) noexcept
      : where_(where) {
    if (std::cmp_less(count, Least) || std::cmp_greater(count, std::numeric_limits<std::int32_t>::max())) {
      negative_ = std::cmp_less(count, 0);
      magnitude_ =
          negative_ ? 0ULL - static_cast<unsigned long long>(count) : static_cast<unsigned long long>(count);
      refused_ = true;
    } else {
      count_ = static_cast<std::int32_t>(count);
    }
  }
  template <typename Rep, Rep First, Rep Last>
  constexpr room(ranged<Rep, First, Last> count, // NOLINT(google-explicit-constructor)
                 source_place where = source_place::current()) noexcept
      : room(count.value(), where) {}

  // The count: a constraint_error at the place it was given when it is out
  // of range.
  [[nodiscard]] constexpr std::int32_t value() const {
    if (refused_) [[unlikely]] {
      refuse();
    }
    return count_;
  }
  [[nodiscard]] constexpr std::size_t size() const { return static_cast<std::size_t>(value()); }

private:
  [[noreturn, gnu::cold]] void refuse() const {
    constexpr std::string_view units[] = {" vertices: ", " edges: ", " items: "};
    auto& reason = detail::reason_text();
    reason.append(
        std::string_view{negative_ ? "range check failed: room for -" : "range check failed: room for "});
    reason.append_number(magnitude_);
    reason.append(units[static_cast<std::size_t>(Unit)]);
    if (negative_ || magnitude_ < static_cast<unsigned long long>(Least)) {
      reason.append(std::string_view{"at least "}).append_number(Least);
    } else {
      reason.append(std::string_view{"at most "}).append_number(std::numeric_limits<std::int32_t>::max());
    }
    raise(constraint_error(reason.view(), where_));
  }

  std::int32_t count_ = 0;
  bool refused_ = false;
  bool negative_ = false;
  unsigned long long magnitude_ = 0; // a refused count, without its sign
  source_place where_;
};
// A graph's room for vertices and for edges (edge lists may have none), a
// queue's for items.
using vertex_room = room<room_unit::vertices, 1>;
using edge_room = room<room_unit::edges, 0>;
using item_room = room<room_unit::items, 1>;

} // namespace korvant
