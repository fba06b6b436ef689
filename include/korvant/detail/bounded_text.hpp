// korvant - text of bounded length in a fixed buffer, for messages and reports
#pragma once

#include <concepts> // std::integral
#include <cstddef>  // std::size_t
#include <cstdint>  // std::uint32_t
#include <string_view>
#include <type_traits> // std::make_unsigned_t

namespace korvant::detail {

// At most Capacity characters, always followed by a NUL. What does not fit is
// cut, never written past the end: messages and reports are made where memory
// may not be had, so they cannot grow.
template <std::size_t Capacity>
class bounded_text {
public:
  static constexpr std::size_t capacity = Capacity;

  constexpr bounded_text() noexcept { data_[0] = '\0'; }
  // All zero bytes, for one that lives in static storage (constinit).
  struct zeroed_tag {};
  constexpr explicit bounded_text(zeroed_tag /*zeroed*/) noexcept : data_{} {}

  constexpr void clear() noexcept {
    length_ = 0;
    data_[0] = '\0';
  }

  // Puts the pieces, in order, before what is held, which moves up once to
  // make room for them all; what is then past the capacity is cut.
  template <std::size_t Count>
  constexpr bounded_text& prepend(const std::string_view (&pieces)[Count]) noexcept {
    std::size_t take = 0;
    for (const std::string_view piece : pieces) {
      take += piece.size();
    }
    take = take < Capacity ? take : Capacity;
    std::size_t kept = length_ < Capacity - take ? length_ : Capacity - take;
    length_ = take + kept;
    while (kept-- > 0) {
      data_[take + kept] = data_[kept];
    }
    std::size_t at = 0;
    for (const std::string_view piece : pieces) {
      for (std::size_t i = 0; i < piece.size() && at < take; ++i) {
        data_[at++] = piece[i];
      }
    }
    data_[length_] = '\0';
    return *this;
  }

  // Appends at most limit characters of text, as many as there is room for.
  constexpr bounded_text& append(std::string_view text, std::size_t limit = Capacity) noexcept {
    std::size_t take = text.size() < limit ? text.size() : limit;
    take = take < Capacity - length_ ? take : Capacity - length_;
    for (std::size_t i = 0; i < take; ++i) {
      data_[length_++] = text[i];
    }
    data_[length_] = '\0';
    return *this;
  }

  // Appends number in base 10, or nothing when its digits do not all fit.
  // Digit by digit: std::to_chars would bring a table of two hundred bytes
  // into a small target's image for the sake of an error message.
  template <std::integral Number>
  constexpr bounded_text& append_number(Number number) noexcept {
    using magnitude_type = std::make_unsigned_t<Number>;
    const bool negative = number < Number{0};
    // Negated as unsigned, so that the lowest value has a magnitude too.
    magnitude_type magnitude =
        negative ? static_cast<magnitude_type>(magnitude_type{0} - static_cast<magnitude_type>(number))
                 : static_cast<magnitude_type>(number);
    char digits[3 * sizeof(Number) + 1];
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + take_last_digit(magnitude));
    } while (magnitude != 0);
    if (count + (negative ? 1 : 0) > Capacity - length_) {
      return *this;
    }
    if (negative) {
      data_[length_++] = '-';
    }
    while (count > 0) {
      data_[length_++] = digits[--count];
    }
    data_[length_] = '\0';
    return *this;
  }

  [[nodiscard]] constexpr std::string_view view() const noexcept { return {data_, length_}; }

  // The last decimal digit of magnitude, which loses it. A magnitude wider
  // than the machine's word is divided bit by bit while it is wider than 32
  // bits: on a 32-bit core a division of 64 bits is a library call of
  // several hundred bytes, too much for an error message.
  template <std::unsigned_integral Magnitude>
  static constexpr unsigned take_last_digit(Magnitude& magnitude) noexcept {
    if constexpr (sizeof(Magnitude) > sizeof(void*)) {
      if (magnitude > 0xFFFFFFFFU) {
        Magnitude quotient = 0;
        unsigned remainder = 0;
        for (int bit = static_cast<int>(8 * sizeof(Magnitude)) - 1; bit >= 0; --bit) {
          remainder = (remainder << 1U) | static_cast<unsigned>((magnitude >> bit) & 1U);
          quotient = static_cast<Magnitude>(quotient << 1U);
          if (remainder >= 10U) {
            remainder -= 10U;
            quotient |= 1U;
          }
        }
        magnitude = quotient;
        return remainder;
      }
      auto narrow = static_cast<std::uint32_t>(magnitude);
      const unsigned digit = take_last_digit(narrow);
      magnitude = narrow;
      return digit;
    } else {
      const auto digit = static_cast<unsigned>(magnitude % 10U);
      magnitude = static_cast<Magnitude>(magnitude / 10U);
      return digit;
    }
  }
  [[nodiscard]] constexpr const char* c_str() const noexcept { return data_; }
  [[nodiscard]] constexpr std::size_t size() const noexcept { return length_; }
  [[nodiscard]] constexpr bool empty() const noexcept { return length_ == 0; }

private:
  // Only what length_ counts, and the NUL after it, is ever read, so the rest
  // is left as it is rather than cleared on every raise.
  std::size_t length_ = 0;
  char data_[Capacity + 1];
};

} // namespace korvant::detail
