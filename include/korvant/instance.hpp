// korvant - places in the source, and the identity of each instance of a generic unit
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <cstddef> // std::size_t
#include <cstdint> // std::uint_least32_t, std::uint64_t
#include <string_view>

namespace korvant {

// A place in the source: the file the compiler was given and a line number.
// current() takes the place of its caller, so a raise reports where it was
// raised without anyone typing a line number.
struct source_place {
  const char* file = "";
  std::uint_least32_t line = 0;

  // The caller's file and line, as the compiler's builtins give them: the
  // two constants alone, where std::source_location would keep a record of
  // the function's name too, and make each place a read of that record.
  static constexpr source_place current(const char* file = __builtin_FILE(),
                                        std::uint_least32_t line = __builtin_LINE()) noexcept {
    return {file, line};
  }
};

// The place where it is written, its file named by its base name alone, as
// the compiler gives it: korvant's own raises name their place so, and an
// image keeps no build path of korvant's headers (a message names a unit by
// its base name anyway). Compilers without __FILE_NAME__ give the path.
#if defined(__FILE_NAME__)
#define KORVANT_DETAIL_HERE (::korvant::source_place{__FILE_NAME__, __LINE__})
#else
#define KORVANT_DETAIL_HERE (::korvant::source_place::current())
#endif

namespace detail {

// The same of a path as the compiler gives it, read to its end once: with
// no call of strlen, which a small target would otherwise link for an error
// message alone.
constexpr std::string_view unit_name(const char* path) noexcept {
  const char* start = path;
  const char* at = path;
  for (; *at != '\0'; ++at) {
    if (*at == '/' || *at == '\\') {
      start = at + 1;
    }
  }
  return {start, static_cast<std::size_t>(at - start)};
}
constexpr std::string_view unit_name(std::string_view path) noexcept {
  const auto slash = path.find_last_of("/\\");
  // Not substr: its range check could throw, which small targets cannot afford.
  return slash == std::string_view::npos ? path
                                         : std::string_view{path.data() + slash + 1, path.size() - slash - 1};
}

// Not constexpr: reaching it while an instance is made at compile time is what
// makes a name that does not fit a compile error rather than a cut name.
inline void instance_name_longer_than_max_name() noexcept {}

template <std::size_t N>
constexpr void copy_name(char (&to)[N], std::string_view from) noexcept {
  if (from.size() + 1 > N) {
    instance_name_longer_than_max_name();
  }
  std::size_t i = 0;
  for (; i < from.size() && i + 1 < N; ++i) {
    to[i] = from[i];
  }
  to[i] = '\0';
}

} // namespace detail

// The identity of one instance of a generic unit: its qualified name in
// capitals and the places where it was instantiated, innermost first.
// It is a template argument, so every instance gets error types of its own,
// and every symbol of the instance's code spells its value out: the name
// as characters, which is what a debugger, a sanitizer's report and a
// compiler's message show of it; the places packed eight characters to a
// word, which a symbol spells in a third of the room. A name longer than
// max_name does not compile.
struct instance {
  static constexpr std::size_t max_name = 95;
  static constexpr std::size_t max_unit = 39;
  static constexpr std::size_t max_links = 4;
  // The places' text: for each, a unit's name, ':', a line of up to ten
  // digits and a line feed.
  static constexpr std::size_t max_places_text = max_links * (max_unit + 12);

  char name[max_name + 1]{};
  // "graph.hpp:247\napp.cpp:12\n", packed: character i is byte i % 8 of
  // word i / 8. Read through place_text.
  std::uint64_t places[(max_places_text + 7) / 8]{};
  std::size_t link_count = 0;

  // An instance made where this constructor is called: the caller's place is
  // the first "instantiated at" link of every message the instance raises.
  consteval explicit instance(std::string_view qualified_name, source_place where = source_place::current()) {
    detail::copy_name(name, qualified_name);
    add_link(where);
  }

  // An instance with a name and no place: the default of the generic units,
  // for users who do not care where an error's instance was made.
  static consteval instance anonymous(std::string_view qualified_name) {
    instance result{qualified_name};
    result.link_count = 0;
    for (std::uint64_t& word : result.places) {
      word = 0;
    }
    return result;
  }

  // The instance that a generic unit makes inside this one: its name is this
  // name, a dot and child_name; its places are where, then this one's places.
  // Past max_links places the outermost are dropped: the innermost tell most.
  constexpr instance nested(std::string_view child_name, source_place where = source_place::current()) const {
    instance result = *this;
    const std::string_view own{name};
    char joined[max_name + 2]{};
    std::size_t length = 0;
    for (const char c : own) {
      joined[length++] = c;
    }
    if (length > 0) {
      joined[length++] = '.';
    }
    for (std::size_t i = 0; i < child_name.size() && length <= max_name; ++i) {
      joined[length++] = child_name[i];
    }
    detail::copy_name(result.name, {joined, length});
    result.add_link(where);
    return result;
  }

  // Character i of the places' text, '\0' past its end.
  [[nodiscard]] constexpr char place_text(std::size_t i) const noexcept {
    return i < max_places_text ? static_cast<char>((places[i / 8] >> (8 * (i % 8))) & 0xFFU) : '\0';
  }

private:
  // Puts where before the places, dropping the outermost past max_links.
  constexpr void add_link(source_place where) {
    char text[max_places_text + 1]{};
    std::size_t length = 0;
    const std::string_view unit = detail::unit_name(where.file);
    for (std::size_t i = 0; i < unit.size() && i < max_unit; ++i) {
      text[length++] = unit[i];
    }
    text[length++] = ':';
    char digits[10]{};
    std::size_t count = 0;
    std::uint_least32_t line = where.line;
    do {
      digits[count++] = static_cast<char>('0' + line % 10);
      line /= 10;
    } while (line != 0);
    while (count > 0) {
      text[length++] = digits[--count];
    }
    text[length++] = '\n';
    const std::size_t kept = link_count < max_links ? link_count : max_links - 1;
    for (std::size_t i = 0, ends = 0; ends < kept; ++i) {
      const char c = place_text(i);
      text[length++] = c;
      ends += c == '\n' ? 1 : 0;
    }
    link_count = kept + 1;
    for (std::uint64_t& word : places) {
      word = 0;
    }
    for (std::size_t i = 0; i < length; ++i) {
      places[i / 8] |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * (i % 8));
    }
  }
};

} // namespace korvant
