// korvant - a picture of a graph: the graph written in Graphviz's DOT language
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <charconv> // std::to_chars
#include <concepts>
#include <cstddef> // std::size_t
#include <span>
#include <string_view>
#include <type_traits>

#include <korvant/detail/bounded_text.hpp>
#include <korvant/graph.hpp>
#include <korvant/ranged.hpp>
#include <korvant/text_io.hpp>

namespace korvant {
namespace detail {

// A weight that is not an integer as the text of its label.
template <typename Weight>
bounded_text<40> weight_label(const Weight& weight) {
  bounded_text<40> text;
  char digits[40];
  const auto [end, failed] = std::to_chars(digits, digits + sizeof digits, weight);
  text.append(failed == std::errc{} ? std::string_view{digits, static_cast<std::size_t>(end - digits)} : "?");
  return text;
}

// Text gathered for the file and handed to it a buffer at a time: one
// system write for some thousands of characters, where a put of each piece
// would be a write of its own. What is gathered is written by flush, and by
// add when the buffer is full; a failed write raises the file's error. A
// picture adds a dozen pieces an edge, so adding one that fits is kept
// small enough to be inlined where it is called.
class text_batch {
public:
  static constexpr std::size_t room = 16384;

  explicit text_batch(file_type& file) noexcept : file_(file) {}
  text_batch(const text_batch&) = delete;
  text_batch& operator=(const text_batch&) = delete;
  text_batch(text_batch&&) = delete;
  text_batch& operator=(text_batch&&) = delete;
  ~text_batch() = default;

  [[gnu::always_inline]] void add(std::string_view text) {
    if (text.size() > room - used_) [[unlikely]] {
      add_beyond(text);
      return;
    }
    // Copied through a pointer of its own and counted once: stored one
    // character at a time, each store could be the count's, read again.
    char* const to = buffer_ + used_;
    for (std::size_t i = 0; i < text.size(); ++i) {
      to[i] = text[i];
    }
    used_ += text.size();
  }
  // Room for size characters (at most room), written at the pointer given
  // and then counted by commit of as many or fewer.
  [[nodiscard]] char* reserve(std::size_t size) {
    if (size > room - used_) [[unlikely]] {
      flush();
    }
    return buffer_ + used_;
  }
  void commit(std::size_t size) noexcept { used_ += size; }

  void flush() {
    if (used_ != 0) {
      const std::string_view gathered{buffer_, used_};
      used_ = 0;
      file_.put_lines(gathered, KORVANT_DETAIL_HERE);
    }
  }

private:
  void add_beyond(std::string_view text) {
    flush();
    if (text.size() > room) {
      file_.put_lines(text, KORVANT_DETAIL_HERE);
      return;
    }
    add(text);
  }

  file_type& file_;
  std::size_t used_ = 0;
  char buffer_[room]{};
};

// text as a DOT string: in quotes, with quotes and backslashes escaped.
// Most names have neither: such a name is copied in whole as it is looked
// at, and only one with either is put again, piece by piece.
inline void put_quoted(text_batch& out, std::string_view text) {
  if (text.size() + 2 <= text_batch::room) {
    char* const to = out.reserve(text.size() + 2);
    bool special = false;
    to[0] = '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
      to[1 + i] = text[i];
      special = special || text[i] == '"' || text[i] == '\\';
    }
    if (!special) {
      to[text.size() + 1] = '"';
      out.commit(text.size() + 2);
      return;
    }
  }
  out.add("\"");
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"' || text[i] == '\\') {
      out.add(text.substr(from, i - from));
      out.add("\\");
      from = i;
    }
  }
  out.add(text.substr(from));
  out.add("\"");
}

// A weight as its label, a quoted number: integers, checked or plain, are
// written straight into the batch; other numbers through their text.
template <typename Weight>
void put_weight_label(text_batch& out, const Weight& weight) {
  if constexpr (is_ranged<Weight>::value || std::is_integral_v<Weight>) {
    // A quote, the digits of any integer up to 64 bits with a sign, a quote.
    constexpr std::size_t widest = 2 + 21;
    char* const to = out.reserve(widest);
    to[0] = '"';
    std::to_chars_result written{};
    if constexpr (is_ranged<Weight>::value) {
      written = std::to_chars(to + 1, to + widest - 1, +weight.value());
    } else {
      written = std::to_chars(to + 1, to + widest - 1, +weight);
    }
    *written.ptr = '"';
    out.commit(static_cast<std::size_t>(written.ptr + 1 - to));
  } else {
    put_quoted(out, weight_label(weight).view());
  }
}

} // namespace detail

// How write_dot draws edges: one arrow per edge, or a pair of opposite edges
// of equal weight (a two-way link, as a road network stores it) as one line
// without arrowheads, drawn where its lower slot is the source.
enum class dot_links : unsigned char { one_per_edge, two_way_as_one };

// Writes graph g to file in Graphviz's DOT language: a digraph called title,
// one node per vertex in slot order, named by name_of(key) (anything that
// converts to std::string_view, a std::string made on the spot included),
// and one arrow per edge, labelled with its weight (integers, checked or
// plain, and floating-point weights); links says whether two-way links are
// one line. The vertices and the edges between consecutive keys of route are
// highlighted (a two-way line when either of its edges is). Raises what
// writing raises; reads the graph only.
//
//   korvant::write_dot(out, network, [](int id) { return names[id]; }, "network", route_keys);
template <typename GraphType, typename NameOf>
requires std::convertible_to<
    std::invoke_result_t<const NameOf&, const typename GraphType::unit_type::key_type&>, std::string_view>
void write_dot(file_type& file, const GraphType& g, const NameOf& name_of, std::string_view title = "graph",
               std::span<const typename GraphType::unit_type::key_type> route = {},
               dot_links links = dot_links::one_per_edge) {
  using graph = typename GraphType::unit_type;
  const std::size_t count = g.vertex_count();
  // The name is put within the one expression that makes it: a name made on
  // the spot, or a view of a key computed on the spot, lives until its end.
  detail::text_batch out{file};
  const auto put_name = [&](std::size_t slot) {
    detail::put_quoted(out, std::string_view{name_of(g.key_at(slot))});
  };
  const auto on_route = [&](std::size_t slot) {
    for (const auto& key : route) {
      if (key == g.key_at(slot)) {
        return true;
      }
    }
    return false;
  };
  const auto route_edge = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = 1; i < route.size(); ++i) {
      if (route[i - 1] == g.key_at(from) && route[i] == g.key_at(to)) {
        return true;
      }
    }
    return false;
  };
  // Whether the edge from -> to and its opposite make one two-way line.
  const auto two_way = [&](std::size_t from, std::size_t to) {
    if constexpr (std::equality_comparable<typename graph::weight_type>) {
      // The opposite is looked for only where it is drawn with its edge: over
      // edge lists the look walks the target's list.
      if (links != dot_links::two_way_as_one || from == to) {
        return false;
      }
      const auto* const back = g.find_edge(to, from);
      return back != nullptr && *g.find_edge(from, to) == *back;
    } else {
      return false;
    }
  };

  out.add("digraph ");
  detail::put_quoted(out, title);
  out.add(" {");
  out.add("\n");
  out.add("  node [shape=box, style=rounded, fontname=\"Helvetica\"];");
  out.add("\n");
  out.add("  edge [fontname=\"Helvetica\", fontsize=10];");
  out.add("\n");
  for (std::size_t slot = 0; slot < count; ++slot) {
    out.add("  ");
    put_name(slot);
    if (on_route(slot)) {
      out.add(R"( [style="rounded,filled", fillcolor="#ffd8a8"])");
    }
    out.add(";");
    out.add("\n");
  }
  for (std::size_t from = 0; from < count; ++from) {
    for (std::size_t e = g.first_edge(from); e != g.edges_end(); e = g.next_edge(from, e)) {
      const std::size_t to = g.edge_target(e);
      const bool one_line = two_way(from, to);
      if (one_line && to < from) {
        continue; // drawn with its opposite
      }
      out.add("  ");
      put_name(from);
      out.add(" -> ");
      put_name(to);
      out.add(" [label=");
      detail::put_weight_label(out, g.edge_weight(from, e));
      if (one_line) {
        out.add(", dir=none");
      }
      if (route_edge(from, to) || (one_line && route_edge(to, from))) {
        out.add(R"(, color="#d9480f", fontcolor="#d9480f", penwidth=2.5)");
      }
      out.add("];");
      out.add("\n");
    }
  }
  out.add("}");
  out.add("\n");
  out.flush();
}

} // namespace korvant
