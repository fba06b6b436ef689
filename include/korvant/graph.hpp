// korvant - a directed weighted graph of bounded size: an adjacency matrix, or edge lists
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <bit>      // std::bit_cast
#include <concepts> // std::copyable, std::equality_comparable
#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t, SIZE_MAX
#include <cstring>  // std::memchr
#include <limits>
#include <memory> // std::construct_at, std::destroy_at, std::hash
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility> // std::cmp_less, std::cmp_greater, std::exchange

#include <korvant/detail/adjacency_matrix.hpp>
#include <korvant/detail/bounded_text.hpp>
#include <korvant/detail/edge_lists.hpp>
#include <korvant/detail/graph_walks.hpp>
#include <korvant/detail/key_index.hpp>
#include <korvant/detail/lookups.hpp>
#include <korvant/detail/slot.hpp>
#include <korvant/detail/storage.hpp>
#include <korvant/detail/value_text.hpp>
#include <korvant/error.hpp>
#include <korvant/queue.hpp>
#include <korvant/ranged.hpp>

#if !defined(KORVANT_NO_MEMORY_RESOURCE) // graph_type: storage from a memory resource
#include <memory_resource>               // std::pmr::memory_resource

#include <korvant/detail/fixed_array.hpp>
#endif

namespace korvant {

// KeyOf gives the key of a stored vertex: called on a const Vertex, its result
// converts to Key.
template <typename KeyOf, typename Vertex, typename Key>
concept key_function = std::is_invocable_r_v<Key, const KeyOf&, const Vertex&>;

// Hash gives a key's hash: default-constructed, called on a const Key, its
// result converts to std::size_t.
template <typename Hash, typename Key>
concept key_hash =
    std::default_initializable<Hash> && std::is_invocable_r_v<std::size_t, const Hash&, const Key&>;

// How a graph finds the vertex with a key.
//
// linear_lookup, the default, keeps nothing beside the vertices: a lookup
// scans the slots from the first, calling KeyOf once per slot until one
// matches (one-byte vertices that are their own keys are looked for among
// the vertices' bytes at once). It costs no storage and needs no hash, and
// wins on small graphs.
struct linear_lookup {};

// indexed_lookup keeps each vertex's key, computed by KeyOf once when the
// vertex is added, and a hash table of slot numbers, both taken at creation
// with the rest of the graph's storage. A lookup calls Hash once and compares
// the few keys on its probe with ==; KeyOf is called only by add_vertex. Its
// cost does not grow with the graph. Hash = void means std::hash<Key>.
template <typename Hash = void>
struct indexed_lookup {};

// dense_lookup<First> is for integer keys that number the vertices: the
// vertex in slot s has key First + s, so the graph keeps nothing beside the
// vertices and a lookup is a subtraction and a comparison, with no hash and
// no KeyOf call. Vertices are added in key order from First: add_vertex of a
// key that is neither present nor the next number is a vertex_error (a key
// present is one too). Keys are integers; a key that cannot be one of the
// graph's numbers is absent.
template <long long First = 0>
struct dense_lookup {};

namespace detail {

template <typename Lookup, typename Key>
struct lookup_traits {
  static constexpr bool valid = false;
};
template <typename Key>
struct lookup_traits<linear_lookup, Key> {
  using hash = void;
  template <typename Vertex, auto KeyOf, std::size_t /*Extent*/>
  using index = linear_index<Vertex, Key, KeyOf>;
  static constexpr bool valid = true;
  static constexpr bool indexed = false;
  static constexpr bool dense = false;
};
template <long long First, typename Key>
struct lookup_traits<dense_lookup<First>, Key> {
  using hash = void;
  template <typename Vertex, auto KeyOf, std::size_t /*Extent*/>
  using index = numbered_index<Key, First>;
  // An integer type that is not a character type or bool.
  static constexpr bool valid = std::is_integral_v<Key> && !std::is_same_v<Key, bool> &&
                                !std::is_same_v<Key, char> && !std::is_same_v<Key, wchar_t> &&
                                !std::is_same_v<Key, char8_t> && !std::is_same_v<Key, char16_t> &&
                                !std::is_same_v<Key, char32_t>;
  static constexpr bool indexed = false;
  static constexpr bool dense = true;
  static_assert(valid, "dense_lookup numbers vertices by their keys: the key type must be an integer type "
                       "(not bool or a character type)");
};
template <typename Hash, typename Key>
struct lookup_traits<indexed_lookup<Hash>, Key> {
  using hash = std::conditional_t<std::is_void_v<Hash>, std::hash<Key>, Hash>;
  template <typename Vertex, auto KeyOf, std::size_t Extent>
  using index = key_index<Key, hash, Extent>;
  static constexpr bool valid = key_hash<hash, Key>;
  static constexpr bool indexed = true;
  static constexpr bool dense = false;
  // The concept alone would only say that valid is false.
  static_assert(valid, "indexed_lookup needs a hash of the key: specialise std::hash for the key type, or "
                       "name a hash as indexed_lookup<Hash>, default-constructible and callable on a const "
                       "Key& to give a std::size_t");
};

} // namespace detail

namespace detail {
// For the tests: the epochs of a graph's marks and of its hash index, which
// no operation shows.
struct graph_probe {
  template <typename G>
  static constexpr std::uint32_t& mark_epoch(G& g) noexcept {
    auto view = g.view();
    return view.mark_epoch();
  }
  template <typename G>
  static constexpr index_epoch& key_index_epoch(G& g) noexcept {
    auto view = g.view();
    return counted(view.index_.epoch_);
  }
};
} // namespace detail

// How a graph keeps its edges, chosen at instantiation.
//
// matrix_storage, the default: a cell for every pair of vertices, so room for
// n vertices takes n² cells whatever the edges. Finding or defining an edge
// costs one cell; listing a vertex's successors reads its whole row.
struct matrix_storage {};

// sparse_storage: one list of edges per vertex, with room for MaxEdges edges
// in all (dynamic_extent: a count given at creation), so storage grows with
// vertices plus edges. Finding or defining an edge walks its source's list,
// O(the source's degree); listing successors costs their number. Defining a
// new edge when every edge's room is in use is an overflow.
template <std::size_t MaxEdges = dynamic_extent>
struct sparse_storage {};

namespace detail {
template <typename Storage>
struct storage_traits {
  static constexpr bool valid = false;
};
template <>
struct storage_traits<matrix_storage> {
  static constexpr bool valid = true;
  static constexpr bool sparse = false;
  template <typename Weight, std::size_t Extent>
  using edges = adjacency_matrix<Weight, Extent>;
  // The storage of a view of such a graph.
  using view = matrix_storage;
};
template <std::size_t MaxEdges>
struct storage_traits<sparse_storage<MaxEdges>> {
  static constexpr bool valid = true;
  static constexpr bool sparse = true;
  // A view's lists are seen through pointers, whatever their room.
  template <typename Weight, std::size_t Extent>
  using edges = edge_lists<Weight, Extent, Extent == view_extent ? view_extent : MaxEdges>;
  using view = sparse_storage<>;
};

// What a graph keeps beside its arrays and its operations change: how many
// vertices it holds, and the epoch of its marks. All zeroes in a new graph.
// (A capacity is at most 0x7FFFFFFF, so the count fits in 32 bits, and the
// two take one word of a 64-bit target's.) The count has a type of its own,
// not std::uint32_t: a view reads it through the graph's address, and as a
// std::uint32_t it could be any element of a search's std::uint32_t arrays,
// so a loop would read it again after every store into them.
enum class vertex_total : std::uint32_t {};
struct vertex_counts {
  vertex_total vertices{};
  std::uint32_t mark_epoch = 0;

  [[nodiscard]] constexpr std::size_t held() const noexcept { return static_cast<std::size_t>(vertices); }
  constexpr void hold(std::size_t count) noexcept { vertices = static_cast<vertex_total>(count); }
};

// Whether a weight type has values below zero. A graph of such weights
// counts the edges that hold one, so that a search by weight can refuse the
// graph before it starts, whatever it would reach, at no cost per edge.
template <typename Weight>
constexpr bool signed_weight() {
  if constexpr (is_ranged<Weight>::value) {
    return Weight::first < 0;
  } else if constexpr (std::is_arithmetic_v<Weight>) {
    return std::is_signed_v<Weight>;
  } else {
    return std::constructible_from<Weight, int> && requires(const Weight& a, const Weight& b) {
      { a < b } -> std::convertible_to<bool>;
    };
  }
}
template <typename Weight>
[[nodiscard]] constexpr bool below_zero(const Weight& weight) {
  if constexpr (signed_weight<Weight>()) {
    return weight < Weight(0);
  } else {
    return false;
  }
}
// A floating-point weight that is no number: refused where a weight enters
// a graph, since every sum and comparison with it would be false.
template <typename Weight>
[[nodiscard]] constexpr bool not_a_number(const Weight& weight) noexcept {
  if constexpr (std::is_floating_point_v<Weight>) {
    return __builtin_isnan(weight);
  } else {
    return false;
  }
}

// The counts of a graph whose weights can be below zero: also how many of
// its edges hold such a weight.
struct signed_vertex_counts : vertex_counts {
  std::size_t negative_weights = 0;
};
template <typename Weight>
using counts_for_weight = std::conditional_t<signed_weight<Weight>(), signed_vertex_counts, vertex_counts>;

// The counts a moved graph takes; the one moved from keeps its marks' epoch
// and holds nothing.
template <typename Counts>
constexpr Counts take_counts(Counts& counts) noexcept {
  const Counts taken = counts;
  counts = Counts{};
  counts.mark_epoch = taken.mark_epoch;
  return taken;
}

// Whether a graph can remove a vertex: what the removal moves moves
// without a throw (a vertex, a weight, and with an index a key, which is
// hashed and compared again), so that the graph never stops half moved.
template <typename Vertex, typename Key, typename Weight, typename Lookup>
constexpr bool removes_vertices() {
  constexpr bool moves =
      std::is_nothrow_move_assignable_v<slot<Vertex>> && std::is_nothrow_move_assignable_v<edge_cell<Weight>>;
  if constexpr (lookup_traits<Lookup, Key>::indexed) {
    using hash = typename lookup_traits<Lookup, Key>::hash;
    return moves && std::is_nothrow_move_assignable_v<slot<Key>> &&
           std::is_nothrow_invocable_v<const hash&, const Key&>&& noexcept(std::declval<const Key&>() ==
                                                                           std::declval<const Key&>());
  } else {
    return moves;
  }
}

// The arrays of a graph of one extent (view_extent: its view's) and storage.
template <typename Vertex, typename Key, auto KeyOf, typename Weight, typename Lookup, std::size_t Extent,
          typename Storage>
struct graph_layout {
  // A slot's vertex is written when the slot is filled, before it is read.
  using vertex_array = written_array_for<slot<Vertex>, Extent>;
  // Whether a vertex's row and its column may hold edges: a slot filled
  // again resets only what its previous vertex used.
  using state_array = array_for<std::uint8_t, Extent>;
  // A vertex's mark: the epoch it was marked in, plus one (a new graph is
  // all zeroes, and unmarked).
  using mark_array = array_for<std::uint32_t, Extent>;
  using edge_store = typename storage_traits<Storage>::template edges<Weight, Extent>;
  using counts_type = counts_for_weight<Weight>;
  // How a key's slot is found (lookups.hpp, key_index.hpp).
  using index_type = typename lookup_traits<Lookup, Key>::template index<Vertex, KeyOf, Extent>;
  static_assert(key_lookup<index_type, Key, vertex_array>);

  static constexpr std::size_t vertex_bytes(std::size_t max_vertices) {
    return total_bytes(vertex_array::bytes_for(max_vertices), state_array::bytes_for(max_vertices),
                       mark_array::bytes_for(max_vertices), index_type::bytes_for(max_vertices));
  }
};
} // namespace detail

// matrix_storage, or sparse_storage<MaxEdges>.
template <typename Storage>
concept graph_storage = detail::storage_traits<Storage>::valid;

// What try_add_vertex did: added the vertex, or why not (the cause that
// add_vertex raises for). True only when added, so it reads as a bool too.
// (key_out_of_order: with dense_lookup, a key that is not the next number.)
enum class add_vertex_status : unsigned char { added, key_present, graph_full, key_out_of_order };
struct add_vertex_result {
  add_vertex_status status;
  constexpr explicit operator bool() const noexcept { return status == add_vertex_status::added; }
  friend constexpr bool operator==(add_vertex_result, add_vertex_result) noexcept = default;
};

// What try_add_edge did: defined the edge (or gave it the weight its rule
// keeps), or why not: a key absent (add_edge's vertex_error), no room for a
// new edge in edge lists (overflow), an edge defined already, which the
// rule refuse refuses (edge_error), or a floating-point weight that is no
// number (edge_error). True only when defined.
enum class add_edge_status : unsigned char { added, key_absent, no_room, edge_present, not_a_number };
struct add_edge_result {
  add_edge_status status;
  constexpr explicit operator bool() const noexcept { return status == add_edge_status::added; }
  friend constexpr bool operator==(add_edge_result, add_edge_result) noexcept = default;
};

// linear_lookup, indexed_lookup<Hash> with a Hash that hashes Key, or
// dense_lookup<First> over an integer Key.
template <typename Lookup, typename Key>
concept lookup_for = detail::lookup_traits<Lookup, Key>::valid;

// One instance of the generic graph. A vertex is found by the key that KeyOf
// computes from it; keys are compared with ==. Site names the instance in its
// errors' full names and messages.
//
//   constexpr int id_of(const station& s) { return s.id; }
//   using lines = korvant::graph<station, int, double, id_of, korvant::instance{"APP.LINES"}>;
//   lines::graph_type network{100};           // capacity at creation
//   lines::inline_graph_type<100> fixed;      // capacity fixed, storage inside
//   lines::sparse_graph_type roads{100'000, 400'000, resource}; // edge lists
//
// Lookup chooses how a key is found (linear_lookup by default; see above).
// graph_type takes its storage from a memory resource; with
// KORVANT_NO_MEMORY_RESOURCE defined (see queue.hpp) it is declared only.
template <std::copyable Vertex, std::equality_comparable Key, std::copyable Weight,
          key_function<Vertex, Key> auto KeyOf, instance Site = instance::anonymous("GRAPH"),
          lookup_for<Key> Lookup = linear_lookup>
requires std::copyable<Key>
struct graph {
  using vertex_type = Vertex;
  using key_type = Key;
  using weight_type = Weight;
  using lookup_type = Lookup;
  // What finding a key's place costs with this lookup.
  static constexpr lookup_cost key_cost =
      detail::lookup_traits<Lookup, Key>::template index<Vertex, KeyOf, dynamic_extent>::cost;

  // An edge, named by the keys of its ends.
  struct edge_type {
    Key from;
    Key to;
  };

  // An edge with its weight, as load_edges takes them.
  struct arc_type {
    Key from;
    Key to;
    Weight weight;
  };

  // An edge with its weight as a search hands it on: the keys and the
  // weight by reference to what the graph and the search hold, good for the
  // call it is given to, so that keys whose copy allocates are not copied.
  // It converts to an arc_type, a copy, for a caller that takes one.
  struct arc_ref {
    const Key& from;
    const Key& to;
    const Weight& weight;
    constexpr operator arc_type() const { return {from, to, weight}; } // NOLINT(google-explicit-constructor)
  };

  // The queue into which get_adjacent_vertices lists successors; its errors
  // name this line as the place of its instantiation. (The site is a named
  // constant because g++ 12 crashes on the call inside the template argument.)
  static constexpr instance key_queue_site = Site.nested("KEY_QUEUE");
  using key_queue = korvant::queue<Key, key_queue_site>;

  // Each error's message names the key (or the edge, by its keys) and the
  // cause, where keys are numbers, enumerations or text.

  // A key that should be present is absent ("absent key 42"), or a new
  // vertex's key is present ("key 42 present already") or, with
  // dense_lookup, not the next number ("key 45 out of order: the next key
  // is 43").
  using vertex_error = instance_error<Site, "VERTEX_ERROR", detail::graph_unit>;
  // weight_of an edge that is not defined ("no edge 1 -> 2").
  using edge_error = instance_error<Site, "EDGE_ERROR", detail::graph_unit>;
  // add_vertex of a new key when every slot is in use ("no room for key 42:
  // 25 vertices held"); with sparse storage, also add_edge of a new edge
  // when every edge's room is in use ("no room for edge 1 -> 2: 16 edges
  // held").
  using overflow = instance_error<Site, "OVERFLOW", detail::graph_unit>;

  // The graph with a capacity given at creation: the polymorphic class, with
  // the graph's operations as its virtual operations (defined below).
  class graph_type;

  template <std::size_t Extent, typename Storage>
  class basic_graph_type;

  // A graph seen through pointers and its capacity: the one type, for each
  // kind of storage, of every form of the instance, whatever its capacity
  // or where its storage lies, with every operation of the graph. Each form
  // owns its arrays and counts only, and runs its operations on its view,
  // whose code serves them all: a function over a view is compiled once for
  // every capacity, and a function that takes a view_type takes every
  // matrix graph of the instance (a sparse_view_type, every sparse one).
  //
  //   void add_ring(lines::view_type g, int count);
  //   add_ring(network, 5);  // a graph_type
  //   add_ring(fixed, 5);    // an inline_graph_type<100>
  //
  // A view is made for a call and not kept: it holds the graph's arrays and
  // the address of its counts, so what an operation on it changes is the
  // graph's at once, and a graph never holds a view of itself (a constinit
  // graph stays all zeroes). A const graph gives a const view, by view().
  // Storage is matrix_storage or sparse_storage<>.
  // The questions a view answers, and the storage and the steps that its
  // changes share; basic_view_type, below, adds the changes. Its walks
  // walk this class.
  template <typename Storage>
  class basic_view_reads {
    static_assert(std::same_as<Storage, typename detail::storage_traits<Storage>::view>,
                  "a view's storage is matrix_storage or sparse_storage<>");

  protected:
    static constexpr bool sparse = detail::storage_traits<Storage>::sparse;
    using layout = detail::graph_layout<Vertex, Key, KeyOf, Weight, Lookup, detail::view_extent, Storage>;

  public:
    // The instance this class belongs to, for functions over any graph.
    using unit_type = graph;
    using storage_type = Storage;
    static constexpr std::size_t extent = detail::view_extent;

    // The view of a graph of the instance with this kind of storage,
    // whatever its capacity: its arrays, and the address of its counts. A
    // graph that is not const converts to its view, so a function taking
    // a view accepts every form; a const graph gives a const one (view()).
    template <std::size_t Extent, typename OwnStorage>
    requires std::same_as<typename detail::storage_traits<OwnStorage>::view, Storage>
        KORVANT_DETAIL_INLINE_VIEW constexpr basic_view_reads( // NOLINT(google-explicit-constructor)
            basic_graph_type<Extent, OwnStorage>& owner) noexcept
        : basic_view_reads(std::as_const(owner)) {}
    template <std::size_t Extent, typename OwnStorage>
    requires std::same_as<typename detail::storage_traits<OwnStorage>::view, Storage>
        KORVANT_DETAIL_INLINE_VIEW constexpr explicit basic_view_reads(
            const basic_graph_type<Extent, OwnStorage>& owner) noexcept
        : max_vertices_{owner.max_vertices_.value}, counts_(detail::counts_address(owner.counts_)),
          vertices_(owner.vertices_), states_(owner.states_), marks_(owner.marks_), edges_(owner.edges_),
          index_(owner.index_) {}

    // Delivers a copy of the vertex with key into vertex, which is written
    // only on success. Raises vertex_error when no vertex has key.
    constexpr void retrieve(const Key& key, Vertex& vertex) const {
      if (!try_retrieve(key, vertex)) {
        detail::raise_with<vertex_error>(KORVANT_DETAIL_HERE, absent_key, key);
      }
    }

    // The weight of the edge. Raises vertex_error when either key is absent,
    // else edge_error when no such edge is defined. Cost: two key lookups,
    // and with sparse storage a walk over the source's edges.
    [[nodiscard]] constexpr Weight weight_of(const edge_type& edge) const {
      const found from = find(edge.from);
      const found to = find(edge.to);
      if (!from.present || !to.present) {
        detail::raise_with<vertex_error>(KORVANT_DETAIL_HERE, absent_key, from.present ? edge.to : edge.from);
      }
      const Weight* const weight = edges_.find(from.slot, to.slot);
      if (weight == nullptr) {
        detail::raise_with<edge_error>(KORVANT_DETAIL_HERE, detail::reason_kind::no_edge, edge.from, edge.to);
      }
      return *weight;
    }

    // Empties adj_keys, then enqueues the keys of the vertices that key has an
    // edge to, in slot order (the order in which they were added). Raises
    // vertex_error when key is absent, leaving adj_keys untouched; passes on
    // key_queue::overflow when adj_keys fills, holding the first keys listed.
    // Cost: one lookup, one pass over a matrix row or over the vertex's edge
    // list, and with linear_lookup one KeyOf call per successor.
    template <queue_of<key_queue> KeyQueue>
    constexpr void get_adjacent_vertices(const Key& key, KeyQueue& adj_keys) const {
      const found from = find(key);
      if (!from.present) {
        detail::raise_with<vertex_error>(KORVANT_DETAIL_HERE, absent_key, key);
      }
      adj_keys.clear();
      for (std::size_t e = first_edge(from.slot); e != edges_end(); e = next_edge(from.slot, e)) {
        adj_keys.enqueue(key_at(edges_.target(e)));
      }
    }

    // The mark of the vertex with key. Raises vertex_error when key is absent.
    [[nodiscard]] constexpr bool marked(const Key& key) const {
      const found at = find(key);
      if (!at.present) {
        detail::raise_with<vertex_error>(KORVANT_DETAIL_HERE, absent_key, key);
      }
      return is_marked(at.slot);
    }

    // For callers that ask instead of catching. Each costs what the operation
    // it stands for costs, and never raises a graph error.

    // Whether a vertex has key. One key lookup.
    [[nodiscard]] constexpr bool contains(const Key& key) const { return find(key).present; }

    // Whether both keys are present and the edge between them is defined.
    [[nodiscard]] constexpr bool edge_defined(const edge_type& edge) const {
      const found from = find(edge.from);
      const found to = find(edge.to);
      return from.present && to.present && edges_.find(from.slot, to.slot) != nullptr;
    }

    // retrieve, false and vertex untouched where it raises.
    [[nodiscard]] constexpr bool try_retrieve(const Key& key, Vertex& vertex) const {
      const found at = find(key);
      if (!at.present) {
        return false;
      }
      vertex = vertices_[at.slot].load();
      return true;
    }

    // weight_of, empty where it raises: an absent key or an undefined edge.
    [[nodiscard]] constexpr std::optional<Weight> try_weight_of(const edge_type& edge) const {
      const found from = find(edge.from);
      const found to = find(edge.to);
      const Weight* const weight = from.present && to.present ? edges_.find(from.slot, to.slot) : nullptr;
      if (weight == nullptr) {
        return std::nullopt;
      }
      return *weight;
    }

    // get_adjacent_vertices, false where it raises: adj_keys untouched when
    // key is absent, holding the first keys that fit when it is too small.
    template <queue_of<key_queue> KeyQueue>
    [[nodiscard]] constexpr bool try_get_adjacent_vertices(const Key& key, KeyQueue& adj_keys) const {
      const found from = find(key);
      if (!from.present) {
        return false;
      }
      adj_keys.clear();
      for (std::size_t e = first_edge(from.slot); e != edges_end(); e = next_edge(from.slot, e)) {
        if (!adj_keys.try_enqueue(key_at(edges_.target(e)))) {
          return false;
        }
      }
      return true;
    }

    // marked, empty where it raises.
    [[nodiscard]] constexpr std::optional<bool> try_marked(const Key& key) const {
      const found at = find(key);
      if (!at.present) {
        return std::nullopt;
      }
      return is_marked(at.slot);
    }

    [[nodiscard]] constexpr std::int32_t max_vertices() const noexcept {
      return static_cast<std::int32_t>(max_vertices_.value);
    }
    // Room for edges in all (sparse storage).
    [[nodiscard]] constexpr std::int32_t max_edges() const noexcept requires sparse {
      return static_cast<std::int32_t>(edges_.max_edges());
    }

    // How many vertices are held, and whether none is. Constant time.
    [[nodiscard]] constexpr std::int32_t size() const noexcept { return static_cast<std::int32_t>(held()); }
    [[nodiscard]] constexpr std::int32_t num_vertices() const noexcept { return size(); }
    [[nodiscard]] constexpr bool empty() const noexcept { return held() == 0; }
    // How many edges are defined. With edge lists constant time; with a
    // matrix a pass over its rows, as listing every vertex's successors is.
    [[nodiscard]] constexpr std::int32_t num_edges() const noexcept {
      return static_cast<std::int32_t>(edges_.size(held()));
    }

    // Walks, as forward ranges for range-for and the <ranges> algorithms.
    // Each holds the graph's address and reads it as it goes: it allocates
    // nothing, and any change to the graph ends it (its iterators are not to
    // be used after).

    // The vertices in slot order (the order of add_vertex), each as a
    // vertex_entry: its key (no lookup: read from the index, or computed by
    // KeyOf from the vertex at hand) and the stored vertex. Constant time to
    // make; a step costs what key_at does.
    [[nodiscard]] constexpr detail::vertex_walk<basic_view_reads> vertices() const noexcept {
      return detail::vertex_walk<basic_view_reads>{*this};
    }
    // The edges out of the vertex with key, in slot order of their targets,
    // each as an out_edge_entry: the target's key and the edge's weight. Raises
    // vertex_error when key is absent. Costs one lookup to make, and as it
    // goes a matrix row, or the vertex's list.
    [[nodiscard]] constexpr detail::edge_walk<basic_view_reads> out_edges(const Key& key) const {
      const found from = find(key);
      if (!from.present) {
        detail::raise_with<vertex_error>(KORVANT_DETAIL_HERE, absent_key, key);
      }
      return detail::edge_walk<basic_view_reads>{*this, from.slot};
    }
    // Every edge, each as an edge_entry: the keys of its source and target
    // and its weight; by source in slot order, then as out_edges gives them.
    // Constant time to make; over its steps, every matrix row or every list,
    // with no lookup.
    [[nodiscard]] constexpr detail::all_edges_walk<basic_view_reads> edges() const noexcept {
      return detail::all_edges_walk<basic_view_reads>{*this};
    }

    // --- The vertices by number ------------------------------------------
    //
    // What a search of the caller's own needs, at the cost of the library's
    // searches: each vertex has a number, 0 to vertex_count() - 1 in the
    // order of add_vertex (remove_vertex moves the later ones down one), and
    // every question below takes and gives numbers, with no key lookup but
    // number_of's. A number at or past vertex_count() is the caller's
    // fault, unchecked, as an index past a span's end.
    //
    //   const std::size_t start = *g.number_of(from);
    //   for (const auto& [to, weight] : g.arcs_from(start)) { ... }

    [[nodiscard]] constexpr std::size_t vertex_count() const noexcept { return held(); }
    // The number of the vertex with key, or nothing: one key lookup.
    [[nodiscard]] constexpr std::optional<std::size_t> number_of(const Key& key) const {
      const found at = find(key);
      return at.present ? std::optional<std::size_t>{at.slot} : std::nullopt;
    }
    // The key of vertex number n: a reference where the graph keeps the key
    // (indexed_lookup) or KeyOf gives one, else the key numbered or computed.
    [[nodiscard]] constexpr decltype(auto) key_at(std::size_t n) const { return index_.key_at(n, vertices_); }
    [[nodiscard]] constexpr const Vertex& vertex_at(std::size_t n) const noexcept {
      return vertices_[n].load();
    }

    // The edges out of vertex number n, in number order of their targets,
    // each as a numbered_arc: the target's number and the edge's weight. A
    // forward range over a matrix row or the vertex's list, ended by any
    // change to the graph as the walks are.
    [[nodiscard]] constexpr detail::edge_walk<basic_view_reads, true>
    arcs_from(std::size_t n) const noexcept {
      return detail::edge_walk<basic_view_reads, true>{*this, n};
    }
    // The same walk as a cursor the caller keeps, as a depth-first search
    // keeps one per open vertex: first_edge(n), then next_edge(n, cursor)
    // until edges_end(); the edge at a cursor has edge_target and
    // edge_weight. A cursor, the end included, lies below 0x80000000, so a
    // search may keep one in a 32-bit word beside markers of its own.
    [[nodiscard]] constexpr std::size_t first_edge(std::size_t n) const noexcept {
      return edges_.first(n, held());
    }
    [[nodiscard]] constexpr std::size_t next_edge(std::size_t n, std::size_t cursor) const noexcept {
      return edges_.next(n, cursor, held());
    }
    [[nodiscard]] constexpr std::size_t edges_end() const noexcept { return edges_.end(held()); }
    [[nodiscard]] constexpr std::size_t edge_target(std::size_t cursor) const noexcept {
      return edges_.target(cursor);
    }
    [[nodiscard]] constexpr const Weight& edge_weight(std::size_t n, std::size_t cursor) const noexcept {
      return edges_.weight(n, cursor);
    }
    // The weight of the edge from number `from` to number `to`, or null:
    // a matrix cell, or a walk of from's list.
    [[nodiscard]] constexpr const Weight* find_edge(std::size_t from, std::size_t to) const noexcept {
      return edges_.find(from, to);
    }

    // Marks by number, in the epoch clear_all_marks starts.
    [[nodiscard]] constexpr bool marked_at(std::size_t n) const noexcept { return is_marked(n); }
    constexpr void mark_at(std::size_t n) noexcept { set_mark(n, true); }

    // How many edges hold a weight below zero (never any, with a weight type
    // that has none): kept by every change, so asked in constant time.
    [[nodiscard]] constexpr std::size_t negative_weights() const noexcept {
      if constexpr (counts_negatives) {
        return counts_->negative_weights;
      } else {
        return 0;
      }
    }

  protected:
    friend struct detail::graph_probe;
    template <std::size_t, typename>
    friend class basic_graph_type;

    static constexpr bool dense = detail::lookup_traits<Lookup, Key>::dense;
    static constexpr bool counts_negatives = detail::signed_weight<Weight>();
    static constexpr std::uint32_t last_mark_epoch = 0xFFFFFFFEU;
    static constexpr std::uint8_t out_edges_bit = 2;
    static constexpr std::uint8_t in_edges_bit = 4;
    using edge_store = typename layout::edge_store;

    // Where a key is: present in slot, or not; with an index, also where in
    // the table a new key goes.
    using found = detail::lookup_place;
    [[nodiscard]] constexpr found find(const Key& key) const { return index_.find(key, vertices_, held()); }

    // The slot of an arc's end, which must be present: vertex_error naming
    // the key otherwise, from out of line, so that a load's loop keeps the
    // lookup alone.
    [[nodiscard]] constexpr std::size_t slot_of_arc_end(const Key& key) const {
      const found at = find(key);
      if (!at.present) [[unlikely]] {
        raise_absent_end(key);
      }
      return at.slot;
    }
    [[noreturn]] static constexpr void raise_absent_end(const Key& key) {
      detail::raise_with<vertex_error>(KORVANT_DETAIL_HERE, detail::reason_kind::arc_with_absent_key, key);
    }

    // The reasons the graph's errors give name keys where keys can be named
    // (numbers, enumerations, text), and are written only when a message is
    // made: a firmware whose handler reads no message carries no code or
    // text to write one (detail::reason_args).
    static constexpr detail::reason_kind absent_key = detail::reason_kind::absent_key;

    // vertex_error for a new vertex's key: "key 42 present already", or
    // "key 45 out of order: the next key is 43".
    [[noreturn]] constexpr void raise_refused(const Key& key, bool present, source_place where) const {
      if constexpr (dense) {
        if (!present) {
          detail::raise_with<vertex_error>(where, detail::reason_kind::key_out_of_order, key, key_at(held()));
        }
      }
      detail::raise_with<vertex_error>(where, detail::reason_kind::key_present, key);
    }
    // "arc 3 -> 5: an edge already, or given twice", the arc between two slots in use.
    [[noreturn]] constexpr void raise_given_twice(std::size_t from, std::size_t to,
                                                  source_place where) const {
      detail::raise_with<edge_error>(where, detail::reason_kind::arc_given_twice, key_at(from), key_at(to));
    }

    // "weight of edge 3 -> 5 not a number", the arc between two slots in use.
    [[noreturn]] constexpr void raise_not_a_number(std::size_t from, std::size_t to,
                                                   source_place where) const {
      detail::raise_with<edge_error>(where, detail::reason_kind::weight_not_a_number, key_at(from),
                                     key_at(to));
    }

    // Whether a new vertex's key may take the next slot: with dense_lookup,
    // only the next number.
    [[nodiscard]] constexpr bool next_in_order(const Key& key) const noexcept {
      return index_.admits(key, held());
    }

    // Fills the next free slot with vertex, whose key is key and which find
    // gave at for, unmarked and with no edge.
    constexpr void store_vertex(const Vertex& vertex, const Key& key, const found& at) {
      const std::size_t slot = held();
      // The slot lies outside the graph until the count grows, and the
      // index names it only after the key's copy is made, so a throwing copy
      // leaves the graph as it was.
      vertices_[slot].store(vertex);
      index_.insert(at, slot, key);
      counts_->hold(slot + 1);
      // A slot filled again after clear must not inherit the edges of its
      // previous vertex; the flags say where that vertex had edges.
      const std::uint8_t previous = states_[slot];
      edges_.reuse(slot, held(), (previous & out_edges_bit) != 0, (previous & in_edges_bit) != 0);
      states_[slot] = 0;
      marks_[slot] = 0;
    }

    // The epoch of the marks, the graph's own: a view's clear starts the
    // graph's new epoch.
    [[nodiscard]] constexpr std::uint32_t& mark_epoch() noexcept { return counts_->mark_epoch; }
    [[nodiscard]] constexpr std::uint32_t mark_epoch() const noexcept { return counts_->mark_epoch; }

    // The mark of the vertex in slot, in this epoch.
    [[nodiscard]] constexpr bool is_marked(std::size_t slot) const noexcept {
      return marks_[slot] == mark_epoch() + 1;
    }
    constexpr void set_mark(std::size_t slot, bool marked) noexcept {
      marks_[slot] = marked ? mark_epoch() + 1 : 0;
    }

    // What rule makes of an arc between two slots in use: define it (new,
    // or an edge given the weight the rule keeps), leave the edge as it is,
    // or refuse it. keep_last needs no look at the edge: defining replaces.
    enum class arc_fate : unsigned char { define, leave, refuse };
    [[nodiscard]] constexpr arc_fate fate_of(std::size_t from, std::size_t to, const Weight& weight,
                                             repeated_arc rule) const {
      if (rule == repeated_arc::keep_last) {
        return arc_fate::define;
      }
      const Weight* const had = edges_.find(from, to);
      if (had == nullptr) {
        return arc_fate::define;
      }
      if (rule == repeated_arc::refuse) {
        return arc_fate::refuse;
      }
      if constexpr (requires { weight < *had; }) {
        return weight < *had ? arc_fate::define : arc_fate::leave;
      } else {
        return arc_fate::define; // no lighter among weights without <: the last
      }
    }

    // Defines the edge between two slots in use, or gives it weight, keeping
    // the count of negative weights; false and nothing changed when there is
    // no room for it.
    constexpr bool define_edge(std::size_t from, std::size_t to, const Weight& weight) {
      bool replaced_negative = false;
      const auto replaced = [&replaced_negative](const Weight& old) {
        replaced_negative = detail::below_zero(old);
      };
      if (!edges_.define(from, to, weight, replaced)) {
        return false;
      }
      states_[from] |= out_edges_bit;
      states_[to] |= in_edges_bit;
      if constexpr (counts_negatives) {
        counts_->negative_weights += std::size_t{detail::below_zero(weight)};
        counts_->negative_weights -= std::size_t{replaced_negative};
      }
      return true;
    }
    // Removes the edge between two slots in use, if there is one, keeping
    // the count of negative weights.
    constexpr bool drop_edge(std::size_t from, std::size_t to) noexcept {
      if constexpr (counts_negatives) {
        return edges_.remove(from, to, [this](const Weight& old) {
          counts_->negative_weights -= std::size_t{detail::below_zero(old)};
        });
      } else {
        return edges_.remove(from, to);
      }
    }
    // How many edges out of slot hold a negative weight: a walk of its row
    // or list.
    [[nodiscard]] constexpr std::size_t negative_weights_out_of(std::size_t slot) const noexcept {
      std::size_t count = 0;
      for (std::size_t e = edges_.first(slot, held()); e != edges_.end(held());
           e = edges_.next(slot, e, held())) {
        count += std::size_t{detail::below_zero(edges_.weight(slot, e))};
      }
      return count;
    }
    // How many edges into or out of slot hold a negative weight (an edge
    // from the slot to itself once): what its removal takes from the count.
    [[nodiscard]] constexpr std::size_t negative_weights_at(std::size_t slot) const noexcept {
      std::size_t count = negative_weights_out_of(slot);
      for (std::size_t from = 0; from < held(); ++from) {
        const Weight* const weight = from == slot ? nullptr : edges_.find(from, slot);
        count += std::size_t{weight != nullptr && detail::below_zero(*weight)};
      }
      return count;
    }
    // The count of negative weights made again from every edge, after a load
    // of edge lists that merged its arcs in: O(vertices + edges).
    constexpr void count_negative_weights() noexcept {
      std::size_t count = 0;
      for (std::size_t from = 0; from < held(); ++from) {
        count += negative_weights_out_of(from);
      }
      counts_->negative_weights = count;
    }

    // A key as KeyOf computes it: a reference where KeyOf gives one.
    using computed_key = typename detail::key_of_vertex<Vertex, Key, KeyOf>::type;
    static constexpr computed_key key_of(const Vertex& vertex) {
      return detail::key_of_vertex<Vertex, Key, KeyOf>::of(vertex);
    }

    // The number of vertices held, with what the graph keeps true said to the
    // optimiser: it never passes the capacity. With a small capacity fixed at
    // compile time, the compiler otherwise sees loops that could run past the
    // arrays, and warns of it.
    [[nodiscard, gnu::always_inline]] constexpr std::size_t held() const noexcept {
      const std::size_t count = counts_->held();
      if (count > max_vertices_.value) {
        __builtin_unreachable();
      }
      return count;
    }

    // Slots are counted from 0 here: slots 0 .. held() - 1 hold the
    // vertices in the order they were added.
    detail::capacity<detail::view_extent> max_vertices_;
    typename layout::counts_type* counts_;
    typename layout::vertex_array vertices_;
    typename layout::state_array states_;
    typename layout::mark_array marks_;
    edge_store edges_;
    [[no_unique_address]] typename layout::index_type index_;
  };

  // The view itself: every operation of the graph, its questions from
  // basic_view_reads and its changes here.
  template <typename Storage>
  class basic_view_type : public basic_view_reads<Storage> {
    using reads = basic_view_reads<Storage>;
    friend struct detail::graph_probe;
    // What the changes use of the questions and the shared steps.
    using reads::absent_key;
    using reads::count_negative_weights;
    using reads::counts_;
    using reads::counts_negatives;
    using reads::define_edge;
    using reads::dense;
    using reads::drop_edge;
    using reads::edges_;
    using reads::fate_of;
    using reads::find;
    using reads::held;
    using reads::in_edges_bit;
    using reads::index_;
    using reads::key_of;
    using reads::last_mark_epoch;
    using reads::mark_epoch;
    using reads::marks_;
    using reads::max_vertices_;
    using reads::negative_weights_at;
    using reads::next_in_order;
    using reads::out_edges_bit;
    using reads::raise_given_twice;
    using reads::raise_not_a_number;
    using reads::raise_refused;
    using reads::set_mark;
    using reads::slot_of_arc_end;
    using reads::sparse;
    using reads::states_;
    using reads::store_vertex;
    using reads::vertices_;
    using typename reads::arc_fate;
    using typename reads::computed_key;
    using typename reads::edge_store;
    using typename reads::found;

  public:
    // The view of a graph, as basic_view_reads makes it. Declared here, not
    // inherited: an inherited constructor drops the base's inlining, and
    // every operation of an owning graph makes a view.
    template <std::size_t Extent, typename OwnStorage>
    requires std::same_as<typename detail::storage_traits<OwnStorage>::view, Storage>
        KORVANT_DETAIL_INLINE_VIEW constexpr basic_view_type( // NOLINT(google-explicit-constructor)
            basic_graph_type<Extent, OwnStorage>& owner) noexcept
        : reads(owner) {}
    template <std::size_t Extent, typename OwnStorage>
    requires std::same_as<typename detail::storage_traits<OwnStorage>::view, Storage>
        KORVANT_DETAIL_INLINE_VIEW constexpr explicit basic_view_type(
            const basic_graph_type<Extent, OwnStorage>& owner) noexcept
        : reads(owner) {}
    // Questions the changes ask, named here as they stay: public.
    using reads::contains;
    using reads::edge_defined;
    using reads::key_at;
    using reads::num_edges;
    // A view of a view is the view itself.
    using view_type = basic_view_type;
    [[nodiscard]] constexpr basic_view_type view() noexcept { return *this; }
    [[nodiscard]] constexpr const basic_view_type view() const noexcept { return *this; }

    // Whether remove_vertex is offered (see detail::removes_vertices).
    static constexpr bool removes_vertices = detail::removes_vertices<Vertex, Key, Weight, Lookup>();

    // Empties the graph in constant time. Slots and edges keep their
    // contents until add_vertex fills the slot again and resets what its
    // previous vertex used (a row and a column, or its list of edges).
    constexpr void clear() noexcept {
      counts_->hold(0);
      if constexpr (counts_negatives) {
        counts_->negative_weights = 0;
      }
      edges_.clear();
      index_.clear();
    }

    // Stores a copy of vertex in the next free slot, unmarked and with no edge.
    // Raises vertex_error when its key is present (even on a full graph), else
    // overflow when every slot is in use. Cost: one KeyOf call, one key lookup,
    // and in a matrix, where the slot's vertex before the last clear had edges
    // out or in, num_vertices cell resets for each.
    constexpr void add_vertex(const Vertex& vertex) {
      const computed_key key = key_of(vertex);
      const found at = find(key);
      if (at.present || !next_in_order(key)) {
        raise_refused(key, at.present, KORVANT_DETAIL_HERE);
      }
      if (held() == max_vertices_.value) {
        detail::raise_with<overflow>(KORVANT_DETAIL_HERE, detail::reason_kind::no_room_for_key, key, held());
      }
      store_vertex(vertex, key, at);
    }

    // Defines the directed edge from edge.from to edge.to with weight. An
    // edge defined already is dealt with by rule: given the new weight
    // (keep_last, the default), given it only when lighter (keep_lighter),
    // or refused (refuse). Raises vertex_error when either key is absent,
    // else edge_error when the rule refuses the edge, else (sparse storage)
    // overflow when the edge is new and every edge's room is in use; nothing
    // is set then. Cost: two key lookups, and with sparse storage a walk over
    // the source's edges (with a rule other than keep_last, two).
    constexpr void add_edge(const edge_type& edge, const Weight& weight,
                            repeated_arc rule = repeated_arc::keep_last) {
      add_edge(edge.from, edge.to, weight, rule);
    }
    // The same, the edge named by its two keys: no edge_type is made, so keys
    // whose copy allocates (long strings) are not copied.
    constexpr void add_edge(const Key& from_key, const Key& to_key, const Weight& weight,
                            repeated_arc rule = repeated_arc::keep_last) {
      const found from = find(from_key);
      const found to = find(to_key);
      if (!from.present || !to.present) {
        detail::raise_with<vertex_error>(KORVANT_DETAIL_HERE, absent_key, from.present ? to_key : from_key);
      }
      if (detail::not_a_number(weight)) {
        raise_not_a_number(from.slot, to.slot, KORVANT_DETAIL_HERE);
      }
      const arc_fate fate = fate_of(from.slot, to.slot, weight, rule);
      if (fate == arc_fate::refuse) {
        raise_given_twice(from.slot, to.slot, KORVANT_DETAIL_HERE);
      }
      if (fate == arc_fate::define && !define_edge(from.slot, to.slot, weight)) {
        detail::raise_with<overflow>(KORVANT_DETAIL_HERE, detail::reason_kind::no_room_for_edge, from_key,
                                     to_key, edges_.size(held()));
      }
    }

    // A two-way link: the edges a -> b and b -> a, both with weight, in one
    // call, each edge defined already dealt with by rule as add_edge deals
    // with it. Checked at once before anything is set: vertex_error when
    // either key is absent, edge_error when the rule refuses either edge,
    // overflow (sparse storage) when the new edges have no room; nothing is
    // set then. A link from a vertex to itself is one edge. Cost: two
    // lookups, and with sparse storage a walk over each end's edges.
    constexpr void add_two_way(const edge_type& link, const Weight& weight,
                               repeated_arc rule = repeated_arc::keep_last) {
      const add_edge_result result = try_add_two_way(link, weight, rule);
      if (result.status == add_edge_status::key_absent) {
        detail::raise_with<vertex_error>(KORVANT_DETAIL_HERE, absent_key,
                                         contains(link.from) ? link.to : link.from);
      } else if (result.status == add_edge_status::edge_present) {
        // Refused: only an edge defined already is, a -> b first.
        const bool there = edge_defined(link);
        detail::raise_with<edge_error>(KORVANT_DETAIL_HERE, detail::reason_kind::arc_given_twice,
                                       there ? link.from : link.to, there ? link.to : link.from);
      } else if (result.status == add_edge_status::no_room) {
        detail::raise_with<overflow>(KORVANT_DETAIL_HERE, detail::reason_kind::no_room_for_edge, link.from,
                                     link.to, num_edges());
      } else if (result.status == add_edge_status::not_a_number) {
        detail::raise_with<edge_error>(KORVANT_DETAIL_HERE, detail::reason_kind::weight_not_a_number,
                                       link.from, link.to);
      }
    }
    // add_two_way, and nothing set where it raises: the status says why.
    [[nodiscard]] constexpr add_edge_result try_add_two_way(const edge_type& link, const Weight& weight,
                                                            repeated_arc rule = repeated_arc::keep_last) {
      const found a = find(link.from);
      const found b = find(link.to);
      if (!a.present || !b.present) {
        return {add_edge_status::key_absent};
      }
      if (detail::not_a_number(weight)) {
        return {add_edge_status::not_a_number};
      }
      const arc_fate there = fate_of(a.slot, b.slot, weight, rule);
      const arc_fate back = a.slot == b.slot ? arc_fate::leave : fate_of(b.slot, a.slot, weight, rule);
      if (there == arc_fate::refuse || back == arc_fate::refuse) {
        return {add_edge_status::edge_present};
      }
      const bool new_there = there == arc_fate::define && edges_.find(a.slot, b.slot) == nullptr;
      const bool new_back = back == arc_fate::define && edges_.find(b.slot, a.slot) == nullptr;
      if constexpr (sparse) {
        if (edges_.max_edges() - edges_.size(held()) < std::size_t{new_there} + std::size_t{new_back}) {
          return {add_edge_status::no_room};
        }
      }
      // The new edge first, so that a throwing copy of the weight for the
      // other leaves nothing behind: the new edge is removed again.
      const bool swap_order = !new_there && new_back;
      const std::size_t first_from = swap_order ? b.slot : a.slot;
      const std::size_t first_to = swap_order ? a.slot : b.slot;
      const bool first_new = swap_order ? new_back : new_there;
      const arc_fate first_fate = swap_order ? back : there;
      const arc_fate second_fate = swap_order ? there : back;
      if (first_fate == arc_fate::define) {
        (void)define_edge(first_from, first_to, weight);
      }
      if (second_fate == arc_fate::define) {
        const auto undo = [&] {
          if (first_new) {
            (void)drop_edge(first_from, first_to);
          }
        };
        detail::on_exit undo_on_throw{undo};
        (void)define_edge(first_to, first_from, weight);
        undo_on_throw.dismiss();
      }
      return {add_edge_status::added};
    }

    // Removes the edge from edge.from to edge.to. Raises vertex_error when
    // either key is absent, else edge_error when there is no such edge;
    // nothing changes then. Its room is reused by the next add_edge. The
    // marks and the vertices stay. Cost: two lookups, and with sparse
    // storage a walk over the source's edges; constant in a matrix.
    constexpr void remove_edge(const edge_type& edge) {
      if (!try_remove_edge(edge)) {
        if (!contains(edge.from) || !contains(edge.to)) {
          detail::raise_with<vertex_error>(KORVANT_DETAIL_HERE, absent_key,
                                           contains(edge.from) ? edge.to : edge.from);
        }
        detail::raise_with<edge_error>(KORVANT_DETAIL_HERE, detail::reason_kind::no_edge, edge.from, edge.to);
      }
    }
    // remove_edge, false and nothing changed where it raises.
    [[nodiscard]] constexpr bool try_remove_edge(const edge_type& edge) {
      const found from = find(edge.from);
      const found to = find(edge.to);
      return from.present && to.present && drop_edge(from.slot, to.slot);
    }

    // Removes the vertex with key, with every edge out of it and into it.
    // The vertices after it each move down one slot, keeping their order,
    // keys, marks and edges: the slot order stays the order of add_vertex
    // among the vertices held. Raises vertex_error when key is absent, or,
    // with dense_lookup, when it is not the last key (keys are the slots'
    // numbers: "key 3 not the last: only key 9 can be removed"); nothing
    // changes then. Results a workspace holds from an earlier search name
    // vertices by slot: search again. Cost: one lookup, and the vertices
    // after it moved; with edge lists a walk of every list (O(vertices +
    // edges), the removed edges' room reused by add_edge); in a matrix
    // num_vertices² cells moved; with indexed_lookup, every key hashed
    // again. Moving a vertex, a weight or a key, and the hash, must not throw,
    // so that the graph never stops half moved.
    constexpr void remove_vertex(const Key& key) requires removes_vertices {
      if (!try_remove_vertex(key)) {
        if constexpr (dense) {
          if (contains(key)) {
            detail::raise_with<vertex_error>(KORVANT_DETAIL_HERE, detail::reason_kind::key_not_last, key,
                                             key_at(held() - 1));
          }
        }
        detail::raise_with<vertex_error>(KORVANT_DETAIL_HERE, absent_key, key);
      }
    }
    // remove_vertex, false and nothing changed where it raises.
    [[nodiscard]] constexpr bool try_remove_vertex(const Key& key) requires removes_vertices {
      const found at = find(key);
      if (!at.present || (dense && at.slot + 1 != held())) {
        return false;
      }
      const std::size_t count = held();
      if constexpr (counts_negatives) {
        if (counts_->negative_weights != 0) {
          counts_->negative_weights -= negative_weights_at(at.slot);
        }
      }
      edges_.remove_slot(at.slot, count);
      for (std::size_t slot = at.slot; slot + 1 < count; ++slot) {
        vertices_[slot] = std::move(vertices_[slot + 1]);
        states_[slot] = states_[slot + 1];
        marks_[slot] = marks_[slot + 1];
      }
      index_.remove_slot(at.slot, count);
      // The slot left free keeps what the last vertex's row and column
      // held, for add_vertex to reset.
      states_[count - 1] = out_edges_bit | in_edges_bit;
      counts_->hold(count - 1);
      return true;
    }

    // Defines every arc of arcs as an edge, at once: the arcs in any order,
    // each list (or the matrix) in slot order afterwards as add_edge leaves
    // it. An arc whose edge is defined already, or that arcs give twice, is
    // dealt with by rule as add_edge deals with it, the arcs taken in their
    // order: keep_last (the default) keeps the weight given last, keep_lighter
    // the lightest, refuse refuses the load. Raises, before anything changes:
    // vertex_error when an arc's key is absent, naming the key where keys are
    // integers or enumerations; then, with sparse storage, overflow when the
    // room left for a load (past the highest place in use: removed edges'
    // room is add_edge's) is less than the arcs, repeated ones counted; then,
    // with refuse, edge_error when an arc is an edge already or is given
    // twice, naming it so. An arc from a vertex to itself is an edge like
    // any other. Over a matrix, a weight whose copy throws in a load that
    // keeps the last or the lighter leaves the arcs before it set. Cost:
    // two lookups an arc (with keep_last and arcs given twice, four);
    // with sparse storage, arcs in order of source and target are linked in
    // one pass, other arcs into a graph with no edge yet are put in order by
    // a counting sort in the edges' own room (O(arcs + vertices), no memory
    // taken), and into a graph that has edges by a heap sort, then merged
    // into the lists. The weight's move must not throw.
    constexpr void load_edges(std::span<const arc_type> arcs,
                              repeated_arc rule = repeated_arc::keep_last) requires
        std::is_nothrow_move_constructible_v<Weight> && std::is_nothrow_move_assignable_v<Weight> {
      if constexpr (sparse) {
        if (!edges_.room_for(arcs.size())) {
          // An absent key first, as add_edge raises it first.
          for (const arc_type& arc : arcs) {
            (void)slot_of_arc_end(arc.from);
            (void)slot_of_arc_end(arc.to);
          }
          detail::raise_with<overflow>(KORVANT_DETAIL_HERE, detail::reason_kind::arcs_beyond_room,
                                       edges_.load_room(), arcs.size());
        }
        bool any_negative = false;
        const std::uint32_t twice = edges_.load(
            arcs.size(), held(),
            [&](std::size_t i, auto stage) {
              // The index's entries for an arc some way ahead, asked for now:
              // in a large table each lookup is otherwise a wait for memory.
              constexpr std::size_t ahead = 8;
              if (i + ahead < arcs.size()) {
                index_.prefetch(arcs[i + ahead].from);
                index_.prefetch(arcs[i + ahead].to);
              }
              const arc_type& arc = arcs[i];
              const std::size_t from = slot_of_arc_end(arc.from);
              const std::size_t to = slot_of_arc_end(arc.to);
              if (detail::not_a_number(arc.weight)) [[unlikely]] {
                raise_not_a_number(from, to, KORVANT_DETAIL_HERE);
              }
              any_negative |= detail::below_zero(arc.weight);
              stage(from, to, arc.weight);
            },
            rule);
        if (twice != edge_store::none) {
          const auto ends = edges_.staged(twice);
          raise_given_twice(ends.from, ends.to, KORVANT_DETAIL_HERE);
        }
        if constexpr (counts_negatives) {
          if (any_negative || counts_->negative_weights != 0) {
            count_negative_weights();
          }
        }
      } else {
        // As over edge lists: every key (and weight) first, then every edge.
        for (const arc_type& arc : arcs) {
          const std::size_t from = slot_of_arc_end(arc.from);
          const std::size_t to = slot_of_arc_end(arc.to);
          if (detail::not_a_number(arc.weight)) {
            raise_not_a_number(from, to, KORVANT_DETAIL_HERE);
          }
        }
        if (rule != repeated_arc::refuse) {
          // Each arc in turn, as add_edge takes it: a matrix has room for all.
          for (const arc_type& arc : arcs) {
            const std::size_t from = find(arc.from).slot;
            const std::size_t to = find(arc.to).slot;
            if (fate_of(from, to, arc.weight, rule) == arc_fate::define) {
              (void)define_edge(from, to, arc.weight);
            }
          }
          return;
        }
        for (const arc_type& arc : arcs) {
          const std::size_t from = find(arc.from).slot;
          const std::size_t to = find(arc.to).slot;
          if (edges_.find(from, to) != nullptr) {
            raise_given_twice(from, to, KORVANT_DETAIL_HERE);
          }
        }
        // Every arc is new to the graph; one met defined now was given twice,
        // and the arcs defined before it are undone.
        std::size_t done = 0;
        const auto undo = [&] {
          for (std::size_t i = 0; i < done; ++i) {
            edges_.undefine(find(arcs[i].from).slot, find(arcs[i].to).slot);
            if constexpr (counts_negatives) {
              counts_->negative_weights -= std::size_t{detail::below_zero(arcs[i].weight)};
            }
          }
        };
        detail::on_exit undo_on_throw{undo};
        for (; done < arcs.size(); ++done) {
          const std::size_t from = find(arcs[done].from).slot;
          const std::size_t to = find(arcs[done].to).slot;
          if (edges_.find(from, to) != nullptr) {
            undo();
            undo_on_throw.dismiss();
            raise_given_twice(from, to, KORVANT_DETAIL_HERE);
          }
          (void)define_edge(from, to, arcs[done].weight);
        }
        undo_on_throw.dismiss();
      }
    }

    // Unmarks every vertex, in constant time: a mark carries the epoch it
    // was made in, and a clear starts a new epoch (once in 2^32 - 1 clears,
    // when the epochs run out, the marks are swept and counted again from
    // the first). Never fails.
    constexpr void clear_all_marks() noexcept {
      std::uint32_t& epoch = mark_epoch();
      if (epoch == last_mark_epoch) {
        for (std::size_t slot = 0; slot < held(); ++slot) {
          marks_[slot] = 0;
        }
        epoch = 0;
      } else {
        ++epoch;
      }
    }

    // Marks the vertex with key. Raises vertex_error when key is absent.
    constexpr void mark_vertex(const Key& key) {
      if (!try_mark_vertex(key)) {
        detail::raise_with<vertex_error>(KORVANT_DETAIL_HERE, absent_key, key);
      }
    }

    // add_vertex, and nothing changed where it raises: the result is false
    // then, with status key_present or graph_full for vertex_error or overflow.
    [[nodiscard]] constexpr add_vertex_result try_add_vertex(const Vertex& vertex) {
      const computed_key key = key_of(vertex);
      const found at = find(key);
      if (at.present) {
        return {add_vertex_status::key_present};
      }
      if (!next_in_order(key)) {
        return {add_vertex_status::key_out_of_order};
      }
      if (held() == max_vertices_.value) {
        return {add_vertex_status::graph_full};
      }
      store_vertex(vertex, key, at);
      return {add_vertex_status::added};
    }

    // add_edge, and nothing set where it raises: the result is false then,
    // with status key_absent, edge_present or no_room for vertex_error,
    // edge_error or overflow. An edge the rule keep_lighter leaves as it was
    // is added: the graph holds the edge the rule asks for.
    [[nodiscard]] constexpr add_edge_result try_add_edge(const edge_type& edge, const Weight& weight,
                                                         repeated_arc rule = repeated_arc::keep_last) {
      return try_add_edge(edge.from, edge.to, weight, rule);
    }
    [[nodiscard]] constexpr add_edge_result try_add_edge(const Key& from_key, const Key& to_key,
                                                         const Weight& weight,
                                                         repeated_arc rule = repeated_arc::keep_last) {
      const found from = find(from_key);
      const found to = find(to_key);
      if (!from.present || !to.present) {
        return {add_edge_status::key_absent};
      }
      if (detail::not_a_number(weight)) {
        return {add_edge_status::not_a_number};
      }
      const arc_fate fate = fate_of(from.slot, to.slot, weight, rule);
      if (fate == arc_fate::refuse) {
        return {add_edge_status::edge_present};
      }
      return {fate == arc_fate::leave || define_edge(from.slot, to.slot, weight) ? add_edge_status::added
                                                                                 : add_edge_status::no_room};
    }

    // mark_vertex, false where it raises.
    [[nodiscard]] constexpr bool try_mark_vertex(const Key& key) {
      const found at = find(key);
      if (!at.present) {
        return false;
      }
      set_mark(at.slot, true);
      return true;
    }
  };

  // The graph itself, for either extent and either storage: room for Extent
  // vertices inside the object, or (dynamic_extent) a capacity given at
  // creation and storage from a memory resource. Room for the capacity's
  // vertices (and, with indexed_lookup, their keys and a table of twice as
  // many entries) and, with matrix_storage, its square of edge cells (a row
  // one cache line longer where its bytes are a multiple of eight lines);
  // with sparse_storage, room for max_edges edges. Never resized. Storage
  // inside copies and moves as a value; storage from a resource only moves.
  // Usable in constant expressions where its types and
  // KeyOf (and Hash) are, and, with storage inside, a constinit graph needs
  // no constructor at start-up.
  //
  // It owns its arrays and its counts, and nothing more: each operation is
  // its view's (basic_view_type, above, says what each does and costs),
  // run on the view made for the call.
  template <std::size_t Extent, typename Storage = matrix_storage>
  class basic_graph_type {
    // Checked here rather than by constraining Storage: clang 14 crashes
    // checking that constraint for the aliases below, inside this class.
    static_assert(graph_storage<Storage>, "a graph's storage is matrix_storage or sparse_storage<MaxEdges>");
    static constexpr bool sparse = detail::storage_traits<Storage>::sparse;
    using layout = detail::graph_layout<Vertex, Key, KeyOf, Weight, Lookup, Extent, Storage>;

  public:
    // The instance this class belongs to, for functions over any graph.
    using unit_type = graph;
    using storage_type = Storage;
    // The capacity when fixed at compile time, else dynamic_extent.
    static constexpr std::size_t extent = Extent;

    // The graph seen through pointers and its capacity, the one type for
    // every form of the instance with this kind of storage. A const graph
    // gives a const view; through a view that is not const the graph
    // changes.
    using view_type = basic_view_type<typename detail::storage_traits<Storage>::view>;
    [[nodiscard]] KORVANT_DETAIL_INLINE_VIEW constexpr view_type view() noexcept { return view_type(*this); }
    [[nodiscard]] KORVANT_DETAIL_INLINE_VIEW constexpr const view_type view() const noexcept {
      return view_type(*this);
    }

    static constexpr bool removes_vertices = view_type::removes_vertices;

    constexpr basic_graph_type() noexcept requires(detail::fixed_extent(Extent)) = default;

    // Storage taken here from resource. A max_vertices outside 1 ..
    // 2147483647 is a constraint_error at the caller's place, naming it
    // ("room for 0 vertices: at least 1").
    template <typename Resource>
    requires(Extent == dynamic_extent && !sparse)
        basic_graph_type(vertex_room max_vertices, Resource* resource)
        : max_vertices_{max_vertices.size()}, vertices_(max_vertices_.value, resource),
          states_(max_vertices_.value, resource), marks_(max_vertices_.value, resource),
          edges_(max_vertices_.value, resource), index_(max_vertices_.value, resource) {}

    // Room for max_vertices vertices and max_edges edges, taken here from
    // resource (by default, the default memory resource). Room for no edge
    // makes a set of vertices. A count outside its range (vertices 1 ..
    // 2147483647, edges 0 .. 2147483647) is a constraint_error at the
    // caller's place, naming which ("room for 0 vertices: at least 1").
    template <typename Resource>
    requires(Extent == dynamic_extent && sparse)
        basic_graph_type(vertex_room max_vertices, edge_room max_edges, Resource* resource)
        : max_vertices_{checked(max_vertices, max_edges)}, vertices_(max_vertices_.value, resource),
          states_(max_vertices_.value, resource), marks_(max_vertices_.value, resource),
          edges_(max_vertices_.value, max_edges.size(), resource), index_(max_vertices_.value, resource) {}
    basic_graph_type(vertex_room max_vertices,
                     edge_room max_edges) requires(Extent == dynamic_extent && sparse)
        : basic_graph_type(max_vertices, max_edges, vertex_array::default_resource()) {}

    // The forms with storage inside the object copy and move as values (a
    // constexpr function may return one). The forms over a memory resource
    // do not copy, since a copy would allocate, but move: the new graph
    // takes the storage, allocating nothing, and the one moved from is left
    // empty with no room (max_vertices 0: every add_vertex an overflow),
    // to be given a graph again or dropped. (A constrained template, since
    // a move constructor declared for one form would take the copy of the
    // forms inside the object away.)
    template <std::size_t Moved = Extent>
    requires(Moved == dynamic_extent) basic_graph_type(basic_graph_type&& other)
    noexcept
        : max_vertices_{std::exchange(other.max_vertices_.value, 0)},
          counts_{detail::take_counts(other.counts_)}, vertices_(detail::take_storage, other.vertices_),
          states_(detail::take_storage, other.states_), marks_(detail::take_storage, other.marks_),
          edges_(detail::take_storage, other.edges_), index_(detail::take_storage, other.index_) {}
    // Gives back this graph's storage to its resource and takes other's.
    template <std::size_t Moved = Extent>
    requires(Moved == dynamic_extent) basic_graph_type& operator=(basic_graph_type&& other) noexcept {
      if (this != &other) {
        std::destroy_at(this);
        std::construct_at(this, std::move(other));
      }
      return *this;
    }

    // Bytes that a graph of this many vertices (and edges) takes from its
    // memory resource, alignment included: a buffer this big is enough. A
    // count the constructor refuses is refused the same way: out of range,
    // a constraint_error naming it; storage that cannot be counted,
    // std::bad_array_new_length.
    static constexpr std::size_t storage_bytes(vertex_room max_vertices) requires(Extent == dynamic_extent &&
                                                                                  !sparse) {
      return detail::total_bytes(layout::vertex_bytes(max_vertices.size()),
                                 edge_store::bytes_for(max_vertices.size()));
    }
    static constexpr std::size_t storage_bytes(vertex_room max_vertices,
                                               edge_room max_edges) requires(Extent == dynamic_extent &&
                                                                             sparse) {
      const std::size_t vertices = checked(max_vertices, max_edges);
      return detail::total_bytes(layout::vertex_bytes(vertices),
                                 edge_store::bytes_for(vertices, max_edges.size()));
    }

    // Changes.
    constexpr void clear() noexcept { view().clear(); }
    constexpr void add_vertex(const Vertex& vertex) { view().add_vertex(vertex); }
    constexpr void add_edge(const edge_type& edge, const Weight& weight,
                            repeated_arc rule = repeated_arc::keep_last) {
      view().add_edge(edge.from, edge.to, weight, rule);
    }
    constexpr void add_edge(const Key& from_key, const Key& to_key, const Weight& weight,
                            repeated_arc rule = repeated_arc::keep_last) {
      view().add_edge(from_key, to_key, weight, rule);
    }
    constexpr void add_two_way(const edge_type& link, const Weight& weight,
                               repeated_arc rule = repeated_arc::keep_last) {
      view().add_two_way(link, weight, rule);
    }
    constexpr void remove_edge(const edge_type& edge) { view().remove_edge(edge); }
    constexpr void remove_vertex(const Key& key) requires removes_vertices { view().remove_vertex(key); }
    constexpr void load_edges(std::span<const arc_type> arcs,
                              repeated_arc rule = repeated_arc::keep_last) requires
        std::is_nothrow_move_constructible_v<Weight> && std::is_nothrow_move_assignable_v<Weight> {
      view().load_edges(arcs, rule);
    }
    constexpr void clear_all_marks() noexcept { view().clear_all_marks(); }
    constexpr void mark_vertex(const Key& key) { view().mark_vertex(key); }

    // Questions.
    constexpr void retrieve(const Key& key, Vertex& vertex) const { view().retrieve(key, vertex); }
    [[nodiscard]] constexpr Weight weight_of(const edge_type& edge) const { return view().weight_of(edge); }
    template <queue_of<key_queue> KeyQueue>
    constexpr void get_adjacent_vertices(const Key& key, KeyQueue& adj_keys) const {
      view().get_adjacent_vertices(key, adj_keys);
    }
    [[nodiscard]] constexpr bool marked(const Key& key) const { return view().marked(key); }
    [[nodiscard]] constexpr bool contains(const Key& key) const { return view().contains(key); }
    [[nodiscard]] constexpr bool edge_defined(const edge_type& edge) const {
      return view().edge_defined(edge);
    }

    // For callers that ask instead of catching.
    [[nodiscard]] constexpr add_vertex_result try_add_vertex(const Vertex& vertex) {
      return view().try_add_vertex(vertex);
    }
    [[nodiscard]] constexpr add_edge_result try_add_edge(const edge_type& edge, const Weight& weight,
                                                         repeated_arc rule = repeated_arc::keep_last) {
      return view().try_add_edge(edge.from, edge.to, weight, rule);
    }
    [[nodiscard]] constexpr add_edge_result try_add_edge(const Key& from_key, const Key& to_key,
                                                         const Weight& weight,
                                                         repeated_arc rule = repeated_arc::keep_last) {
      return view().try_add_edge(from_key, to_key, weight, rule);
    }
    [[nodiscard]] constexpr add_edge_result try_add_two_way(const edge_type& link, const Weight& weight,
                                                            repeated_arc rule = repeated_arc::keep_last) {
      return view().try_add_two_way(link, weight, rule);
    }
    [[nodiscard]] constexpr bool try_remove_edge(const edge_type& edge) {
      return view().try_remove_edge(edge);
    }
    [[nodiscard]] constexpr bool try_remove_vertex(const Key& key) requires removes_vertices {
      return view().try_remove_vertex(key);
    }
    [[nodiscard]] constexpr bool try_retrieve(const Key& key, Vertex& vertex) const {
      return view().try_retrieve(key, vertex);
    }
    [[nodiscard]] constexpr std::optional<Weight> try_weight_of(const edge_type& edge) const {
      return view().try_weight_of(edge);
    }
    template <queue_of<key_queue> KeyQueue>
    [[nodiscard]] constexpr bool try_get_adjacent_vertices(const Key& key, KeyQueue& adj_keys) const {
      return view().try_get_adjacent_vertices(key, adj_keys);
    }
    [[nodiscard]] constexpr bool try_mark_vertex(const Key& key) { return view().try_mark_vertex(key); }
    [[nodiscard]] constexpr std::optional<bool> try_marked(const Key& key) const {
      return view().try_marked(key);
    }

    // Counts.
    [[nodiscard]] constexpr std::int32_t max_vertices() const noexcept {
      return static_cast<std::int32_t>(max_vertices_.value);
    }
    [[nodiscard]] constexpr std::int32_t max_edges() const noexcept requires sparse {
      return view().max_edges();
    }
    [[nodiscard]] constexpr std::int32_t size() const noexcept { return view().size(); }
    [[nodiscard]] constexpr std::int32_t num_vertices() const noexcept { return view().size(); }
    [[nodiscard]] constexpr bool empty() const noexcept { return counts_.held() == 0; }
    [[nodiscard]] constexpr std::int32_t num_edges() const noexcept { return view().num_edges(); }

    // Walks: each holds this graph's address.
    [[nodiscard]] constexpr detail::vertex_walk<basic_graph_type> vertices() const noexcept {
      return detail::vertex_walk<basic_graph_type>{*this};
    }
    [[nodiscard]] constexpr detail::edge_walk<basic_graph_type> out_edges(const Key& key) const {
      return detail::edge_walk<basic_graph_type>{*this, view().out_edges(key).source()};
    }
    [[nodiscard]] constexpr detail::all_edges_walk<basic_graph_type> edges() const noexcept {
      return detail::all_edges_walk<basic_graph_type>{*this};
    }

    // The vertices by number. What a walk reads at each step is read from
    // this graph's own storage, through the same storage calls the view
    // makes, so that a walk over it makes no view per step.
    [[nodiscard]] constexpr std::size_t vertex_count() const noexcept { return counts_.held(); }
    [[nodiscard]] constexpr std::optional<std::size_t> number_of(const Key& key) const {
      return view().number_of(key);
    }
    [[nodiscard]] constexpr decltype(auto) key_at(std::size_t n) const { return index_.key_at(n, vertices_); }
    [[nodiscard]] constexpr const Vertex& vertex_at(std::size_t n) const noexcept {
      return vertices_[n].load();
    }
    [[nodiscard]] constexpr detail::edge_walk<basic_graph_type, true>
    arcs_from(std::size_t n) const noexcept {
      return detail::edge_walk<basic_graph_type, true>{*this, n};
    }
    [[nodiscard]] constexpr std::size_t first_edge(std::size_t n) const noexcept {
      return edges_.first(n, counts_.held());
    }
    [[nodiscard]] constexpr std::size_t next_edge(std::size_t n, std::size_t cursor) const noexcept {
      return edges_.next(n, cursor, counts_.held());
    }
    [[nodiscard]] constexpr std::size_t edges_end() const noexcept { return edges_.end(counts_.held()); }
    [[nodiscard]] constexpr std::size_t edge_target(std::size_t cursor) const noexcept {
      return edges_.target(cursor);
    }
    [[nodiscard]] constexpr const Weight& edge_weight(std::size_t n, std::size_t cursor) const noexcept {
      return edges_.weight(n, cursor);
    }
    [[nodiscard]] constexpr const Weight* find_edge(std::size_t from, std::size_t to) const noexcept {
      return view().find_edge(from, to);
    }
    [[nodiscard]] constexpr bool marked_at(std::size_t n) const noexcept { return view().marked_at(n); }
    [[nodiscard]] constexpr std::size_t negative_weights() const noexcept {
      return view().negative_weights();
    }
    constexpr void mark_at(std::size_t n) noexcept { view().mark_at(n); }

  private:
    template <typename>
    friend class basic_view_reads;

    // Room for vertices, once both counts are checked, the vertices' first,
    // before anything is taken from a resource.
    static constexpr std::size_t checked(vertex_room max_vertices, edge_room max_edges) {
      const std::size_t vertices = max_vertices.size();
      (void)max_edges.size();
      return vertices;
    }

    using vertex_array = typename layout::vertex_array;
    using edge_store = typename layout::edge_store;

    // Slots are counted from 0 here: slots 0 .. vertex_count() - 1 hold
    // the vertices in the order they were added.
    [[no_unique_address]] detail::capacity<Extent> max_vertices_;
    typename layout::counts_type counts_;
    vertex_array vertices_;
    typename layout::state_array states_;
    typename layout::mark_array marks_;
    edge_store edges_;
    [[no_unique_address]] typename layout::index_type index_;
  };

  // The views: every matrix graph of the instance converts to view_type,
  // every graph with edge lists to sparse_view_type.
  using view_type = basic_view_type<matrix_storage>;
  using sparse_view_type = basic_view_type<sparse_storage<>>;

  // Room for Capacity vertices inside the object.
  template <std::size_t Capacity>
  using inline_graph_type = basic_graph_type<Capacity>;

  // Edge lists: room for a number of vertices and of edges given at
  // creation, from a memory resource; or both inside the object.
  using sparse_graph_type = basic_graph_type<dynamic_extent, sparse_storage<>>;
  template <std::size_t MaxVertices, std::size_t MaxEdges>
  using inline_sparse_graph_type = basic_graph_type<MaxVertices, sparse_storage<MaxEdges>>;
};

// G is a graph of the instance Graph, in either form.
template <typename G, typename Graph>
concept graph_of = requires {
  typename G::unit_type;
}
&&std::same_as<typename G::unit_type, Graph>;

} // namespace korvant

#if !defined(KORVANT_NO_MEMORY_RESOURCE)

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
  // here from resource and never resized. A max_vertices outside 1 ..
  // 2147483647 is a constraint_error at the caller's place, naming it.
  explicit graph_type(vertex_room max_vertices,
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
  static constexpr std::size_t storage_bytes(vertex_room max_vertices) {
    return basic_graph_type<dynamic_extent>::storage_bytes(max_vertices);
  }

  // The vertices by number, and the view: as basic_graph_type's.
  using view_type = typename basic_graph_type<dynamic_extent>::view_type;
  [[nodiscard]] view_type view() noexcept { return store_.view(); }
  [[nodiscard]] const view_type view() const noexcept { return store_.view(); }
  // As every form, the graph is its view.
  operator view_type() noexcept { return store_.view(); } // NOLINT(google-explicit-constructor)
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
  [[nodiscard]] std::size_t negative_weights() const noexcept { return store_.negative_weights(); }

private:
  basic_graph_type<dynamic_extent> store_;
};

} // namespace korvant

#endif // !defined(KORVANT_NO_MEMORY_RESOURCE)
