// korvant - the text form of an enumeration in strings: a value as its name, a name read back
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <concepts>
#include <cstddef>  // std::size_t
#include <cstdint>  // std::uintmax_t
#include <iterator> // std::size
#include <limits>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility> // std::in_range

#include <korvant/detail/bounded_text.hpp>
#include <korvant/error.hpp>
#include <korvant/ranged.hpp>
#include <korvant/text_vocabulary.hpp>

namespace korvant {

// The letter case in which a name is written.
enum class type_set { lower_case, upper_case };

template <typename E>
concept enumeration = std::is_enum_v<E>;

// Each position of a table of Count images is a value of E: an underlying
// type too narrow for its table leaves names that no value could be read as.
template <typename E, std::size_t Count>
concept enumeration_of_size =
    enumeration<E> && Count >= 1 &&
    Count - 1 <= static_cast<std::uintmax_t>(std::numeric_limits<std::underlying_type_t<E>>::max());

// A table of images: position n holds the name of the enumeration value n.
template <typename Table>
concept image_table = requires(const Table& table, std::size_t position) {
  { std::size(table) } -> std::convertible_to<std::size_t>;
  { table[position] } -> std::convertible_to<std::string_view>;
};

namespace detail {

constexpr bool is_upper(int c) noexcept { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(int c) noexcept { return c >= 'a' && c <= 'z'; }
constexpr bool is_letter(int c) noexcept { return is_upper(c) || is_lower(c); }
constexpr bool is_digit(int c) noexcept { return c >= '0' && c <= '9'; }
constexpr char to_upper(int c) noexcept { return static_cast<char>(is_lower(c) ? c - 'a' + 'A' : c); }
constexpr char to_lower(char c) noexcept { return is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// An image is a word as reading takes it: a capital, then capitals, digits and
// single underscores.
constexpr bool valid_image(std::string_view image) noexcept {
  if (image.empty() || !is_upper(image.front())) {
    return false;
  }
  for (std::size_t i = 1; i < image.size(); ++i) {
    const char c = image[i];
    const bool fits = is_upper(c) || is_digit(c) || (c == '_' && image[i - 1] != '_');
    if (!fits) {
      return false;
    }
  }
  return true;
}

template <const auto& Images>
constexpr bool valid_images() noexcept {
  for (std::size_t i = 0; i < std::size(Images); ++i) {
    if (!valid_image(Images[i])) {
      return false;
    }
  }
  return true;
}

template <const auto& Images>
constexpr bool distinct_images() noexcept {
  for (std::size_t i = 0; i < std::size(Images); ++i) {
    for (std::size_t j = i + 1; j < std::size(Images); ++j) {
      if (std::string_view{Images[i]} == std::string_view{Images[j]}) {
        return false;
      }
    }
  }
  return true;
}

template <const auto& Images>
constexpr std::size_t longest_image() noexcept {
  std::size_t longest = 0;
  for (std::size_t i = 0; i < std::size(Images); ++i) {
    longest = std::string_view{Images[i]}.size() > longest ? std::string_view{Images[i]}.size() : longest;
  }
  return longest;
}

// Characters to read a word from: a text file, or a string with its position.
class string_source {
public:
  explicit string_source(std::string_view text) noexcept : text_(text) {}
  int get_char(source_place /*where*/ = {}) noexcept {
    return next_ < text_.size() ? static_cast<unsigned char>(text_[next_++]) : -1;
  }
  void unget_char() noexcept { --next_; }
  [[nodiscard]] std::size_t position() const noexcept { return next_; }

private:
  std::string_view text_;
  std::size_t next_ = 0;
};

} // namespace detail

// The text form of the enumeration E whose value n is written as Images[n],
// in strings: what needs no file and no operating system. enumeration_io
// (enumeration_io.hpp) adds text files and the standard streams.
// Images must be a constant table with static storage, one name per value, in
// capitals, each a letter followed by letters, digits and single underscores,
// all different. default_width and default_setting are used whenever a caller
// leaves out the width or the letter case, and are read at each call.
//
//   enum class colour { red, light_blue };
//   inline constexpr std::array<std::string_view, 2> colour_images{"RED", "LIGHT_BLUE"};
//   korvant::enumeration_text<colour, colour_images> colour_text;
//   char name[12];
//   colour_text.put(name, colour::light_blue, korvant::type_set::lower_case); // "light_blue  "
template <enumeration E, const auto& Images>
requires image_table<std::remove_cvref_t<decltype(Images)>> && enumeration_of_size<E, std::size(Images)>
class enumeration_text {
  static_assert(std::size(Images) > 0, "an enumeration needs at least one image");
  static_assert(detail::valid_images<Images>(),
                "every image must be a capital letter followed by capitals, digits and single underscores");
  static_assert(detail::distinct_images<Images>(), "two values of one enumeration cannot share an image");

public:
  field default_width{}; // 0
  type_set default_setting = type_set::upper_case;

  constexpr enumeration_text() noexcept = default;
  constexpr enumeration_text(field width, type_set setting) noexcept
      : default_width(width), default_setting(setting) {}

  // Writes the image of item into the start of to and fills the rest with
  // blanks. Raises layout_error, leaving to as it was, when the image is
  // longer than to.
  void put(std::span<char> to, E item, type_set set, source_place where = source_place::current()) const {
    const std::string_view image = image_of(item, where);
    if (image.size() > to.size()) {
      raise(layout_error("image longer than the string", where));
    }
    std::size_t i = 0;
    for (; i < image.size(); ++i) {
      to[i] = set == type_set::lower_case ? detail::to_lower(image[i]) : image[i];
    }
    for (; i < to.size(); ++i) {
      to[i] = ' ';
    }
  }
  void put(std::span<char> to, E item, source_place where = source_place::current()) const {
    put(to, item, default_setting, where);
  }

  // Reads one name from from, skipping blanks (line ends are no blanks here),
  // and delivers in last the index in from of the name's last character.
  // item and last are written only on success; errors as above.
  void get(std::string_view from, E& item, std::size_t& last,
           source_place where = source_place::current()) const {
    detail::string_source source{from};
    const E found = read(source, false, where);
    item = found;
    last = source.position() - 1;
  }

protected:
  static constexpr std::size_t count = std::size(Images);
  static constexpr std::size_t longest = detail::longest_image<Images>();

  static std::string_view image_of(E item, source_place where) {
    // Promoted, so that a char or bool underlying type compares as a number.
    const auto position = +static_cast<std::underlying_type_t<E>>(item);
    if (!std::in_range<std::size_t>(position) || static_cast<std::size_t>(position) >= count) {
      raise(constraint_error("invalid data", where));
    }
    return Images[static_cast<std::size_t>(position)];
  }

  static std::string_view cased(std::string_view image, type_set set, char (&buffer)[longest]) noexcept {
    if (set == type_set::upper_case) {
      return image;
    }
    const std::size_t length =
        image.size() < longest ? image.size() : longest; // never cut: no image is longer
    for (std::size_t i = 0; i < length; ++i) {
      buffer[i] = detail::to_lower(image[i]);
    }
    return {buffer, length};
  }

  template <typename Source>
  static E read(Source& source, bool line_ends_are_blanks, source_place where) {
    int c = source.get_char(where); // NOLINT(readability-identifier-length)
    while (c == ' ' || c == '\t' || (line_ends_are_blanks && (c == '\n' || c == '\f'))) {
      c = source.get_char(where);
    }
    if (c < 0) {
      raise(end_error("no name before the end", where));
    }
    if (!detail::is_letter(c)) {
      source.unget_char();
      auto& reason = detail::reason_text();
      reason.append("no name: not a letter");
      if (c > ' ' && c < 0x7F) {
        const char found = static_cast<char>(c);
        reason.append(" but \"").append({&found, 1}).append("\"");
      }
      raise(data_error(reason.view(), where));
    }
    // The word is kept in capitals to be matched, and as it was written, up
    // to a length that fits a message, to be named if it matches nothing. A
    // word longer than every image is read to its end all the same and
    // matches nothing.
    char word[longest + 1];
    std::size_t length = 0;
    char written[quoted_length];
    std::size_t written_length = 0;
    bool cut = false;
    bool after_underscore = false;
    while (c >= 0 && (detail::is_letter(c) || detail::is_digit(c) || (c == '_' && !after_underscore))) {
      if (length <= longest) {
        word[length++] = detail::to_upper(c);
      }
      if (written_length < quoted_length) {
        written[written_length++] = static_cast<char>(c);
      } else {
        cut = true;
      }
      after_underscore = c == '_';
      c = source.get_char(where);
    }
    if (c >= 0) {
      source.unget_char();
    }
    const std::string_view taken{word, length};
    for (std::size_t position = 0; position < count; ++position) {
      if (taken == std::string_view{Images[position]}) {
        return static_cast<E>(position);
      }
    }
    auto& reason = detail::reason_text();
    reason.append("no such name: \"").append({written, written_length});
    reason.append(cut ? "...\"" : "\"");
    raise(data_error(reason.view(), where));
  }

  // The longest part of an unknown word that its message quotes.
  static constexpr std::size_t quoted_length = 40;
};

} // namespace korvant
