// korvant - a graph read from a file in the DIMACS shortest-path format
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <concepts>
#include <cstddef> // std::size_t
#include <cstdint> // std::int64_t
#include <limits>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility> // std::in_range

#include <korvant/detail/bounded_text.hpp>
#include <korvant/error.hpp>
#include <korvant/graph.hpp>
#include <korvant/text_io.hpp>

namespace korvant {
namespace detail {

// The reader's place in the file, and what it raises there.
class dimacs_lines {
public:
  dimacs_lines(file_type& file, source_place where) noexcept : file_(file), where_(where) {}

  // On to the start of the next line: false when there is none.
  bool next_line() {
    if (started_) {
      while (at_ != '\n' && at_ != -1) {
        at_ = file_.get_char(where_);
      }
      if (at_ == -1) {
        return false;
      }
    }
    started_ = true;
    at_ = file_.get_char(where_);
    if (at_ == -1) {
      return false;
    }
    ++line_;
    return true;
  }

  // The next word of the line, after its blanks: empty at the line's end.
  std::string_view word() {
    length_ = 0;
    while (blank(at_)) {
      at_ = file_.get_char(where_);
    }
    while (at_ != -1 && at_ != '\n' && !blank(at_)) {
      if (length_ == sizeof text_) {
        fail("a word too long");
      }
      text_[length_++] = static_cast<char>(at_);
      at_ = file_.get_char(where_);
    }
    return {text_, length_};
  }

  // The next word as an integer in first .. last.
  std::int64_t number(std::string_view what, std::int64_t first, std::int64_t last) {
    const std::string_view digits = word();
    std::size_t i = digits.starts_with('-') ? 1 : 0;
    if (digits.size() == i) {
      fail(what, " missing");
    }
    std::int64_t value = 0;
    for (; i < digits.size(); ++i) {
      const char c = digits[i];
      if (c < '0' || c > '9') {
        fail(what, " not a number");
      }
      if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c - '0', &value)) {
        fail(what, " out of range");
      }
    }
    value = digits.starts_with('-') ? -value : value;
    if (value < first || value > last) {
      fail(what, " out of range");
    }
    return value;
  }

  // Nothing but blanks may be left on the line.
  void end_of_line() {
    if (!word().empty()) {
      fail("more than the line's fields");
    }
  }

  // data_error: "line 12: what".
  [[noreturn]] void fail(std::string_view what, std::string_view more = {}) const {
    auto& reason = reason_text();
    reason.append("line ").append_number(line_).append(": ").append(what).append(more);
    raise(data_error(reason.view(), where_));
  }

private:
  static constexpr bool blank(int c) noexcept { return c == ' ' || c == '\t' || c == '\r'; }

  file_type& file_;
  source_place where_;
  std::int64_t line_ = 0;
  int at_ = 0;
  bool started_ = false;
  char text_[32]{};
  std::size_t length_ = 0;
};

} // namespace detail

// Reads a graph in the DIMACS shortest-path format (the 9th DIMACS
// challenge's .gr files) from file into g, which must hold no vertex:
//
//   c any comment
//   p sp N M        the problem line, once, before any arc: N vertices, M arcs
//   a U V W         an arc from vertex U to vertex V (1 .. N) of weight W
//
// Vertices 1 .. N are added in order, vertex_of(n) making vertex n (its key
// must be n: dense_lookup<1> suits); then the arcs are loaded through
// load_edges, a room's worth at a time (room: the caller's span; room for
// all M arcs loads them at once). Blank lines are skipped. A line that is not
// of the form, an arc before the problem line or a second problem line, a
// vertex outside 1 .. N, a weight outside the weight type's range, or a
// number of arcs other than M is a data_error naming the line ("line 12:
// ..."); the graph's own errors (overflow when it has no room, edge_error
// for an arc given twice) pass unchanged. Raises what reading raises.
template <typename GraphType, typename VertexOf>
requires std::is_integral_v<typename GraphType::unit_type::key_type>
void read_dimacs(file_type& file, GraphType& g, const VertexOf& vertex_of,
                 std::span<typename GraphType::unit_type::arc_type> room,
                 source_place where = source_place::current()) {
  using unit = typename GraphType::unit_type;
  using key_type = typename unit::key_type;
  using weight_type = typename unit::weight_type;
  detail::dimacs_lines lines{file, where};
  if (room.empty()) {
    lines.fail("no room for arcs");
  }
  std::int64_t vertices = -1;
  std::int64_t arcs = 0;
  std::int64_t announced = 0;
  std::size_t held = 0;
  const auto load = [&] {
    g.load_edges(room.first(held));
    held = 0;
  };
  constexpr auto key_last = std::numeric_limits<key_type>::max();
  while (lines.next_line()) {
    const std::string_view kind = lines.word();
    if (kind.empty() || kind == "c") {
      continue;
    }
    if (kind == "p") {
      if (vertices >= 0) {
        lines.fail("a second problem line");
      }
      if (lines.word() != "sp") {
        lines.fail("a problem other than sp");
      }
      vertices =
          lines.number("the vertex count", 0,
                       std::in_range<std::int64_t>(key_last) ? static_cast<std::int64_t>(key_last)
                                                             : std::numeric_limits<std::int64_t>::max());
      announced = lines.number("the arc count", 0, std::numeric_limits<std::int64_t>::max());
      lines.end_of_line();
      for (std::int64_t n = 1; n <= vertices; ++n) {
        g.add_vertex(vertex_of(static_cast<key_type>(n)));
      }
      continue;
    }
    if (kind != "a") {
      lines.fail("a line that is no comment, problem or arc");
    }
    if (vertices < 0) {
      lines.fail("an arc before the problem line");
    }
    if (arcs == announced) {
      lines.fail("more arcs than the problem line announced");
    }
    const auto from = static_cast<key_type>(lines.number("the arc's source", 1, vertices));
    const auto to = static_cast<key_type>(lines.number("the arc's target", 1, vertices));
    std::int64_t low = std::numeric_limits<std::int64_t>::min();
    std::int64_t high = std::numeric_limits<std::int64_t>::max();
    if constexpr (detail::is_ranged<weight_type>::value) {
      low = weight_type::first;
      high = weight_type::last;
    } else if constexpr (std::is_integral_v<weight_type>) {
      low = std::in_range<std::int64_t>(std::numeric_limits<weight_type>::min())
                ? static_cast<std::int64_t>(std::numeric_limits<weight_type>::min())
                : low;
      high = std::in_range<std::int64_t>(std::numeric_limits<weight_type>::max())
                 ? static_cast<std::int64_t>(std::numeric_limits<weight_type>::max())
                 : high;
    }
    const std::int64_t weight = lines.number("the arc's weight", low, high);
    lines.end_of_line();
    room[held++] = {from, to, static_cast<weight_type>(weight)};
    ++arcs;
    if (held == room.size()) {
      load();
    }
  }
  if (vertices < 0) {
    lines.fail("no problem line");
  }
  if (arcs != announced) {
    lines.fail("fewer arcs than the problem line announced");
  }
  if (held != 0) {
    load();
  }
}

} // namespace korvant
