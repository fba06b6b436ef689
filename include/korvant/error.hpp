// korvant - named errors, source places and the identity of generic instances
#pragma once

#include <cstddef>   // std::size_t
#include <cstdint>   // std::uint_least32_t
#include <exception> // std::exception
#include <string_view>
#include <version> // __cpp_lib_source_location

#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace korvant {

// A place in the source: the file the compiler was given and a line number.
// current() takes the place of its caller, so a raise reports where it was
// raised without anyone typing a line number.
struct source_place {
  const char* file = "";
  std::uint_least32_t line = 0;

#if defined(__cpp_lib_source_location)
  static constexpr source_place current(std::source_location loc = std::source_location::current()) noexcept {
    return {loc.file_name(), loc.line()};
  }
#else
  // Standard libraries without std::source_location (libstdc++ under clang 14)
  // still give the same two facts through the compiler's builtins.
  static constexpr source_place current(const char* file = __builtin_FILE(),
                                        std::uint_least32_t line = __builtin_LINE()) noexcept {
    return {file, line};
  }
#endif
};

namespace detail {

constexpr std::string_view unit_name(std::string_view path) noexcept {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

template <std::size_t N>
constexpr void copy_text(char (&to)[N], std::string_view from) noexcept {
  std::size_t i = 0;
  for (; i < from.size() && i + 1 < N; ++i) {
    to[i] = from[i];
  }
  to[i] = '\0';
}

} // namespace detail

// The identity of one instance of a generic unit: its qualified name in
// capitals and the places where it was instantiated, innermost first.
// It is a template argument, so every instance gets error types of its own.
struct instance {
  static constexpr std::size_t max_name = 95;
  static constexpr std::size_t max_unit = 39;
  static constexpr std::size_t max_links = 4;

  struct link {
    char unit[max_unit + 1]{};
    std::uint_least32_t line = 0;
  };

  char name[max_name + 1]{};
  link links[max_links]{};
  std::size_t link_count = 0;

  // An instance made where this constructor is called: the caller's place is
  // the first "instantiated at" link of every message the instance raises.
  constexpr explicit instance(std::string_view qualified_name, source_place where = source_place::current()) {
    detail::copy_text(name, qualified_name);
    add_link(where);
  }

  // An instance with a name and no place: the default of the generic units,
  // for users who do not care where an error's instance was made.
  static constexpr instance anonymous(std::string_view qualified_name) {
    instance result{qualified_name};
    result.link_count = 0;
    result.links[0] = link{};
    return result;
  }

  // The instance that a generic unit makes inside this one: its name is this
  // name, a dot and child_name; its places are where, then this one's places.
  constexpr instance nested(std::string_view child_name, source_place where = source_place::current()) const {
    instance result = *this;
    std::size_t length = std::string_view{name}.size();
    if (length > 0 && length < max_name) {
      result.name[length++] = '.';
    }
    for (std::size_t i = 0; i < child_name.size() && length < max_name; ++i) {
      result.name[length++] = child_name[i];
    }
    result.name[length] = '\0';
    for (std::size_t i = max_links - 1; i > 0; --i) {
      result.links[i] = result.links[i - 1];
    }
    result.links[0] = link{};
    result.link_count = link_count;
    result.add_link(where);
    return result;
  }

private:
  constexpr void add_link(source_place where) {
    // Links beyond the last slot are dropped: the innermost places matter most.
    if (link_count < max_links) {
      ++link_count;
    }
    detail::copy_text(links[0].unit, detail::unit_name(where.file));
    links[0].line = where.line;
  }
};

// Constant text usable as a template argument: an error's own name.
template <std::size_t N>
struct fixed_string {
  char text[N]{};

  consteval fixed_string(const char (&literal)[N]) noexcept { // NOLINT(google-explicit-constructor)
    for (std::size_t i = 0; i < N; ++i) {
      text[i] = literal[i];
    }
  }
};

namespace detail {

// The full name of an instance's error, built at compile time and kept with
// static storage so that raising never allocates.
template <std::size_t N>
struct full_name_text {
  char text[instance::max_name + N + 1]{};

  consteval full_name_text(std::string_view prefix, const fixed_string<N>& error) noexcept {
    std::size_t length = 0;
    for (const char c : prefix) {
      text[length++] = c;
    }
    if (length > 0) {
      text[length++] = '.';
    }
    for (std::size_t i = 0; i + 1 < N; ++i) {
      text[length++] = error.text[i];
    }
  }
};

} // namespace detail

// Base of every error that korvant raises: a full name such as
// "KORVANT.ROUTES.VERTEX_ERROR" and a message of at most max_message
// characters (empty when the error carries none). Copying one never throws.
class error : public std::exception {
public:
  static constexpr std::size_t max_message = 200;

  [[nodiscard]] const char* full_name() const noexcept { return full_name_; }
  [[nodiscard]] std::string_view message() const noexcept { return {message_, length_}; }
  [[nodiscard]] const char* what() const noexcept override { return length_ > 0 ? message_ : full_name_; }

protected:
  // The message names the place of the raise, then one " instantiated at "
  // link for each enclosing instantiation, then a blank and reason if any.
  error(const char* full_name, source_place raised_at, const instance::link* links, std::size_t link_count,
        std::string_view reason = {}) noexcept;

  error(const char* full_name, source_place raised_at, std::string_view reason) noexcept
      : error(full_name, raised_at, nullptr, 0, reason) {}

private:
  void append(std::string_view text) noexcept;
  void append(std::uint_least32_t number) noexcept;
  void append(std::string_view unit, std::uint_least32_t line) noexcept;

  const char* full_name_;
  char message_[max_message + 1]{};
  std::size_t length_ = 0;
};

inline error::error(const char* full_name, source_place raised_at, const instance::link* links,
                    std::size_t link_count, std::string_view reason) noexcept
    : full_name_(full_name) {
  append(detail::unit_name(raised_at.file), raised_at.line);
  for (std::size_t i = 0; i < link_count; ++i) {
    append(" instantiated at ");
    append(links[i].unit, links[i].line);
  }
  if (!reason.empty()) {
    append(" ");
    append(reason);
  }
}

inline void error::append(std::string_view text) noexcept {
  for (const char c : text) {
    if (length_ == max_message) {
      return;
    }
    message_[length_++] = c;
  }
  message_[length_] = '\0';
}

inline void error::append(std::uint_least32_t number) noexcept {
  char digits[10];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0) {
    append(std::string_view{&digits[--count], 1});
  }
}

inline void error::append(std::string_view unit, std::uint_least32_t line) noexcept {
  append(unit);
  append(":");
  append(line);
}

// The error Name of the instance Site. Site is part of the type, so the
// same-named errors of two instances are two different types.
template <instance Site, fixed_string Name>
class instance_error : public error {
public:
  static constexpr detail::full_name_text<sizeof(Name.text)> name{Site.name, Name};

  explicit instance_error(source_place raised_at = source_place::current()) noexcept
      : error(name.text, raised_at, Site.links, Site.link_count) {}

  // reason follows the places in the message, after a blank.
  explicit instance_error(std::string_view reason, source_place raised_at = source_place::current()) noexcept
      : error(name.text, raised_at, Site.links, Site.link_count, reason) {}
};

// A failed range or index check, or a value that is no valid value of its type.
class constraint_error : public error {
public:
  static constexpr const char* name = "CONSTRAINT_ERROR";

  constraint_error(std::string_view reason, source_place raised_at) noexcept
      : error(name, raised_at, reason) {}
};

} // namespace korvant
