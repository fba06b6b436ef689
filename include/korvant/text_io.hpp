// korvant - unbuffered text output with column and line counters, and text input
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <algorithm> // std::copy, std::fill_n, std::min
#include <array>
#include <charconv> // std::to_chars
#include <cstddef>  // std::size_t
#include <cstdint>  // std::int64_t
#include <limits>
#include <string_view>

#include <korvant/detail/bounded_text.hpp>
#include <korvant/detail/platform.hpp>
#include <korvant/error.hpp>
#include <korvant/ranged.hpp>
#include <korvant/text_vocabulary.hpp>

namespace korvant {

enum class file_mode { in_file, out_file };

class file_type;
file_type& standard_input() noexcept;
file_type& standard_output() noexcept;
file_type& standard_error() noexcept;

// A text file: standard input, output or error, or a file opened by name.
// Output is unbuffered: every put and new_line hands its text to the
// operating system before it returns. Columns and lines are counted from 1.
class file_type {
public:
  constexpr file_type() noexcept = default;
  file_type(const file_type&) = delete;
  file_type& operator=(const file_type&) = delete;
  file_type(file_type&&) = delete;
  file_type& operator=(file_type&&) = delete;
  ~file_type() {
    if (owned_ && descriptor_ >= 0) {
      (void)detail::platform::close_file(descriptor_);
    }
  }

  [[nodiscard]] bool is_open() const noexcept { return descriptor_ >= 0; }
  // Raises status_error when the file is not open.
  [[nodiscard]] file_mode mode(source_place where = source_place::current()) const {
    require_open(where);
    return mode_;
  }
  // The column the next character will take, and the current line.
  [[nodiscard]] std::int64_t col() const noexcept { return col_; }
  [[nodiscard]] std::int64_t line() const noexcept { return line_; }

  // Opens the file called name: for reading with in_file, for writing (created
  // or emptied) with out_file. Raises status_error when this file is open
  // already, name_error when the operating system refuses the name.
  void open(file_mode mode, const char* name, source_place where = source_place::current()) {
    if (is_open()) {
      raise(status_error("file already open", where));
    }
    int descriptor = -1;
    if (const int failure = detail::platform::open_file(name, mode == file_mode::out_file, descriptor);
        failure != 0) {
      // The name first, cut to leave room for the system's reason.
      auto& reason = detail::reason_text();
      reason.append("\"").append(name, error::max_message / 2).append("\": ");
      reason.append(detail::platform::describe(failure));
      raise(name_error(reason.view(), where));
    }
    become(descriptor, mode, true);
  }

  // Closes the file. Raises status_error when it is not open.
  void close(source_place where = source_place::current()) {
    require_open(where);
    const int descriptor = descriptor_;
    const bool owned = owned_;
    become(-1, file_mode::in_file, false);
    if (const int failure = owned ? detail::platform::close_file(descriptor) : 0; failure != 0) {
      fail("close failed: ", failure, where);
    }
  }

  // Writes text as one item. Raises status_error, mode_error, or device_error
  // when the operating system does not take all of it.
  void put(std::string_view text, source_place where = source_place::current()) {
    require_mode(file_mode::out_file, where);
    write_all(text.data(), text.size(), where);
    col_ += static_cast<std::int64_t>(text.size());
  }

  // Writes text that may hold line ends, with one write to the operating
  // system: for text gathered beforehand (a picture, a report), where a
  // put and a new_line for each piece would each be a write of its own.
  // Lines and columns are counted as puts and new_lines of the same text
  // count them. Raises as put.
  void put_lines(std::string_view text, source_place where = source_place::current()) {
    require_mode(file_mode::out_file, where);
    write_all(text.data(), text.size(), where);
    const std::size_t last_end = text.rfind('\n');
    if (last_end == std::string_view::npos) {
      col_ += static_cast<std::int64_t>(text.size());
      return;
    }
    line_ += static_cast<std::int64_t>(line_ends(text.substr(0, last_end + 1)));
    col_ = static_cast<std::int64_t>(text.size() - last_end);
  }

  // Writes text in a field of width characters, padded with blanks on the
  // right (or on the left with pad_left), never cut, as one item.
  void put_field(std::string_view text, std::size_t width, bool pad_left,
                 source_place where = source_place::current());

  // Ends the current line count times.
  void new_line(positive_count count = 1, source_place where = source_place::current());

  // Ends the current line when it holds anything.
  void new_line_if_unfinished(source_place where = source_place::current()) {
    if (col_ != 1) {
      new_line(1, where);
    }
  }

  // For reports made while failing, where a failure has nowhere left to go:
  // ends an unfinished line, and writes text; each gives whether it worked
  // and never raises.
  bool end_line_quietly() noexcept { return col_ == 1 || put_quietly("\n"); }
  bool put_quietly(std::string_view text) noexcept {
    if (!is_open() || mode_ != file_mode::out_file ||
        detail::platform::write_all(descriptor_, text.data(), text.size()) != 0) {
      return false;
    }
    for (const char c : text) {
      col_ = c == '\n' ? 1 : col_ + 1;
      line_ += c == '\n' ? 1 : 0;
    }
    return true;
  }

  // The next character, or -1 at the end of the input. Raises status_error,
  // mode_error, or device_error when the operating system fails the read.
  int get_char(source_place where = source_place::current());
  // Leaves the character that get_char just delivered to be read again.
  void unget_char() noexcept {
    if (next_ > 0) {
      --next_;
    }
  }

private:
  friend file_type& standard_input() noexcept;
  friend file_type& standard_output() noexcept;
  friend file_type& standard_error() noexcept;

  constexpr file_type(int descriptor, file_mode mode, bool owned) noexcept
      : descriptor_(descriptor), mode_(mode), owned_(owned) {}

  // The state of a file just opened, or closed: counters from 1, no input held.
  void become(int descriptor, file_mode mode, bool owned) noexcept {
    descriptor_ = descriptor;
    mode_ = mode;
    owned_ = owned;
    col_ = 1;
    line_ = 1;
    next_ = 0;
    filled_ = 0;
  }

  void require_open(source_place where) const {
    if (!is_open()) {
      raise(status_error("file not open", where));
    }
  }
  // Every put and get starts here, so the check that passes is one test and
  // the raising is kept out of line.
  void require_mode(file_mode mode, source_place where) const {
    if (descriptor_ < 0 || mode_ != mode) [[unlikely]] {
      refuse(mode, where);
    }
  }
  [[noreturn]] void refuse(file_mode mode, source_place where) const {
    require_open(where);
    raise(mode_error(mode == file_mode::out_file ? "file open for reading" : "file open for writing", where));
  }

  // The line ends in text. Counted a block of at most 255 characters at a
  // time into a one-byte sum, which the compiler keeps in vector lanes of
  // bytes; a wider sum would widen every byte compared on the way to it,
  // and the count would take longer than the write of the text.
  static std::size_t line_ends(std::string_view text) noexcept {
    std::size_t ends = 0;
    for (std::size_t from = 0; from < text.size(); from += 255) {
      const std::size_t block = std::min<std::size_t>(text.size() - from, 255);
      unsigned char in_block = 0;
      for (std::size_t i = 0; i < block; ++i) {
        in_block = static_cast<unsigned char>(in_block + (text[from + i] == '\n' ? 1 : 0));
      }
      ends += in_block;
    }
    return ends;
  }

  // Partial writes, interrupted calls and a descriptor that cannot take more
  // yet are carried on; any other failure, or a write that makes no
  // progress, is a device_error.
  void write_all(const char* data, std::size_t size, source_place where) const {
    if (const int failure = detail::platform::write_all(descriptor_, data, size); failure != 0) {
      fail("write failed: ", failure, where);
    }
  }

  [[noreturn]] static void fail(std::string_view what, int failure, source_place where) {
    auto& reason = detail::reason_text();
    reason.append(what).append(detail::platform::describe(failure));
    raise(device_error(reason.view(), where));
  }

  static constexpr std::size_t input_buffer_size = 256;

  int descriptor_ = -1;
  file_mode mode_ = file_mode::in_file;
  bool owned_ = false;
  std::int64_t col_ = 1;
  std::int64_t line_ = 1;
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  char input_[input_buffer_size]{};
};

inline void file_type::put_field(std::string_view text, std::size_t width, bool pad_left,
                                 source_place where) {
  require_mode(file_mode::out_file, where);
  const std::size_t blanks = width > text.size() ? width - text.size() : 0;
  static constexpr auto blank_run = [] {
    std::array<char, 256> run{};
    run.fill(' ');
    return run;
  }();
  if (blanks <= blank_run.size()) {
    // The text and its blanks go to the system together, as they stand.
    const std::string_view fill{blank_run.data(), blanks};
    if (const int failure =
            detail::platform::write_all(descriptor_, pad_left ? fill : text, pad_left ? text : fill);
        failure != 0) {
      fail("write failed: ", failure, where);
    }
    col_ += static_cast<std::int64_t>(text.size() + blanks);
    return;
  }
  // Wider than any field a caller asks for: written in pieces, still exact.
  if (!pad_left) {
    put(text, where);
  }
  for (std::size_t left = blanks; left > 0;) {
    const std::size_t chunk = left < blank_run.size() ? left : blank_run.size();
    put({blank_run.data(), chunk}, where);
    left -= chunk;
  }
  if (pad_left) {
    put(text, where);
  }
}

inline void file_type::new_line(positive_count count, source_place where) {
  require_mode(file_mode::out_file, where);
  static constexpr std::size_t room = 64;
  static constexpr auto ends = [] {
    std::array<char, room> text{};
    text.fill('\n');
    return text;
  }();
  for (std::int64_t left = count; left > 0;) {
    const std::size_t chunk = left < static_cast<std::int64_t>(room) ? static_cast<std::size_t>(left) : room;
    write_all(ends.data(), chunk, where);
    line_ += static_cast<std::int64_t>(chunk);
    col_ = 1;
    left -= static_cast<std::int64_t>(chunk);
  }
}

inline int file_type::get_char(source_place where) {
  require_mode(file_mode::in_file, where);
  if (next_ == filled_) {
    std::size_t got = 0;
    if (const int failure = detail::platform::read_some(descriptor_, input_, input_buffer_size, got);
        failure != 0) {
      fail("read failed: ", failure, where);
    }
    if (got == 0) {
      return -1;
    }
    next_ = 0;
    filled_ = got;
  }
  return static_cast<unsigned char>(input_[next_++]);
}

inline file_type& standard_input() noexcept {
  static constinit file_type file{detail::platform::standard_input, file_mode::in_file, false};
  return file;
}
inline file_type& standard_output() noexcept {
  static constinit file_type file{detail::platform::standard_output, file_mode::out_file, false};
#if !defined(__cpp_exceptions)
  // Once standard output is in use, the default report of an error ends its
  // last line. With exceptions there is no default report: errors are thrown.
  detail::complete_standard_output = []() noexcept { (void)file.end_line_quietly(); };
#endif
  return file;
}
inline file_type& standard_error() noexcept {
  static constinit file_type file{detail::platform::standard_error, file_mode::out_file, false};
  return file;
}

// Number output: item in base 10, right-justified in width characters with a
// minus sign before the first digit when negative; never cut.
inline void put(file_type& file, std::int64_t item, field width = 0,
                source_place where = source_place::current()) {
  // std::to_chars, two digits a step: output is this layer's work, where the
  // containers' messages count digits one at a time to stay small.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, item).ptr;
  file.put_field({digits, static_cast<std::size_t>(end - digits)}, static_cast<std::size_t>(width.value()),
                 true, where);
}

inline void put(file_type& file, std::string_view text, source_place where = source_place::current()) {
  file.put(text, where);
}

inline void new_line(file_type& file, positive_count count = 1,
                     source_place where = source_place::current()) {
  file.new_line(count, where);
}

// The same on standard output.
inline void put(std::int64_t item, field width = 0, source_place where = source_place::current()) {
  put(standard_output(), item, width, where);
}
inline void put(std::string_view text, source_place where = source_place::current()) {
  put(standard_output(), text, where);
}
inline void new_line(positive_count count = 1, source_place where = source_place::current()) {
  new_line(standard_output(), count, where);
}

} // namespace korvant
