// korvant - the reasons an error gives, naming keys and weights of any type
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#if !KORVANT_DETAIL_BARE_METAL
#include <charconv> // std::to_chars, for floating-point values
#endif
#include <cstddef>     // std::size_t
#include <string_view> // std::string_view
#include <type_traits>

#include <korvant/detail/bounded_text.hpp>

namespace korvant::detail {

// The longest part of a text key that a reason quotes.
inline constexpr std::size_t quoted_key_length = 40;

// A value that a reason names, with its type taken away so that one writer
// serves every key and weight type: a number (an enumeration's number, a
// checked integer's value), a floating-point number, or text (which is not
// copied: it must outlive the reason's writing). The form follows from the
// type alone, so that a raise stores a constant for it.
enum class reason_form : unsigned char { none, signed_number, unsigned_number, floating, text };
union reason_value {
  // No value: a reason's unused values are never read, and a raise writes
  // only those it names (= default would have it zero the others).
  // NOLINTNEXTLINE(modernize-use-equals-default,cppcoreguidelines-pro-type-member-init)
  constexpr reason_value() noexcept {}

  struct text_span {
    const char* data;
    std::size_t size;
  };
  long long signed_number;
  unsigned long long unsigned_number;
  double real;
  text_span text;
};

template <typename T>
constexpr reason_form reason_form_of() noexcept {
  if constexpr (std::is_same_v<T, bool> || (std::is_integral_v<T> && std::is_unsigned_v<T>)) {
    return reason_form::unsigned_number;
  } else if constexpr (std::is_enum_v<T>) {
    return reason_form_of<std::underlying_type_t<T>>();
  } else if constexpr (std::is_integral_v<T>) {
    return reason_form::signed_number;
  } else if constexpr (std::is_floating_point_v<T>) {
    return reason_form::floating;
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return reason_form::text;
  } else if constexpr (requires(const T& value) { value.value() + 0; }) {
    return reason_form_of<std::remove_cvref_t<decltype(std::declval<const T&>().value())>>();
  } else {
    return reason_form::none;
  }
}

template <typename T>
constexpr reason_value reason_value_of(const T& value) noexcept {
  constexpr reason_form form = reason_form_of<T>();
  reason_value named;
  if constexpr (std::is_enum_v<T>) {
    return reason_value_of(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (form == reason_form::unsigned_number) {
    named.unsigned_number = static_cast<unsigned long long>(value);
  } else if constexpr (form == reason_form::signed_number) {
    named.signed_number = static_cast<long long>(value);
  } else if constexpr (form == reason_form::floating) {
    named.real = static_cast<double>(value);
  } else if constexpr (form == reason_form::text) {
    const std::string_view words = value;
    named.text = {words.data(), words.size()};
  } else if constexpr (requires { value.value() + 0; }) {
    return reason_value_of(value.value());
  } else {
    named.unsigned_number = 0; // not named
  }
  return named;
}

// The reasons that the containers' errors give, each a pattern in which
// "%0", "%1" and "%2" stand for a blank and a value each (or for nothing,
// where the value cannot be named). A raise names its reason by number, so
// that the patterns are in an image only where something writes a message.
enum class reason_kind : unsigned char {
  absent_key,
  key_present,
  key_out_of_order,
  no_room_for_key,
  no_room_for_edge,
  no_edge,
  arc_with_absent_key,
  arc_given_twice,
  arcs_beyond_room,
  negative_weight,
  key_not_last,
  weight_not_a_number,
  cycle_through_key,
};
inline constexpr const char* reason_patterns[] = {
    "absent key%0",
    "key%0 present already",
    "key%0 out of order: the next key is%1",
    "no room for key%0:%1 vertices held",
    "no room for edge%0 ->%1:%2 edges held",
    "no edge%0 ->%1",
    "arc with absent key%0",
    "arc%0 ->%1: an edge already, or given twice",
    "room for%0 more edges,%1 arcs",
    "weight%0 of edge%1 ->%2",
    "key%0 not the last: only key%1 can be removed",
    "weight of edge%0 ->%1 not a number",
    "cycle through key%0",
};

// A reason written only when its message is: built without exceptions, an
// error's message is made when a handler first asks for it, so an image
// whose handler never asks carries no code or text to write one.
struct reason_args {
  reason_kind kind;
  const reason_form* forms; // one for each value, three in all
  reason_value values[3];
};

// The forms of a reason's values, as its types make them: constants, so
// that a raise stores one address for them all.
template <typename... Values>
inline constexpr reason_form reason_forms[3] = {reason_form_of<Values>()...};

// The reason kind with values, each named as its type allows.
template <typename... Values>
requires(sizeof...(Values) <= 3) constexpr reason_args
    reason(reason_kind kind, const Values&... values) noexcept {
  return {kind, reason_forms<Values...>, {reason_value_of(values)...}};
}

// The literals below are given with their lengths: a string_view counted at
// run time would link strlen into a small target for an error message.
template <std::size_t Capacity>
constexpr void append_value(bounded_text<Capacity>& text, reason_form form,
                            const reason_value& value) noexcept {
  switch (form) {
  case reason_form::none:
    break;
  case reason_form::signed_number:
  case reason_form::unsigned_number: {
    // One writer of digits for both: a sign, then the magnitude unsigned.
    const bool negative = form == reason_form::signed_number && value.signed_number < 0;
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value.signed_number) : value.unsigned_number;
    text.append(negative ? std::string_view{" -", 2} : std::string_view{" ", 1}).append_number(magnitude);
    break;
  }
  case reason_form::floating: {
#if !KORVANT_DETAIL_BARE_METAL
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value.real);
    text.append(std::string_view{" ", 1}).append({digits, static_cast<std::size_t>(written.ptr - digits)});
#endif
    break;
  }
  case reason_form::text: {
    const std::string_view words{value.text.data, value.text.size};
    text.append(std::string_view{" \"", 2}).append(words, quoted_key_length);
    text.append(words.size() > quoted_key_length ? std::string_view{"...\"", 4} : std::string_view{"\"", 1});
    break;
  }
  }
}

// Appends the reason: its pattern with each value in its place.
template <std::size_t Capacity>
constexpr void append_reason(bounded_text<Capacity>& text, const reason_args& reason) noexcept {
  const char* const pattern = reason_patterns[static_cast<std::size_t>(reason.kind)];
  const char* run = pattern;
  for (const char* at = pattern;; ++at) {
    if (*at == '\0' || (*at == '%' && at[1] >= '0' && at[1] <= '2')) {
      text.append({run, static_cast<std::size_t>(at - run)});
      if (*at == '\0') {
        return;
      }
      const auto which = static_cast<std::size_t>(at[1] - '0');
      append_value(text, reason.forms[which], reason.values[which]);
      run = ++at + 1;
    }
  }
}

} // namespace korvant::detail
