// korvant - text of bounded length in a fixed buffer, for messages and reports
#pragma once

#include <charconv> // std::to_chars
#include <concepts> // std::integral
#include <cstddef>  // std::size_t
#include <string_view>

namespace korvant::detail {

// At most Capacity characters, always followed by a NUL. What does not fit is
// cut, never written past the end: messages and reports are made where memory
// may not be had, so they cannot grow.
template <std::size_t Capacity>
class bounded_text {
public:
  static constexpr std::size_t capacity = Capacity;

  constexpr bounded_text() noexcept { data_[0] = '\0'; }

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
  template <std::integral Number>
  bounded_text& append_number(Number number) noexcept {
    const auto [end, failed] = std::to_chars(data_ + length_, data_ + Capacity, number);
    if (failed == std::errc{}) {
      length_ = static_cast<std::size_t>(end - data_);
      data_[length_] = '\0';
    }
    return *this;
  }

  [[nodiscard]] constexpr std::string_view view() const noexcept { return {data_, length_}; }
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
