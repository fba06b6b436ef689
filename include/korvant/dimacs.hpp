// korvant - a graph read from a file in the DIMACS shortest-path format
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <concepts>
#include <cstddef> // std::size_t
#include <cstdint> // std::int64_t, std::uint64_t
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility> // std::in_range

#include <korvant/detail/bounded_text.hpp>
#include <korvant/detail/storage.hpp> // detail::on_exit
#include <korvant/error.hpp>
#include <korvant/graph.hpp>
#include <korvant/text_io.hpp>

namespace korvant {

// What a file's problem line, "p sp N M", announces, and its line number: a
// graph can be made to fit before the arcs are read.
struct dimacs_problem {
  std::int64_t vertices = 0;
  std::int64_t arcs = 0;
  std::int64_t line = 0;
};

namespace detail {

// Characters from a text file, or from memory: the next one, or -1 at the end.
class dimacs_file_source {
public:
  dimacs_file_source(file_type& file, source_place where) noexcept : file_(file), where_(where) {}
  int get() { return file_.get_char(where_); }

private:
  file_type& file_;
  source_place where_;
};
class dimacs_text_source {
public:
  explicit dimacs_text_source(std::string_view text) noexcept
      : at_(text.data()), end_(text.data() + text.size()) {}
  int get() noexcept { return at_ == end_ ? -1 : static_cast<unsigned char>(*at_++); }

private:
  const char* at_;
  const char* end_;
};

// An integer as a file writes it: its sign and its magnitude, which may be
// as large as an unsigned 64-bit number.
struct dimacs_number {
  bool negative = false;
  std::uint64_t magnitude = 0;

  // The value as a T, or nothing where T cannot hold it: T's own range, or a
  // checked type's; any other T from the 64-bit signed range.
  template <typename T>
  [[nodiscard]] constexpr std::optional<T> as() const noexcept {
    if constexpr (is_ranged<T>::value) {
      const std::optional<typename T::rep> value = as<typename T::rep>();
      if (!value || *value < T::first || *value > T::last) {
        return std::nullopt;
      }
      return T{*value};
    } else if constexpr (std::is_integral_v<T>) {
      if (!negative) {
        return std::in_range<T>(magnitude) ? std::optional<T>{static_cast<T>(magnitude)} : std::nullopt;
      }
      // -magnitude reaches the lowest 64-bit value, whose magnitude no
      // signed 64-bit number holds.
      constexpr std::uint64_t lowest_magnitude = std::uint64_t{1} << 63U;
      if (magnitude > lowest_magnitude) {
        return std::nullopt;
      }
      const std::int64_t value = magnitude == lowest_magnitude ? std::numeric_limits<std::int64_t>::min()
                                                               : -static_cast<std::int64_t>(magnitude);
      return std::in_range<T>(value) ? std::optional<T>{static_cast<T>(value)} : std::nullopt;
    } else {
      const std::optional<std::int64_t> value = as<std::int64_t>();
      return value ? std::optional<T>{static_cast<T>(*value)} : std::nullopt;
    }
  }
};

// The reader's place in its text, and what it raises there. Before raising
// one of its own errors it calls before_fail (with exceptions or without,
// where an error handler never returns to the reader).
template <typename Source>
class dimacs_lines {
public:
  using hook = void (*)(void*) noexcept;

  dimacs_lines(Source source, source_place where) noexcept : source_(source), where_(where) {}
  // The same, after the problem line that read_dimacs_problem read from the source.
  dimacs_lines(Source source, source_place where, const dimacs_problem& read) noexcept
      : source_(source), where_(where), line_(read.line), at_('\n'), started_(true) {}

  void on_fail(hook before_fail, void* context) noexcept {
    before_fail_ = before_fail;
    context_ = context;
  }

  [[nodiscard]] std::int64_t line() const noexcept { return line_; }

  // On to the start of the next line: false when there is none.
  bool next_line() {
    if (started_) {
      while (at_ != '\n' && at_ != -1) {
        at_ = source_.get();
      }
      if (at_ == -1) {
        return false;
      }
    }
    started_ = true;
    at_ = source_.get();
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
      at_ = source_.get();
    }
    while (at_ != -1 && at_ != '\n' && !blank(at_)) {
      if (length_ == sizeof text_) {
        fail("a word too long");
      }
      text_[length_++] = static_cast<char>(at_);
      at_ = source_.get();
    }
    return {text_, length_};
  }

  // The next word as an integer of any size.
  dimacs_number number(std::string_view what) {
    const std::string_view digits = word();
    dimacs_number result;
    result.negative = digits.starts_with('-');
    std::size_t i = result.negative ? 1 : 0;
    if (digits.size() == i) {
      fail(what, " missing");
    }
    for (; i < digits.size(); ++i) {
      const char c = digits[i];
      if (c < '0' || c > '9') {
        fail(what, " not a number");
      }
      if (__builtin_mul_overflow(result.magnitude, 10U, &result.magnitude) ||
          __builtin_add_overflow(result.magnitude, static_cast<unsigned>(c - '0'), &result.magnitude)) {
        fail(what, " out of range");
      }
    }
    return result;
  }
  // The next word as a T; "out of range" where T cannot hold it.
  template <typename T>
  T number_as(std::string_view what) {
    const std::optional<T> value = number(what).template as<T>();
    if (!value) {
      fail(what, " out of range");
    }
    return *value;
  }
  // The next word as an integer in first .. last.
  std::int64_t number_in(std::string_view what, std::int64_t first, std::int64_t last) {
    const auto value = number_as<std::int64_t>(what);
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
    fail_at(line_, what, more);
  }
  [[noreturn]] void fail_at(std::int64_t line, std::string_view what, std::string_view more = {}) const {
    if (before_fail_ != nullptr) {
      before_fail_(context_);
    }
    auto& reason = reason_text();
    reason.append("line ").append_number(line).append(": ").append(what).append(more);
    raise(data_error(reason.view(), where_));
  }

  // The problem line, which must come before any arc: the first line that
  // is no comment and not blank.
  dimacs_problem problem() {
    while (next_line()) {
      const std::string_view kind = word();
      if (kind.empty() || kind == "c") {
        continue;
      }
      if (kind == "a") {
        fail("an arc before the problem line");
      }
      if (kind != "p") {
        fail("a line that is no comment, problem or arc");
      }
      if (word() != "sp") {
        fail("a problem other than sp");
      }
      dimacs_problem read;
      read.vertices = number_in("the vertex count", 0, std::numeric_limits<std::int64_t>::max());
      read.arcs = number_in("the arc count", 0, std::numeric_limits<std::int64_t>::max());
      end_of_line();
      read.line = line_;
      return read;
    }
    fail("no problem line");
  }

private:
  static constexpr bool blank(int c) noexcept { return c == ' ' || c == '\t' || c == '\r'; }

  Source source_;
  source_place where_;
  std::int64_t line_ = 0;
  int at_ = 0;
  bool started_ = false;
  char text_[32]{};
  std::size_t length_ = 0;
  hook before_fail_ = nullptr;
  void* context_ = nullptr;
};

// The graph's overflow at the problem line: "line 2: room for 16 edges,
// 20 announced".
template <typename GraphType>
[[noreturn]] void dimacs_beyond_room(std::int64_t line, std::int64_t room, std::string_view what,
                                     std::int64_t announced) {
  auto& reason = reason_text();
  reason.append("line ").append_number(line).append(": room for ").append_number(room);
  reason.append(" ").append(what).append(", ").append_number(announced).append(" announced");
  raise(typename GraphType::unit_type::overflow(reason.view(), KORVANT_DETAIL_HERE));
}

// The arcs after the problem line read, into g. See read_dimacs.
template <typename Lines, typename GraphType, typename VertexOf>
void read_dimacs_arcs(Lines& lines, const dimacs_problem& problem, GraphType& g, const VertexOf& vertex_of,
                      std::span<typename GraphType::unit_type::arc_type> room, repeated_arc rule) {
  using unit = typename GraphType::unit_type;
  using key_type = typename unit::key_type;
  using weight_type = typename unit::weight_type;
  if (room.empty()) {
    lines.fail_at(problem.line, "no room for arcs");
  }
  if (!g.empty()) {
    auto& reason = reason_text();
    reason.append("a graph holding ").append_number(g.size()).append(" vertices read into");
    raise(constraint_error(reason.view(), KORVANT_DETAIL_HERE));
  }
  // The graph held no vertex; emptied, it is as it was. A failure the reader
  // sees coming empties it before it raises, so that even a handler that
  // never returns (built without exceptions) finds it so; any other leaves
  // by an exception, which the guard sees.
  const auto restore = [](void* graph) noexcept { static_cast<GraphType*>(graph)->clear(); };
  lines.on_fail(restore, &g);
  auto restore_graph = [&g]() noexcept { g.clear(); };
  on_exit restore_on_throw{restore_graph};

  if (!std::in_range<key_type>(problem.vertices)) {
    lines.fail_at(problem.line, "the vertex count out of range");
  }
  if (problem.vertices > g.max_vertices()) {
    dimacs_beyond_room<GraphType>(problem.line, g.max_vertices(), "vertices", problem.vertices);
  }
  // With edge lists, arcs past the room for edges are refused at the line
  // that announces them: no arc after it can be refused for room.
  if constexpr (requires { g.max_edges(); }) {
    if (problem.arcs > g.max_edges()) {
      dimacs_beyond_room<GraphType>(problem.line, g.max_edges(), "edges", problem.arcs);
    }
  }
  for (std::int64_t n = 1; n <= problem.vertices; ++n) {
    g.add_vertex(vertex_of(static_cast<key_type>(n)));
  }

  std::int64_t arcs = 0;
  std::size_t held = 0;
  while (lines.next_line()) {
    const std::string_view kind = lines.word();
    if (kind.empty() || kind == "c") {
      continue;
    }
    if (kind == "p") {
      lines.fail("a second problem line");
    }
    if (kind != "a") {
      lines.fail("a line that is no comment, problem or arc");
    }
    if (arcs == problem.arcs) {
      lines.fail("more arcs than the problem line announced");
    }
    const auto from = static_cast<key_type>(lines.number_in("the arc's source", 1, problem.vertices));
    const auto to = static_cast<key_type>(lines.number_in("the arc's target", 1, problem.vertices));
    const auto weight = lines.template number_as<weight_type>("the arc's weight");
    lines.end_of_line();
    room[held++] = {from, to, weight};
    ++arcs;
    if (held == room.size()) {
      g.load_edges(room.first(held), rule);
      held = 0;
    }
  }
  if (arcs != problem.arcs) {
    lines.fail("fewer arcs than the problem line announced");
  }
  if (held != 0) {
    g.load_edges(room.first(held), rule);
  }
  restore_on_throw.dismiss();
}

} // namespace detail

// Reads a graph in the DIMACS shortest-path format (the 9th DIMACS
// challenge's .gr files) from a text file or from text in memory into g,
// which must hold no vertex:
//
//   c any comment
//   p sp N M        the problem line, once, before any arc: N vertices, M arcs
//   a U V W         an arc from vertex U to vertex V (1 .. N) of weight W
//
// Vertices 1 .. N are added in order, vertex_of(n) making vertex n (its key
// must be n: dense_lookup<1> suits); then the arcs are loaded through
// load_edges, a room's worth at a time (room: the caller's span; room for
// all M arcs loads them at once), an arc given again dealt with by rule as
// load_edges deals with it: by default the last weight given, keep_lighter
// the lightest (what a road given twice means to shortest paths), refuse
// an edge_error. Blank lines are skipped.
//
// Raises data_error naming the line ("line 12: ...") for a line that is not
// of the form, an arc before the problem line or a second problem line, a
// vertex outside 1 .. N, a weight outside the weight type's range, or a
// number of arcs other than M; the graph's overflow, naming the problem
// line, when it has room for fewer than N vertices or (edge lists) fewer
// than M edges; constraint_error when g holds a vertex. The graph's own
// errors (edge_error for an arc given twice, with refuse) pass unchanged, and so does
// what reading the file raises. Whatever it raises, g is left as it was,
// with no vertex: built without exceptions, an error that the graph itself
// raises while loading reaches the handler with the arcs of earlier loads
// in g, which g.clear() takes away.
template <typename GraphType, typename VertexOf>
requires std::is_integral_v<typename GraphType::unit_type::key_type>
void read_dimacs(file_type& file, GraphType& g, const VertexOf& vertex_of,
                 std::span<typename GraphType::unit_type::arc_type> room,
                 repeated_arc rule = repeated_arc::keep_last, source_place where = source_place::current()) {
  detail::dimacs_lines lines{detail::dimacs_file_source{file, where}, where};
  const dimacs_problem problem = lines.problem();
  detail::read_dimacs_arcs(lines, problem, g, vertex_of, room, rule);
}
template <typename GraphType, typename VertexOf>
requires std::is_integral_v<typename GraphType::unit_type::key_type>
void read_dimacs(std::string_view text, GraphType& g, const VertexOf& vertex_of,
                 std::span<typename GraphType::unit_type::arc_type> room,
                 repeated_arc rule = repeated_arc::keep_last, source_place where = source_place::current()) {
  detail::dimacs_lines lines{detail::dimacs_text_source{text}, where};
  const dimacs_problem problem = lines.problem();
  detail::read_dimacs_arcs(lines, problem, g, vertex_of, room, rule);
}

// Reads file up to and including its problem line, and gives what it
// announces: a graph can then be made for it, and read_dimacs(file, problem,
// ...) reads the rest. Raises data_error naming the line as read_dimacs does
// for what comes before the problem line, and what reading raises.
inline dimacs_problem read_dimacs_problem(file_type& file, source_place where = source_place::current()) {
  return detail::dimacs_lines{detail::dimacs_file_source{file, where}, where}.problem();
}
// The same of text in memory, which read_dimacs(text, ...) then reads whole.
inline dimacs_problem read_dimacs_problem(std::string_view text,
                                          source_place where = source_place::current()) {
  return detail::dimacs_lines{detail::dimacs_text_source{text}, where}.problem();
}

// The rest of file after read_dimacs_problem gave problem: its arcs into g,
// as read_dimacs reads them.
template <typename GraphType, typename VertexOf>
requires std::is_integral_v<typename GraphType::unit_type::key_type>
void read_dimacs(file_type& file, const dimacs_problem& problem, GraphType& g, const VertexOf& vertex_of,
                 std::span<typename GraphType::unit_type::arc_type> room,
                 repeated_arc rule = repeated_arc::keep_last, source_place where = source_place::current()) {
  detail::dimacs_lines lines{detail::dimacs_file_source{file, where}, where, problem};
  detail::read_dimacs_arcs(lines, problem, g, vertex_of, room, rule);
}

} // namespace korvant
