// korvant - a directed weighted graph of bounded size, kept in an adjacency matrix
#pragma once

#include <concepts>        // std::copyable, std::equality_comparable
#include <cstddef>         // std::size_t
#include <cstdint>         // std::int32_t, SIZE_MAX
#include <functional>      // std::invoke
#include <memory_resource> // std::pmr::memory_resource
#include <optional>
#include <type_traits>

#include <korvant/detail/fixed_array.hpp>
#include <korvant/detail/slot.hpp>
#include <korvant/error.hpp>
#include <korvant/queue.hpp>
#include <korvant/ranged.hpp>

namespace korvant {

// KeyOf gives the key of a stored vertex: called on a const Vertex, its result
// converts to Key.
template <typename KeyOf, typename Vertex, typename Key>
concept key_function = std::is_invocable_r_v<Key, const KeyOf&, const Vertex&>;

// One instance of the generic graph. A vertex is found by the key that KeyOf
// computes from it; keys are compared with ==. Site names the instance in its
// errors' full names and messages.
//
//   constexpr int id_of(const station& s) { return s.id; }
//   using lines = korvant::graph<station, int, double, id_of, korvant::instance{"APP.LINES"}>;
//   lines::graph_type network{100};
template <std::copyable Vertex, std::equality_comparable Key, std::copyable Weight,
          key_function<Vertex, Key> auto KeyOf, instance Site = instance::anonymous("GRAPH")>
requires std::copyable<Key>
struct graph {
  using vertex_type = Vertex;
  using key_type = Key;
  using weight_type = Weight;

  // An edge, named by the keys of its ends.
  struct edge_type {
    Key from;
    Key to;
  };

  // The queue into which get_adjacent_vertices lists successors; its errors
  // name this line as the place of its instantiation. (The site is a named
  // constant because g++ 12 crashes on the call inside the template argument.)
  static constexpr instance key_queue_site = Site.nested("KEY_QUEUE");
  using key_queue = korvant::queue<Key, key_queue_site>;

  // A key that should be present is absent, or a new vertex's key is present.
  using vertex_error = instance_error<Site, "VERTEX_ERROR", graph>;
  // weight_of an edge that is not defined.
  using edge_error = instance_error<Site, "EDGE_ERROR", graph>;
  // add_vertex of a new key when every slot is in use.
  using overflow = instance_error<Site, "OVERFLOW", graph>;

  class graph_type {
  public:
    // Room for max_vertices vertices and max_vertices² edge cells, taken here
    // from resource and never resized. A max_vertices below 1 is a
    // constraint_error at the caller's place.
    explicit graph_type(positive max_vertices,
                        std::pmr::memory_resource* resource = std::pmr::get_default_resource())
        : max_vertices_(max_vertices), vertices_(static_cast<std::size_t>(max_vertices_), resource),
          marks_(static_cast<std::size_t>(max_vertices_), resource),
          edges_(cell_count(max_vertices_), resource) {}

    graph_type(const graph_type&) = delete;
    graph_type& operator=(const graph_type&) = delete;
    graph_type(graph_type&&) = delete;
    graph_type& operator=(graph_type&&) = delete;
    virtual ~graph_type() = default;

    // Empties the graph in constant time. Slots and cells keep their contents
    // until add_vertex fills the slot again and resets its row and column.
    virtual void clear() noexcept { num_vertices_ = 0; }

    // Stores a copy of vertex in the next free slot, unmarked and with no edge.
    // Raises vertex_error when its key is present (even on a full graph), else
    // overflow when every slot is in use. Cost: one key lookup and
    // 2 × num_vertices cell resets.
    virtual void add_vertex(const Vertex& vertex) {
      const std::int32_t index = index_of(key_of(vertex));
      if (index < num_vertices_) {
        raise(vertex_error());
      }
      if (index == max_vertices_) {
        raise(overflow());
      }
      store_vertex(index, vertex);
    }

    // Defines the directed edge from edge.from to edge.to with weight, or
    // gives an existing one the new weight. Raises vertex_error when either
    // key is absent; nothing is set then. Cost: two key lookups.
    virtual void add_edge(const edge_type& edge, const Weight& weight) {
      if (!try_add_edge(edge, weight)) {
        raise(vertex_error());
      }
    }

    // Delivers a copy of the vertex with key into vertex, which is written
    // only on success. Raises vertex_error when no vertex has key.
    virtual void retrieve(const Key& key, Vertex& vertex) const {
      if (!try_retrieve(key, vertex)) {
        raise(vertex_error());
      }
    }

    // The weight of the edge. Raises vertex_error when either key is absent,
    // else edge_error when no such edge is defined. Cost: two key lookups.
    [[nodiscard]] virtual Weight weight_of(const edge_type& edge) const {
      const std::int32_t from_index = index_of(edge.from);
      const std::int32_t to_index = index_of(edge.to);
      if (from_index == num_vertices_ || to_index == num_vertices_) {
        raise(vertex_error());
      }
      const edge_rec& found = cell(from_index, to_index);
      if (!found.defined()) {
        raise(edge_error());
      }
      return found.weight();
    }

    // Empties adj_keys, then enqueues the keys of the vertices that key has an
    // edge to, in slot order (the order in which they were added). Raises
    // vertex_error when key is absent, leaving adj_keys untouched; passes on
    // key_queue::overflow when adj_keys fills, holding the first keys listed.
    // Cost: one lookup, one pass over a matrix row, one KeyOf per successor.
    virtual void get_adjacent_vertices(const Key& key, typename key_queue::queue_type& adj_keys) const {
      const std::int32_t from_index = index_of(key);
      if (from_index == num_vertices_) {
        raise(vertex_error());
      }
      adj_keys.clear();
      for (std::int32_t to_index = 0; to_index < num_vertices_; ++to_index) {
        if (cell(from_index, to_index).defined()) {
          adj_keys.enqueue(key_at(to_index));
        }
      }
    }

    // Unmarks every vertex. Never fails.
    virtual void clear_all_marks() noexcept {
      for (std::int32_t index = 0; index < num_vertices_; ++index) {
        marks_[static_cast<std::size_t>(index)] = false;
      }
    }

    // Marks the vertex with key. Raises vertex_error when key is absent.
    virtual void mark_vertex(const Key& key) {
      if (!try_mark_vertex(key)) {
        raise(vertex_error());
      }
    }

    // The mark of the vertex with key. Raises vertex_error when key is absent.
    [[nodiscard]] virtual bool marked(const Key& key) const {
      const std::int32_t index = index_of(key);
      if (index == num_vertices_) {
        raise(vertex_error());
      }
      return marks_[static_cast<std::size_t>(index)];
    }

    // For callers that ask instead of catching. Each costs what the operation
    // it stands for costs, and never raises a graph error.

    // Whether a vertex has key. One key lookup.
    [[nodiscard]] bool contains(const Key& key) const { return index_of(key) < num_vertices_; }

    // Whether both keys are present and the edge between them is defined.
    [[nodiscard]] bool edge_defined(const edge_type& edge) const {
      const std::int32_t from_index = index_of(edge.from);
      const std::int32_t to_index = index_of(edge.to);
      return from_index < num_vertices_ && to_index < num_vertices_ && cell(from_index, to_index).defined();
    }

    // add_vertex, false and nothing changed where it raises.
    [[nodiscard]] bool try_add_vertex(const Vertex& vertex) {
      const std::int32_t index = index_of(key_of(vertex));
      if (index < num_vertices_ || index == max_vertices_) {
        return false;
      }
      store_vertex(index, vertex);
      return true;
    }

    // add_edge, false and nothing set where it raises.
    [[nodiscard]] bool try_add_edge(const edge_type& edge, const Weight& weight) {
      const std::int32_t from_index = index_of(edge.from);
      const std::int32_t to_index = index_of(edge.to);
      if (from_index == num_vertices_ || to_index == num_vertices_) {
        return false;
      }
      cell(from_index, to_index).define(weight);
      return true;
    }

    // retrieve, false and vertex untouched where it raises.
    [[nodiscard]] bool try_retrieve(const Key& key, Vertex& vertex) const {
      const std::int32_t index = index_of(key);
      if (index == num_vertices_) {
        return false;
      }
      vertex = vertices_[static_cast<std::size_t>(index)].load();
      return true;
    }

    // weight_of, empty where it raises: an absent key or an undefined edge.
    [[nodiscard]] std::optional<Weight> try_weight_of(const edge_type& edge) const {
      const std::int32_t from_index = index_of(edge.from);
      const std::int32_t to_index = index_of(edge.to);
      if (from_index == num_vertices_ || to_index == num_vertices_ || !cell(from_index, to_index).defined()) {
        return std::nullopt;
      }
      return cell(from_index, to_index).weight();
    }

    // get_adjacent_vertices, false where it raises: adj_keys untouched when
    // key is absent, holding the first keys that fit when it is too small.
    [[nodiscard]] bool try_get_adjacent_vertices(const Key& key,
                                                 typename key_queue::queue_type& adj_keys) const {
      const std::int32_t from_index = index_of(key);
      if (from_index == num_vertices_) {
        return false;
      }
      adj_keys.clear();
      for (std::int32_t to_index = 0; to_index < num_vertices_; ++to_index) {
        if (cell(from_index, to_index).defined() && !adj_keys.try_enqueue(key_at(to_index))) {
          return false;
        }
      }
      return true;
    }

    // mark_vertex, false where it raises.
    [[nodiscard]] bool try_mark_vertex(const Key& key) {
      const std::int32_t index = index_of(key);
      if (index == num_vertices_) {
        return false;
      }
      marks_[static_cast<std::size_t>(index)] = true;
      return true;
    }

    // marked, empty where it raises.
    [[nodiscard]] std::optional<bool> try_marked(const Key& key) const {
      const std::int32_t index = index_of(key);
      if (index == num_vertices_) {
        return std::nullopt;
      }
      return marks_[static_cast<std::size_t>(index)];
    }

    [[nodiscard]] std::int32_t max_vertices() const noexcept { return max_vertices_; }

    // Bytes that a graph of max_vertices vertices takes from its memory resource,
    // alignment included: a buffer this big is enough.
    static constexpr std::size_t storage_bytes(std::size_t max_vertices) noexcept {
      return vertex_array::bytes_for(max_vertices) + mark_array::bytes_for(max_vertices) +
             matrix_type::bytes_for(max_vertices * max_vertices);
    }

  private:
    using edge_rec = detail::edge_cell<Weight>;
    using vertex_array = detail::fixed_array<detail::slot<Vertex>>;
    using mark_array = detail::fixed_array<bool>;
    using matrix_type = detail::fixed_array<edge_rec>;

    // Fills the free slot index with vertex, unmarked and with no edge.
    void store_vertex(std::int32_t index, const Vertex& vertex) {
      // The slot lies outside the graph until num_vertices_ grows, so a
      // throwing copy leaves the graph as it was.
      vertices_[static_cast<std::size_t>(index)].store(vertex);
      marks_[static_cast<std::size_t>(index)] = false;
      num_vertices_ = index + 1;
      // A slot filled again after clear must not inherit the edges of its
      // previous vertex: reset its column and its row, its own cell included.
      for (std::int32_t other = 0; other < num_vertices_; ++other) {
        cell(other, index).undefine();
        cell(index, other).undefine();
      }
    }

    static Key key_of(const Vertex& vertex) { return std::invoke(KeyOf, vertex); }
    [[nodiscard]] Key key_at(std::int32_t index) const {
      return key_of(vertices_[static_cast<std::size_t>(index)].load());
    }

    static std::size_t cell_count(std::int32_t max_vertices) {
      const auto side = static_cast<std::size_t>(max_vertices);
      if (side > SIZE_MAX / side) {
        detail::raise_bad_array_length();
      }
      return side * side;
    }

    // The lowest slot whose vertex has key, or num_vertices_ when none has.
    // Calls KeyOf once for each slot it examines, in slot order. Every
    // operation with a key starts here, so the scan goes four slots a round,
    // with one loop test for the four.
    [[nodiscard]] std::int32_t index_of(const Key& key) const {
      std::int32_t index = 0;
      for (const std::int32_t whole_rounds = num_vertices_ - num_vertices_ % 4; index < whole_rounds;
           index += 4) {
        if (key_at(index) == key) {
          return index;
        }
        if (key_at(index + 1) == key) {
          return index + 1;
        }
        if (key_at(index + 2) == key) {
          return index + 2;
        }
        if (key_at(index + 3) == key) {
          return index + 3;
        }
      }
      while (index < num_vertices_ && !(key_at(index) == key)) {
        ++index;
      }
      return index;
    }

    edge_rec& cell(std::int32_t row, std::int32_t column) noexcept {
      return edges_[static_cast<std::size_t>(row) * static_cast<std::size_t>(max_vertices_) +
                    static_cast<std::size_t>(column)];
    }
    const edge_rec& cell(std::int32_t row, std::int32_t column) const noexcept {
      return edges_[static_cast<std::size_t>(row) * static_cast<std::size_t>(max_vertices_) +
                    static_cast<std::size_t>(column)];
    }

    // Slots are counted from 0 here: slots 0 .. num_vertices_ - 1 hold the
    // vertices in the order they were added.
    std::int32_t max_vertices_;
    std::int32_t num_vertices_ = 0;
    vertex_array vertices_;
    mark_array marks_;
    matrix_type edges_;
  };
};

} // namespace korvant
