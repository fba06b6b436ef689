// korvant - how a graph finds a key's slot: by a scan, by the key's number, or by a hash table
#pragma once

#include <bit>         // std::bit_cast
#include <concepts>    // std::same_as, std::convertible_to
#include <cstddef>     // std::size_t
#include <cstdint>     // SIZE_MAX
#include <cstring>     // std::memchr
#include <limits>      // std::numeric_limits
#include <type_traits> // std::invoke_result_t, std::is_constant_evaluated, std::is_member_pointer_v
#include <utility>     // std::cmp_less, std::cmp_greater, std::index_sequence

#include <korvant/detail/slot.hpp>
#include <korvant/detail/storage.hpp>

namespace korvant {

// What finding a key's place costs, as a graph's key_cost says: a scan of
// the slots, calling KeyOf and == on each up to the key (linear_lookup); a
// subtraction and a comparison (dense_lookup); one hash and == on the few
// keys of a probe (indexed_lookup).
enum class lookup_cost : unsigned char { scan, subtraction, hash };

} // namespace korvant

namespace korvant::detail {

// Every lookup is a class with one interface, which the graph calls and
// nothing else:
//   find(key, vertices, count)  the key's place among the count slots in use
//   key_at(n, vertices)         the key of slot n
//   admits(key, count)          whether a new key may take slot count
//   insert(place, slot, key)    slot now holds key, at the place find gave
//   clear(), remove_slot(slot, count), prefetch(key)
//   cost                        what finding a key's place costs
// and the constructors and bytes_for of the graph's other storage.

// Where a key is: present in slot, or not; with a table, also where in it
// a new key goes.
struct lookup_place {
  bool present;
  std::size_t slot;
  std::size_t position;
};

// The one interface, as a concept: a graph checks its lookup against it.
template <typename Index, typename Key, typename Vertices>
concept key_lookup = requires(Index& index, const Index& seen, const Key& key, const Vertices& vertices,
                              std::size_t n, const lookup_place& place) {
  { seen.find(key, vertices, n) } -> std::same_as<lookup_place>;
  seen.key_at(n, vertices);
  { seen.admits(key, n) } -> std::same_as<bool>;
  index.insert(place, n, key);
  index.clear();
  index.remove_slot(n, n);
  seen.prefetch(key);
  { Index::cost } -> std::convertible_to<lookup_cost>;
};

// A key as the graph hands it on: a reference where one is to be had (a
// KeyOf may return a reference to a Key inside its vertex), so that keys
// whose copy allocates are never copied to be compared or listed.
template <typename Vertex, typename Key, auto KeyOf>
struct key_of_vertex {
  using result = std::invoke_result_t<const decltype(KeyOf)&, const Vertex&>;
  static constexpr bool gives_reference =
      std::is_lvalue_reference_v<result> && std::is_same_v<std::remove_cvref_t<result>, Key>;
  using type = std::conditional_t<gives_reference, const Key&, Key>;
  // KeyOf called as std::invoke calls it: a function or a function object,
  // or a pointer to a member of the vertex (or of what the vertex points
  // to). Written out so that no unit that holds a graph pays for
  // <functional>, a sixth of what one preprocesses.
  static constexpr type of(const Vertex& vertex) {
    using key_function = decltype(KeyOf);
    if constexpr (!std::is_member_pointer_v<key_function>) {
      return KeyOf(vertex);
    } else if constexpr (std::is_member_function_pointer_v<key_function>) {
      if constexpr (requires { (vertex.*KeyOf)(); }) {
        return (vertex.*KeyOf)();
      } else {
        return ((*vertex).*KeyOf)();
      }
    } else if constexpr (requires { vertex.*KeyOf; }) {
      return vertex.*KeyOf;
    } else {
      return (*vertex).*KeyOf;
    }
  }
};

// Whether KeyOf gives back, at compile time, every value its one-byte
// vertex can hold: vertices that are their own keys (an enumeration of
// nodes, say). A linear lookup then looks for the key's byte among the
// vertices' bytes at once, as memchr does, rather than one slot at a time.
template <typename Vertex, auto KeyOf, std::size_t... Values>
constexpr bool gives_back_every_byte(std::index_sequence<Values...> /*values*/) {
  return requires {
    typename std::enable_if_t<((KeyOf(static_cast<Vertex>(Values)) == static_cast<Vertex>(Values)) && ...)>;
  };
}
template <typename Vertex, typename Key, auto KeyOf>
constexpr bool byte_keys_of_themselves() {
  // A number first, and only then its size: a vertex may be a pointer.
  constexpr bool number =
      std::is_same_v<Vertex, Key> && (std::is_integral_v<Vertex> || std::is_enum_v<Vertex>);
  if constexpr (number) {
    if constexpr (sizeof(Vertex) == 1 && slot_kind_of<Vertex> == slot_kind::plain &&
                  sizeof(slot<Vertex>) == 1) {
      return gives_back_every_byte<Vertex, KeyOf>(std::make_index_sequence<256>{});
    }
  }
  return false;
}

// The lookups that keep nothing beside the vertices: no storage to make,
// view, take or count, and nothing to do when a key comes or goes.
struct keeps_nothing {
  constexpr keeps_nothing() noexcept = default;
  template <typename Other>
  constexpr explicit keeps_nothing(const Other& /*other*/) noexcept {}
  template <typename Resource>
  constexpr keeps_nothing(std::size_t /*capacity*/, Resource* /*resource*/) noexcept {}
  constexpr keeps_nothing(take_storage_t /*tag*/, keeps_nothing& /*other*/) noexcept {}
  static constexpr std::size_t bytes_for(std::size_t /*capacity*/) noexcept { return 0; }

  constexpr void insert(const lookup_place& /*where*/, std::size_t /*slot*/, const auto& /*key*/) noexcept {}
  constexpr void clear() noexcept {}
  constexpr void remove_slot(std::size_t /*slot*/, std::size_t /*count*/) noexcept {}
  constexpr void prefetch(const auto& /*key*/) const noexcept {}
};

// The linear lookup: a scan of the slots from the first, calling KeyOf once
// per slot until one matches.
template <typename Vertex, typename Key, auto KeyOf>
struct linear_index : keeps_nothing {
  using keeps_nothing::keeps_nothing;
  static constexpr lookup_cost cost = lookup_cost::scan;

  template <typename Vertices>
  [[nodiscard]] static constexpr decltype(auto) key_at(std::size_t n, const Vertices& vertices) {
    return key_of_vertex<Vertex, Key, KeyOf>::of(vertices[n].load());
  }
  [[nodiscard]] static constexpr bool admits(const Key& /*key*/, std::size_t /*count*/) noexcept {
    return true;
  }

  // The lowest slot whose vertex has key. Every operation with a key starts
  // here, so the scan goes four slots a round, with one loop test for the
  // four (under -Os, one at a time).
  template <typename Vertices>
  [[nodiscard]] static constexpr lookup_place find(const Key& key, const Vertices& vertices,
                                                   std::size_t count) {
    const std::size_t slot = scan(key, vertices, count);
    return {slot < count, slot, 0};
  }

private:
  template <typename Vertices>
  [[nodiscard]] static constexpr std::size_t scan(const Key& key, const Vertices& vertices,
                                                  std::size_t count) {
    if constexpr (byte_keys_of_themselves<Vertex, Key, KeyOf>() && !compact_code) {
      if (!std::is_constant_evaluated() && count != 0) {
        // The slots are the vertices' bytes, one after another.
        const auto* const first = reinterpret_cast<const unsigned char*>(&vertices[0]);
        const void* const at = std::memchr(first, std::bit_cast<unsigned char>(key), count);
        return at == nullptr ? count
                             : static_cast<std::size_t>(static_cast<const unsigned char*>(at) - first);
      }
    }
    std::size_t slot = 0;
    for (const std::size_t whole_rounds = compact_code ? 0 : count - count % 4; slot < whole_rounds;
         slot += 4) {
      if (key_at(slot, vertices) == key) {
        return slot;
      }
      if (key_at(slot + 1, vertices) == key) {
        return slot + 1;
      }
      if (key_at(slot + 2, vertices) == key) {
        return slot + 2;
      }
      if (key_at(slot + 3, vertices) == key) {
        return slot + 3;
      }
    }
    while (slot < count && !(key_at(slot, vertices) == key)) {
      ++slot;
    }
    return slot;
  }
};

// The numbered lookup: the vertex in slot s has key First + s, so a key's
// slot is a subtraction, and a new key must be the next number.
template <typename Key, long long First>
struct numbered_index : keeps_nothing {
  using keeps_nothing::keeps_nothing;
  static constexpr lookup_cost cost = lookup_cost::subtraction;

  template <typename Vertices>
  [[nodiscard]] static constexpr Key key_at(std::size_t n, const Vertices& /*vertices*/) noexcept {
    return static_cast<Key>(static_cast<long long>(n) + First);
  }
  [[nodiscard]] static constexpr bool admits(const Key& key, std::size_t count) noexcept {
    return slot_of(key) == count;
  }
  template <typename Vertices>
  [[nodiscard]] static constexpr lookup_place find(const Key& key, const Vertices& /*vertices*/,
                                                   std::size_t count) noexcept {
    const std::size_t slot = slot_of(key);
    return {slot < count, slot, 0};
  }

private:
  // The slot that key numbers (key - First), or SIZE_MAX when it numbers
  // none; exact for every key of every integer type.
  [[nodiscard]] static constexpr std::size_t slot_of(const Key& key) noexcept {
    if (std::cmp_less(key, First) || std::cmp_greater(key, std::numeric_limits<long long>::max())) {
      return SIZE_MAX;
    }
    // Both fit in a long long and key is not below First: the difference
    // is exact as an unsigned long long.
    const unsigned long long steps =
        static_cast<unsigned long long>(static_cast<long long>(key)) - static_cast<unsigned long long>(First);
    return steps < SIZE_MAX ? static_cast<std::size_t>(steps) : SIZE_MAX;
  }
};

} // namespace korvant::detail
