// korvant - walks over a graph's vertices and over one vertex's edges, as ranges
#pragma once

#include <cstddef>     // std::size_t, std::ptrdiff_t
#include <iterator>    // std::forward_iterator_tag, std::input_iterator_tag
#include <ranges>      // std::ranges::view_base, std::ranges::enable_borrowed_range
#include <type_traits> // std::conditional_t
#include <utility>     // std::declval

namespace korvant {

// A vertex as a walk over a graph gives it: its key and the stored vertex.
// The key is a reference where the graph keeps one (indexed lookup) or its
// KeyOf gives one, else the key KeyOf computes; the vertex is the graph's own.
//
//   for (const auto& [key, station] : network.vertices()) { ... }
template <typename KeyResult, typename Vertex>
struct vertex_entry {
  KeyResult key;
  const Vertex& vertex;
};

// An edge out of a vertex as a walk over that vertex's edges gives it: the
// key of its target (as vertex_entry gives keys) and its weight, the graph's
// own.
template <typename KeyResult, typename Weight>
struct out_edge_entry {
  KeyResult to;
  const Weight& weight;
};

// An edge out of a vertex as a walk by numbers gives it (arcs_from): the
// number of its target and its weight, the graph's own.
template <typename Weight>
struct numbered_arc {
  std::size_t to;
  const Weight& weight;
};

// An edge as a walk over all of a graph's edges gives it: the keys of its
// source and its target, and its weight.
template <typename KeyResult, typename Weight>
struct edge_entry {
  KeyResult from;
  KeyResult to;
  const Weight& weight;
};

namespace detail {

// The vertices of a graph (Store is a basic_graph_type) in slot order, the
// order in which they were added. A forward range that holds only the graph's
// address and reads it as it goes: any change to the graph ends the walk.
template <typename Store>
class vertex_walk : public std::ranges::view_base {
public:
  using key_result = decltype(std::declval<const Store&>().key_at(0));
  using entry = vertex_entry<key_result, typename Store::unit_type::vertex_type>;

  class iterator {
  public:
    using iterator_concept = std::forward_iterator_tag;
    // Not a C++17 forward iterator: an entry is made on each step, not a
    // reference into the graph.
    using iterator_category = std::input_iterator_tag;
    using value_type = entry;
    using difference_type = std::ptrdiff_t;

    constexpr iterator() noexcept = default;
    constexpr entry operator*() const { return {store_->key_at(slot_), store_->vertex_at(slot_)}; }
    constexpr iterator& operator++() noexcept {
      ++slot_;
      return *this;
    }
    constexpr iterator operator++(int) noexcept {
      iterator before = *this;
      ++slot_;
      return before;
    }
    friend constexpr bool operator==(const iterator& a, const iterator& b) noexcept {
      return a.slot_ == b.slot_;
    }

  private:
    friend class vertex_walk;
    constexpr iterator(const Store* store, std::size_t slot) noexcept : store_(store), slot_(slot) {}
    const Store* store_ = nullptr;
    std::size_t slot_ = 0;
  };

  constexpr vertex_walk() noexcept = default;
  constexpr explicit vertex_walk(const Store& store) noexcept
      : store_(&store), count_(store.vertex_count()) {}

  [[nodiscard]] constexpr iterator begin() const noexcept { return {store_, 0}; }
  [[nodiscard]] constexpr iterator end() const noexcept { return {store_, count_}; }
  [[nodiscard]] constexpr std::size_t size() const noexcept { return count_; }
  [[nodiscard]] constexpr bool empty() const noexcept { return count_ == 0; }

private:
  const Store* store_ = nullptr;
  std::size_t count_ = 0;
};

// The edges out of one vertex, in slot order of their targets, at the
// storage's own cost: a matrix row, or the vertex's list; each target by
// its key, or (Numbered) by its number. A forward range, ended by any
// change to the graph as vertex_walk is.
template <typename Store, bool Numbered = false>
class edge_walk : public std::ranges::view_base {
public:
  using key_result = decltype(std::declval<const Store&>().key_at(0));
  using weight_type = typename Store::unit_type::weight_type;
  using entry =
      std::conditional_t<Numbered, numbered_arc<weight_type>, out_edge_entry<key_result, weight_type>>;

  class iterator {
  public:
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = entry;
    using difference_type = std::ptrdiff_t;

    constexpr iterator() noexcept = default;
    constexpr entry operator*() const {
      if constexpr (Numbered) {
        return {store_->edge_target(cursor_), store_->edge_weight(from_, cursor_)};
      } else {
        return {store_->key_at(store_->edge_target(cursor_)), store_->edge_weight(from_, cursor_)};
      }
    }
    constexpr iterator& operator++() noexcept {
      cursor_ = store_->next_edge(from_, cursor_);
      return *this;
    }
    constexpr iterator operator++(int) noexcept {
      iterator before = *this;
      ++*this;
      return before;
    }
    friend constexpr bool operator==(const iterator& a, const iterator& b) noexcept {
      return a.cursor_ == b.cursor_;
    }

  private:
    friend class edge_walk;
    constexpr iterator(const Store* store, std::size_t from, std::size_t cursor) noexcept
        : store_(store), from_(from), cursor_(cursor) {}
    const Store* store_ = nullptr;
    std::size_t from_ = 0;
    std::size_t cursor_ = 0;
  };

  constexpr edge_walk() noexcept = default;
  constexpr edge_walk(const Store& store, std::size_t from) noexcept : store_(&store), from_(from) {}

  [[nodiscard]] constexpr iterator begin() const noexcept {
    return {store_, from_, store_->first_edge(from_)};
  }
  [[nodiscard]] constexpr iterator end() const noexcept { return {store_, from_, store_->edges_end()}; }
  // The number of the vertex whose edges these are.
  [[nodiscard]] constexpr std::size_t source() const noexcept { return from_; }

private:
  const Store* store_ = nullptr;
  std::size_t from_ = 0;
};

// Every edge of a graph: the edges out of each vertex in slot order, each
// vertex's in slot order of their targets, as an adjacency list is read. A
// forward range, ended by any change to the graph as vertex_walk is.
template <typename Store>
class all_edges_walk : public std::ranges::view_base {
public:
  using key_result = decltype(std::declval<const Store&>().key_at(0));
  using entry = edge_entry<key_result, typename Store::unit_type::weight_type>;

  class iterator {
  public:
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = entry;
    using difference_type = std::ptrdiff_t;

    constexpr iterator() noexcept = default;
    constexpr entry operator*() const {
      return {store_->key_at(from_), store_->key_at(store_->edge_target(cursor_)),
              store_->edge_weight(from_, cursor_)};
    }
    constexpr iterator& operator++() noexcept {
      cursor_ = store_->next_edge(from_, cursor_);
      settle();
      return *this;
    }
    constexpr iterator operator++(int) noexcept {
      iterator before = *this;
      ++*this;
      return before;
    }
    // The end is past the last vertex, whatever its cursor.
    friend constexpr bool operator==(const iterator& a, const iterator& b) noexcept {
      return a.from_ == b.from_ && (a.from_ == a.count_ || a.cursor_ == b.cursor_);
    }

  private:
    friend class all_edges_walk;
    constexpr iterator(const Store* store, std::size_t from, std::size_t count) noexcept
        : store_(store), from_(from), count_(count) {
      if (from_ < count_) {
        cursor_ = store_->first_edge(from_);
        settle();
      }
    }
    // On from the end of a vertex's edges to the first edge of the next
    // vertex that has any, or past the last vertex.
    constexpr void settle() noexcept {
      while (cursor_ == store_->edges_end()) {
        if (++from_ == count_) {
          return;
        }
        cursor_ = store_->first_edge(from_);
      }
    }
    const Store* store_ = nullptr;
    std::size_t from_ = 0;
    std::size_t count_ = 0;
    std::size_t cursor_ = 0;
  };

  constexpr all_edges_walk() noexcept = default;
  constexpr explicit all_edges_walk(const Store& store) noexcept
      : store_(&store), count_(store.vertex_count()) {}

  [[nodiscard]] constexpr iterator begin() const noexcept { return {store_, 0, count_}; }
  [[nodiscard]] constexpr iterator end() const noexcept { return {store_, count_, count_}; }

private:
  const Store* store_ = nullptr;
  std::size_t count_ = 0;
};

} // namespace detail
} // namespace korvant

// A walk holds the graph's address, not its elements: its iterators stay
// good after the walk object itself is gone.
namespace std::ranges {
template <typename Store>
inline constexpr bool enable_borrowed_range<korvant::detail::vertex_walk<Store>> = true;
template <typename Store, bool Numbered>
inline constexpr bool enable_borrowed_range<korvant::detail::edge_walk<Store, Numbered>> = true;
template <typename Store>
inline constexpr bool enable_borrowed_range<korvant::detail::all_edges_walk<Store>> = true;
} // namespace std::ranges
