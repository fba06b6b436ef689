// korvant - a hash table from keys to slot numbers, of fixed size, cleared in constant time
#pragma once

#include <cstddef> // std::size_t
#include <cstdint> // std::uint32_t, std::uint64_t
#include <limits>
#include <type_traits> // std::is_constant_evaluated
#include <utility>     // std::move, std::exchange

#include <korvant/detail/lookups.hpp>
#include <korvant/detail/slot.hpp>
#include <korvant/detail/storage.hpp>

namespace korvant::detail {

// The smallest power of two at least twice the capacity, as a shift. Past
// half the largest power of two a std::size_t holds there is none: such a
// table is refused as an array too big to be counted, here, whatever else of
// the container was or was not counted before.
constexpr unsigned index_table_bits(std::size_t capacity) {
  if (capacity > std::size_t{1} << (std::numeric_limits<std::size_t>::digits - 2)) {
    raise_bad_array_length();
  }
  unsigned bits = 1;
  while ((std::size_t{1} << bits) < 2 * capacity) {
    ++bits;
  }
  return bits;
}

// An entry of the table: the slot, and the epoch it was written in. Stamp 0
// is never live, so a zeroed table is empty; and a new index is all zeroes,
// epoch included, so that one inside a constinit graph needs no constructor
// at start-up.
struct index_entry {
  std::uint32_t stamp = 0;
  std::uint32_t slot = 0;
};

// The epoch of an index's table. A view reads it through its graph's
// address; as a std::uint32_t it could be any entry's stamp or slot, or an
// edge's link, so a load of many edges would read it again after every
// store into them. As an enumeration it is none of those.
enum class index_epoch : std::uint32_t {};

struct graph_probe; // the tests' reader of what no operation shows (graph.hpp)

// The keys of up to capacity slots, each kept as a copy made once, and an
// open-addressing table (linear probing, at most half full) of the slots that
// hold them. Slots are filled in order from 0; a slot emptied on its own
// makes the table anew, so no entry is ever removed on its own and no
// tombstone is needed.
// Extent is the graph's: the capacity inside the object, or dynamic_extent
// for arrays taken from a memory resource at creation.
template <typename Key, typename Hash, std::size_t Extent>
class key_index {
public:
  constexpr key_index() noexcept requires(fixed_extent(Extent)) = default;

  // The view of another's keys and table. An index whose table another
  // has taken is seen with its spare table of two entries, neither ever
  // live, so that a lookup in the view needs no test of its own.
  template <std::size_t Other>
  requires(Extent == view_extent) KORVANT_DETAIL_INLINE_VIEW
      constexpr explicit key_index(const key_index<Key, Hash, Other>& other) noexcept
      : keys_(other.keys_), bits_{other.taken() ? 1 : other.bits_.value}, table_(table_of(other)),
        epoch_(counts_address(other.epoch_)) {}

  template <typename Resource>
  requires(Extent == dynamic_extent) key_index(std::size_t capacity, Resource* resource)
      : keys_(capacity, resource), bits_{index_table_bits(capacity)},
        table_(std::size_t{1} << bits_.value, resource) {}

  // Takes other's keys and table, leaving it with none: a table of no
  // entries, in which every key is absent.
  key_index(take_storage_t /*tag*/, key_index& other) noexcept requires(Extent == dynamic_extent)
      : keys_(take_storage, other.keys_), bits_{std::exchange(other.bits_.value, 0)},
        table_(take_storage, other.table_), epoch_(other.epoch_) {}

  static constexpr std::size_t bytes_for(std::size_t capacity) requires(Extent == dynamic_extent) {
    return total_bytes(key_array::bytes_for(capacity),
                       entry_array::bytes_for(std::size_t{1} << index_table_bits(capacity)));
  }

  // Forgets every key. An entry counts only when it carries the current
  // epoch's stamp, so a new epoch empties the table without touching it;
  // once in 2³² clears the stamps run out and the table is swept.
  constexpr void clear() noexcept {
    index_epoch& epoch = counted(epoch_);
    const std::uint32_t next = static_cast<std::uint32_t>(epoch) + 1;
    if (next == last_epoch) {
      for (std::size_t i = 0; i < table_size(); ++i) {
        table_[i] = entry{};
      }
      epoch = index_epoch{};
    } else {
      epoch = index_epoch{next};
    }
  }

  static constexpr lookup_cost cost = lookup_cost::hash;

  // Where key is: present, with its slot, or not, with the table position
  // where it would go. Calls Hash once, and == on the keys met along the
  // probe; the vertices are not read.
  template <typename Vertices>
  [[nodiscard]] constexpr lookup_place find(const Key& key, const Vertices& /*vertices*/,
                                            std::size_t /*count*/) const {
    return find(key);
  }
  [[nodiscard]] constexpr lookup_place find(const Key& key) const {
    if (taken()) [[unlikely]] {
      return {false, 0, 0};
    }
    const std::size_t mask = table_size() - 1;
    const std::uint32_t live = stamp();
    for (std::size_t position = home(key);; position = (position + 1) & mask) {
      const entry& at = table_[position];
      if (at.stamp != live) {
        return {false, 0, position};
      }
      if (keys_[at.slot].load() == key) {
        return {true, at.slot, position};
      }
    }
  }

  // Asks the processor for the table entry where a lookup of key starts,
  // ahead of the lookup: a load of many keys at once then waits for memory
  // a few at a time, not once per key.
  constexpr void prefetch(const Key& key) const {
    if (!std::is_constant_evaluated()) {
      __builtin_prefetch(&table_[home(key)]);
    }
  }

  // Records that slot holds key, at the position find gave for it. The key is
  // copied first, into a slot the table does not yet name, so a throwing copy
  // leaves the index as it was.
  constexpr void insert(const lookup_place& where, std::size_t slot, const Key& key) {
    keys_[slot].store(key);
    table_[where.position] = entry{stamp(), static_cast<std::uint32_t>(slot)};
  }

  // The key kept for slot.
  template <typename Vertices>
  [[nodiscard]] constexpr const Key& key_at(std::size_t slot, const Vertices& /*vertices*/) const noexcept {
    return keys_[slot].load();
  }
  // Any key that is absent may come next.
  [[nodiscard]] static constexpr bool admits(const Key& /*key*/, std::size_t /*count*/) noexcept {
    return true;
  }

  // Forgets slot's key, count being the number of slots in use (slot among
  // them): the keys after it move down a slot, and the table is made again
  // in a new epoch, count - 1 keys hashed. The key's move and the hash must
  // not throw.
  constexpr void remove_slot(std::size_t slot, std::size_t count) {
    for (std::size_t at = slot; at + 1 < count; ++at) {
      keys_[at] = std::move(keys_[at + 1]);
    }
    clear();
    for (std::size_t at = 0; at + 1 < count; ++at) {
      table_[find(keys_[at].load()).position] = entry{stamp(), static_cast<std::uint32_t>(at)};
    }
  }

private:
  using entry = index_entry;
  static constexpr std::uint32_t last_epoch = 0xFFFFFFFFU;
  [[nodiscard]] constexpr std::uint32_t stamp() const noexcept {
    return static_cast<std::uint32_t>(counted(epoch_)) + 1;
  }
  // Whether another index has taken the table (only one over a resource
  // can be moved from), and the entries in it: none then.
  [[nodiscard]] constexpr bool taken() const noexcept {
    if constexpr (Extent == dynamic_extent) {
      return bits_.value == 0;
    } else {
      return false;
    }
  }
  template <std::size_t Other>
  [[nodiscard]] static constexpr array_view<entry>
  table_of(const key_index<Key, Hash, Other>& other) noexcept {
    if constexpr (Other == dynamic_extent) {
      if (other.taken()) {
        return array_view<entry>(other.spare_);
      }
    }
    return array_view<entry>(other.table_);
  }
  [[nodiscard]] constexpr std::size_t table_size() const noexcept {
    return taken() ? 0 : std::size_t{1} << bits_.value;
  }

  template <typename, typename, std::size_t>
  friend class key_index;
  friend struct graph_probe;

  static constexpr std::size_t table_extent =
      fixed_extent(Extent) ? std::size_t{1} << index_table_bits(Extent) : Extent;
  static constexpr std::size_t bits_extent = fixed_extent(Extent) ? index_table_bits(Extent) : Extent;
  using key_array = array_for<detail::slot<Key>, Extent>;
  using entry_array = array_for<entry, table_extent>;
  // Over a resource, the table a view sees once another index has taken
  // this one's.
  struct no_spare {};
  using spare_array = std::conditional_t<Extent == dynamic_extent, inline_array<entry, 2>, no_spare>;

  // The hash mixed so that every bit of it moves every bit of the home, and
  // the top bits taken. std::hash of an integer is the integer itself: keys
  // in steps of a power of two, or of any stride that shares factors with the
  // table, would otherwise pile up on a few homes. One multiplication alone
  // does not do it, since no low bit of a product depends on a higher bit of
  // its factor; the shifts fold the high bits back down (MurmurHash3's
  // 64-bit finaliser).
  [[nodiscard]] constexpr std::size_t home(const Key& key) const {
    auto mixed = static_cast<std::uint64_t>(hash_(key));
    mixed ^= mixed >> 33U;
    mixed *= 0xFF51AFD7ED558CCDU;
    mixed ^= mixed >> 33U;
    mixed *= 0xC4CEB9FE1A85EC53U;
    mixed ^= mixed >> 33U;
    return static_cast<std::size_t>(mixed >> (64U - bits_.value));
  }

  key_array keys_;
  [[no_unique_address]] capacity<bits_extent> bits_;
  entry_array table_;
  [[no_unique_address]] spare_array spare_{};
  // Counted in the index itself, or in a view the index's own.
  counts_for<index_epoch, Extent> epoch_{};
  [[no_unique_address]] Hash hash_{};
};

} // namespace korvant::detail
