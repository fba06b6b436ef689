// korvant - the graph whose capacity is given at creation, its storage from a memory resource
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <concepts>        // std::copyable, std::equality_comparable
#include <cstddef>         // std::size_t
#include <cstdint>         // std::int32_t
#include <memory_resource> // std::pmr::memory_resource
#include <optional>
#include <span>
#include <type_traits>
#include <utility> // std::move

#include <korvant/detail/fixed_array.hpp>
#include <korvant/error.hpp>
#include <korvant/graph.hpp>
#include <korvant/queue.hpp>
#include <korvant/ranged.hpp>

namespace korvant {

// The graph with a capacity given at creation: storage from a memory
// resource, and the graph's operations as its virtual operations, in the
// order clear, add_vertex, add_edge, retrieve, weight_of,
// get_adjacent_vertices, clear_all_marks, mark_vertex, marked. Each one is
// basic_graph_type's; see there for what they do and cost.
template <std::copyable Vertex, std::equality_comparable Key, std::copyable Weight,
          key_function<Vertex, Key> auto KeyOf, instance Site, lookup_for<Key> Lookup>
requires std::copyable<Key>
class graph<Vertex, Key, Weight, KeyOf, Site, Lookup>::graph_type {
public:
  // The instance this class belongs to, for functions over any graph.
  using unit_type = graph;
  using storage_type = matrix_storage;
  static constexpr std::size_t extent = dynamic_extent;

  // Room for max_vertices vertices and max_vertices² edge cells (a row one
  // cache line longer where its bytes are a multiple of eight lines; and, with
  // indexed_lookup, their keys and a table of twice as many entries), taken
  // here from resource and never resized. A max_vertices below 1 is a
  // constraint_error at the caller's place.
  explicit graph_type(positive max_vertices,
                      std::pmr::memory_resource* resource = std::pmr::get_default_resource())
      : store_(max_vertices, resource) {}

  // Not copied; a move takes the storage, allocating nothing, and leaves
  // the graph moved from empty with no room.
  graph_type(const graph_type&) = delete;
  graph_type& operator=(const graph_type&) = delete;
  graph_type(graph_type&& other) noexcept : store_(std::move(other.store_)) {}
  graph_type& operator=(graph_type&& other) noexcept {
    store_ = std::move(other.store_);
    return *this;
  }
  virtual ~graph_type() = default;

  virtual void clear() noexcept { store_.clear(); }
  virtual void add_vertex(const Vertex& vertex) { store_.add_vertex(vertex); }
  virtual void add_edge(const edge_type& edge, const Weight& weight) { store_.add_edge(edge, weight); }
  virtual void retrieve(const Key& key, Vertex& vertex) const { store_.retrieve(key, vertex); }
  [[nodiscard]] virtual Weight weight_of(const edge_type& edge) const { return store_.weight_of(edge); }
  virtual void get_adjacent_vertices(const Key& key, typename key_queue::queue_type& adj_keys) const {
    store_.get_adjacent_vertices(key, adj_keys);
  }
  // The same into a key queue with its storage inside (a template, so not
  // one of the virtual operations).
  template <queue_of<key_queue> KeyQueue>
  requires(!std::same_as<KeyQueue, typename key_queue::queue_type>) void get_adjacent_vertices(
      const Key& key, KeyQueue& adj_keys) const {
    store_.get_adjacent_vertices(key, adj_keys);
  }
  virtual void clear_all_marks() noexcept { store_.clear_all_marks(); }
  virtual void mark_vertex(const Key& key) { store_.mark_vertex(key); }
  [[nodiscard]] virtual bool marked(const Key& key) const { return store_.marked(key); }

  [[nodiscard]] bool contains(const Key& key) const { return store_.contains(key); }
  [[nodiscard]] bool edge_defined(const edge_type& edge) const { return store_.edge_defined(edge); }
  [[nodiscard]] add_vertex_result try_add_vertex(const Vertex& vertex) {
    return store_.try_add_vertex(vertex);
  }
  // An edge defined already dealt with by a rule other than add_edge's
  // (not one of the virtual operations).
  void add_edge(const edge_type& edge, const Weight& weight, repeated_arc rule) {
    store_.add_edge(edge, weight, rule);
  }
  [[nodiscard]] add_edge_result try_add_edge(const edge_type& edge, const Weight& weight,
                                             repeated_arc rule = repeated_arc::keep_last) {
    return store_.try_add_edge(edge, weight, rule);
  }
  void load_edges(std::span<const arc_type> arcs, repeated_arc rule = repeated_arc::keep_last) requires
      std::is_nothrow_move_constructible_v<Weight> && std::is_nothrow_move_assignable_v<Weight> {
    store_.load_edges(arcs, rule);
  }
  // The edge named by its two keys, which are not copied.
  void add_edge(const Key& from, const Key& to, const Weight& weight,
                repeated_arc rule = repeated_arc::keep_last) {
    store_.add_edge(from, to, weight, rule);
  }
  [[nodiscard]] add_edge_result try_add_edge(const Key& from, const Key& to, const Weight& weight,
                                             repeated_arc rule = repeated_arc::keep_last) {
    return store_.try_add_edge(from, to, weight, rule);
  }
  void add_two_way(const edge_type& link, const Weight& weight, repeated_arc rule = repeated_arc::keep_last) {
    store_.add_two_way(link, weight, rule);
  }
  [[nodiscard]] add_edge_result try_add_two_way(const edge_type& link, const Weight& weight,
                                                repeated_arc rule = repeated_arc::keep_last) {
    return store_.try_add_two_way(link, weight, rule);
  }
  void remove_edge(const edge_type& edge) { store_.remove_edge(edge); }
  [[nodiscard]] bool try_remove_edge(const edge_type& edge) { return store_.try_remove_edge(edge); }
  void remove_vertex(const Key& key) requires basic_graph_type<dynamic_extent>::removes_vertices {
    store_.remove_vertex(key);
  }
  [[nodiscard]] bool
  try_remove_vertex(const Key& key) requires basic_graph_type<dynamic_extent>::removes_vertices {
    return store_.try_remove_vertex(key);
  }
  [[nodiscard]] bool try_retrieve(const Key& key, Vertex& vertex) const {
    return store_.try_retrieve(key, vertex);
  }
  [[nodiscard]] std::optional<Weight> try_weight_of(const edge_type& edge) const {
    return store_.try_weight_of(edge);
  }
  template <queue_of<key_queue> KeyQueue>
  [[nodiscard]] bool try_get_adjacent_vertices(const Key& key, KeyQueue& adj_keys) const {
    return store_.try_get_adjacent_vertices(key, adj_keys);
  }
  [[nodiscard]] bool try_mark_vertex(const Key& key) { return store_.try_mark_vertex(key); }
  [[nodiscard]] std::optional<bool> try_marked(const Key& key) const { return store_.try_marked(key); }

  [[nodiscard]] std::int32_t max_vertices() const noexcept { return store_.max_vertices(); }
  [[nodiscard]] std::int32_t size() const noexcept { return store_.size(); }
  [[nodiscard]] std::int32_t num_vertices() const noexcept { return store_.num_vertices(); }
  [[nodiscard]] bool empty() const noexcept { return store_.empty(); }
  [[nodiscard]] std::int32_t num_edges() const noexcept { return store_.num_edges(); }
  [[nodiscard]] auto vertices() const noexcept { return store_.vertices(); }
  [[nodiscard]] auto out_edges(const Key& key) const { return store_.out_edges(key); }
  [[nodiscard]] auto edges() const noexcept { return store_.edges(); }

  // Bytes that a graph of max_vertices vertices takes from its memory
  // resource, alignment included: a buffer this big is enough. A count whose
  // matrix cannot be sized is refused as the constructor refuses it.
  static constexpr std::size_t storage_bytes(std::size_t max_vertices) {
    return basic_graph_type<dynamic_extent>::storage_bytes(max_vertices);
  }

  // The vertices by number, and the view: as basic_graph_type's.
  using view_type = typename basic_graph_type<dynamic_extent>::view_type;
  [[nodiscard]] view_type view() noexcept { return store_.view(); }
  [[nodiscard]] const view_type view() const noexcept { return store_.view(); }
  [[nodiscard]] std::size_t vertex_count() const noexcept { return store_.vertex_count(); }
  [[nodiscard]] std::optional<std::size_t> number_of(const Key& key) const { return store_.number_of(key); }
  [[nodiscard]] decltype(auto) key_at(std::size_t n) const { return store_.key_at(n); }
  [[nodiscard]] const Vertex& vertex_at(std::size_t n) const noexcept { return store_.vertex_at(n); }
  [[nodiscard]] auto arcs_from(std::size_t n) const noexcept { return store_.arcs_from(n); }
  [[nodiscard]] std::size_t first_edge(std::size_t n) const noexcept { return store_.first_edge(n); }
  [[nodiscard]] std::size_t next_edge(std::size_t n, std::size_t cursor) const noexcept {
    return store_.next_edge(n, cursor);
  }
  [[nodiscard]] std::size_t edges_end() const noexcept { return store_.edges_end(); }
  [[nodiscard]] std::size_t edge_target(std::size_t cursor) const noexcept {
    return store_.edge_target(cursor);
  }
  [[nodiscard]] const Weight& edge_weight(std::size_t n, std::size_t cursor) const noexcept {
    return store_.edge_weight(n, cursor);
  }
  [[nodiscard]] const Weight* find_edge(std::size_t from, std::size_t to) const noexcept {
    return store_.find_edge(from, to);
  }
  [[nodiscard]] bool marked_at(std::size_t n) const noexcept { return store_.marked_at(n); }
  void mark_at(std::size_t n) noexcept { store_.mark_at(n); }

private:
  basic_graph_type<dynamic_extent> store_;
};

} // namespace korvant
