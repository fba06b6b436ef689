// korvant - arcs staged in a pool of edges before a load publishes them
#pragma once

#include <cstddef> // std::size_t
#include <cstdint> // std::uint32_t
#include <utility> // std::swap

#include <korvant/detail/slot.hpp>
#include <korvant/detail/storage.hpp>

namespace korvant::detail {

// An edge in the pool: its target, and the next edge of its source. Trivial,
// so that a new pool is zeroed memory; one type for every extent, so that a
// view reads any pool.
struct edge_link {
  std::uint32_t target;
  std::uint32_t next;
};

// Arcs a load has staged in the free part of a pool of edges, each at its
// place: its target and weight where an edge keeps them, its source slot in
// the link's next until it is published. Here they are put in order of source
// and target, and merged where given twice, in place: no memory is taken
// beyond the pool's room and the per-slot arrays lent for counting.
template <typename Weight>
class staged_arcs {
public:
  template <typename Links, typename Weights>
  constexpr staged_arcs(const Links& links, const Weights& weights) noexcept
      : links_(links), weights_(weights) {}

  // The target a merge gives an arc it drops: past every slot.
  static constexpr std::uint32_t dropped = 0xFFFFFFFFU;

  [[nodiscard]] constexpr bool same_ends(std::uint32_t a, std::uint32_t b) const noexcept {
    return links_[a].next == links_[b].next && links_[a].target == links_[b].target;
  }

  // The arcs [0, end) of an empty pool, by source slot and then by target:
  // by_source holds the counts of a counting sort by source, and by_target
  // those of a hub's run by target; each is left as the sort leaves it.
  constexpr void sort_from_empty(std::uint32_t end, std::size_t count_of_slots,
                                 array_view<std::uint32_t> by_source, array_view<std::uint32_t> by_target) {
    distribute(0, end, count_of_slots, by_source, [](const edge_link& arc) { return arc.next; });
    for (std::uint32_t run = 0; run < end;) {
      std::uint32_t after = run;
      while (after < end && links_[after].next == links_[run].next) {
        ++after;
      }
      sort_run(run, after, count_of_slots, by_target);
      run = after;
    }
  }

  // Arcs [first, last) by source, then target, in place: O(n log n) steps,
  // no memory beside them.
  constexpr void heap_sort(std::uint32_t first, std::uint32_t last) {
    const std::uint32_t size = last - first;
    const auto sift = [&](std::uint32_t root, std::uint32_t bound) {
      for (std::uint32_t child = 2 * root + 1; child < bound; child = 2 * root + 1) {
        if (child + 1 < bound && arc_before(first + child, first + child + 1)) {
          ++child;
        }
        if (!arc_before(first + root, first + child)) {
          return;
        }
        swap_arcs(first + root, first + child);
        root = child;
      }
    };
    for (std::uint32_t root = size / 2; root-- > 0;) {
      sift(root, size);
    }
    for (std::uint32_t bound = size; bound-- > 1;) {
      swap_arcs(first, first + bound);
      sift(0, bound);
    }
  }

  // Among the arcs [first, last), in order, the first from -> to (or where
  // it would be).
  [[nodiscard]] constexpr std::uint32_t first_alike(std::uint32_t first, std::uint32_t last, std::size_t from,
                                                    std::size_t to) const noexcept {
    while (first < last) {
      const std::uint32_t middle = first + (last - first) / 2;
      const edge_link& arc = links_[middle];
      if (arc.next < from || (arc.next == from && arc.target < to)) {
        first = middle + 1;
      } else {
        last = middle;
      }
    }
    return first;
  }

  // The arcs [first, last), in order: of each run of arcs alike, the first
  // keeps the weight (the lighter one, if lighter) and the others are dropped.
  constexpr void drop_repeats(std::uint32_t first, std::uint32_t last, bool lighter) {
    for (std::uint32_t at = first + 1, kept = first; at < last; ++at) {
      if (!same_ends(at, kept)) {
        kept = at;
      } else {
        if (lighter && lighter_than(weights_[at].load(), weights_[kept].load())) {
          weights_[kept].store_moved(weights_[at].take());
        }
        links_[at].target = dropped;
      }
    }
  }

  // The arcs [first, last) less those dropped, moved down in order: the new
  // last.
  constexpr std::uint32_t compact(std::uint32_t first, std::uint32_t last) {
    std::uint32_t kept = first;
    for (std::uint32_t at = first; at < last; ++at) {
      if (links_[at].target != dropped) {
        if (kept != at) {
          links_[kept] = links_[at];
          weights_[kept].store_moved(weights_[at].take());
        }
        ++kept;
      }
    }
    return kept;
  }

  // Whether the rule keeps the lighter weight: keep_lighter, over weights
  // ordered by <; otherwise the last is kept.
  [[nodiscard]] static constexpr bool by_weight(repeated_arc rule) noexcept {
    return rule == repeated_arc::keep_lighter && requires(const Weight& a, const Weight& b) { a < b; };
  }
  [[nodiscard]] static constexpr bool lighter_than(const Weight& a, const Weight& b) {
    if constexpr (requires { a < b; }) {
      return a < b;
    } else {
      return false;
    }
  }

private:
  // Arcs [first, last) put in order of slot_of(arc), a slot below
  // count_of_slots, by a counting sort in place: counts holds each slot's
  // count and then its next place. A placed arc carries placed_bit in its
  // target meanwhile; every cursor and slot lies below it. Every swap places
  // one arc for good: O(arcs + slots) steps, no memory beside them.
  static constexpr std::uint32_t placed_bit = 0x80000000U;
  template <typename SlotOf>
  constexpr void distribute(std::uint32_t first, std::uint32_t last, std::size_t count_of_slots,
                            array_view<std::uint32_t> counts, SlotOf slot_of) {
    const auto unplaced = [&slot_of](edge_link arc) {
      arc.target &= ~placed_bit;
      return slot_of(arc);
    };
    for (std::size_t slot = 0; slot < count_of_slots; ++slot) {
      counts[slot] = 0;
    }
    for (std::uint32_t at = first; at < last; ++at) {
      ++counts[slot_of(links_[at])];
    }
    std::uint32_t start = first;
    for (std::size_t slot = 0; slot < count_of_slots; ++slot) {
      const std::uint32_t arcs = counts[slot];
      counts[slot] = start;
      start += arcs;
    }
    for (std::uint32_t at = first; at < last; ++at) {
      while ((links_[at].target & placed_bit) == 0) {
        const std::uint32_t to = counts[unplaced(links_[at])]++;
        if (to != at) {
          swap_arcs(at, to);
        }
        links_[to].target |= placed_bit;
      }
    }
    for (std::uint32_t at = first; at < last; ++at) {
      links_[at].target &= ~placed_bit;
    }
  }

  // Arcs [first, last) of one source, by target: insertion for the few a
  // vertex mostly has; for a hub, whose arcs are a good part of the slots'
  // number, a counting sort; a heap sort for those between.
  constexpr void sort_run(std::uint32_t first, std::uint32_t last, std::size_t count_of_slots,
                          array_view<std::uint32_t> counts) {
    if (last - first > 32 && (last - first) * std::size_t{8} >= count_of_slots) {
      distribute(first, last, count_of_slots, counts, [](const edge_link& arc) { return arc.target; });
      return;
    }
    if (last - first > 32) {
      heap_sort(first, last);
      return;
    }
    for (std::uint32_t at = first + 1; at < last; ++at) {
      for (std::uint32_t down = at; down > first && links_[down - 1].target > links_[down].target; --down) {
        swap_arcs(down - 1, down);
      }
    }
  }

  [[nodiscard]] constexpr bool arc_before(std::uint32_t a, std::uint32_t b) const noexcept {
    return links_[a].next < links_[b].next ||
           (links_[a].next == links_[b].next && links_[a].target < links_[b].target);
  }

  constexpr void swap_arcs(std::uint32_t a, std::uint32_t b) noexcept {
    const edge_link held = links_[a];
    links_[a] = links_[b];
    links_[b] = held;
    using std::swap;
    swap(weights_[a], weights_[b]);
  }

  array_view<edge_link> links_;
  array_view<slot<Weight>> weights_;
};

} // namespace korvant::detail
