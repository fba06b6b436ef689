// korvant - a graph's edges as one list per source, in a pool of fixed size
#pragma once

#include <cstddef> // std::size_t
#include <cstdint> // std::uint32_t
#include <utility> // std::exchange

#include <korvant/detail/slot.hpp>
#include <korvant/detail/staged_arcs.hpp>
#include <korvant/detail/storage.hpp>

namespace korvant::detail {

// The edges among up to VertexExtent slots as one singly linked list per
// source, kept sorted by target slot, with room for EdgeExtent edges in all
// (or counts given at creation: both dynamic_extent). Storage grows with
// vertices plus edges: per slot, its first and last edges; per edge, its
// target, the next edge of its source and its weight, targets and links
// apart from the weights so that a walk that needs no weight reads none.
//
// Edges are taken from the pool in the order they are defined; a removed
// edge's room goes on a free list that the next define takes first, and a
// load stages its arcs past the pool's highest place in use. Finding,
// defining and replacing an edge walk the source's list, O(its degree),
// unless the edge lies past the list's last target: then O(1). A
// walk gives a source's edges in slot order, as a matrix row does; an edge's
// cursor is its place in the pool, and `none` ends every list.
// The counts of a pool of edges, which its operations change.
struct edge_tally {
  std::size_t used = 0;  // edges in the lists
  std::uint32_t top = 0; // past the highest place ever taken since the last clear
  // The first removed edge's place + 1 (0: none), each one's link leading
  // to the next that way: zero in a new pool, so a constinit graph stays
  // all zeroes.
  std::uint32_t free = 0;
};

template <typename Weight, std::size_t VertexExtent, std::size_t EdgeExtent>
class edge_lists {
  static_assert(fixed_extent(VertexExtent) == fixed_extent(EdgeExtent),
                "room for vertices and for edges is fixed at compile time for both or for neither");

public:
  // Past any edge's place, room for edges being at most 0x7FFFFFFF; like
  // every cursor, below 0x80000000.
  static constexpr std::uint32_t none = 0x7FFFFFFFU;

  constexpr edge_lists() noexcept requires(fixed_extent(EdgeExtent)) = default;

  // The view of another's lists.
  template <std::size_t OtherVertices, std::size_t OtherEdges>
  requires(EdgeExtent == view_extent) KORVANT_DETAIL_INLINE_VIEW
      constexpr explicit edge_lists(const edge_lists<Weight, OtherVertices, OtherEdges>& other) noexcept
      : max_edges_{other.max_edges_.value}, tally_(counts_address(other.tally_)), first_(other.first_),
        last_(other.last_), links_(other.links_), weights_(other.weights_) {}

  template <typename Resource>
  requires(EdgeExtent == dynamic_extent)
      edge_lists(std::size_t max_vertices, std::size_t max_edges, Resource* resource)
      : max_edges_{max_edges}, first_(max_vertices, resource), last_(max_vertices, resource),
        links_(max_edges, resource), weights_(max_edges, resource) {}

  // Takes other's lists and pool, leaving it with no edge and no room.
  edge_lists(take_storage_t /*tag*/, edge_lists& other) noexcept requires(EdgeExtent == dynamic_extent)
      : max_edges_{std::exchange(other.max_edges_.value, 0)}, tally_(std::exchange(other.tally_, {})),
        first_(take_storage, other.first_), last_(take_storage, other.last_),
        links_(take_storage, other.links_), weights_(take_storage, other.weights_) {}

  static constexpr std::size_t bytes_for(std::size_t max_vertices,
                                         std::size_t max_edges) requires(EdgeExtent == dynamic_extent) {
    return total_bytes(first_array::bytes_for(max_vertices), first_array::bytes_for(max_vertices),
                       link_array::bytes_for(max_edges), weight_array::bytes_for(max_edges));
  }

  [[nodiscard]] constexpr std::size_t max_edges() const noexcept { return max_edges_.value; }
  // The edges defined: constant time, the pool's count (count, the slots in
  // use, is the matrix's measure).
  [[nodiscard]] constexpr std::size_t size(std::size_t /*count*/) const noexcept { return counts().used; }

  // The weight of the edge from -> to, or null.
  [[nodiscard]] constexpr const Weight* find(std::size_t from, std::size_t to) const noexcept {
    const std::uint32_t at = seek(from, to).at;
    return at != none && links_[at].target == to ? &weights_[at].load() : nullptr;
  }

  // Defines the edge from -> to with weight, or gives an existing one weight.
  // False, and nothing changed, when the edge is new and every edge's room is
  // in use. A throwing copy of weight leaves the lists as they were, and an
  // existing weight as replace_held() leaves it. An edge past the source's last
  // target (edges given in ascending order, as a sorted file gives them), or
  // before its first, costs constant time; one between, a walk of the list.
  // An existing edge's weight is shown to seen before it is replaced.
  template <typename Seen = ignore_weight>
  [[nodiscard]] constexpr bool define(std::size_t from, std::size_t to, const Weight& weight,
                                      Seen seen = {}) {
    const place where = seek(from, to);
    if (where.at != none && links_[where.at].target == to) {
      seen(weights_[where.at].load());
      replace_held(weights_[where.at], weight);
      return true;
    }
    tally& pool = counts();
    if (pool.used == max_edges_.value) {
      return false;
    }
    // The weight goes into room outside every list first (a removed edge's,
    // else the pool's next), so that a throwing copy changes nothing.
    const std::uint32_t fresh = pool.free != 0 ? pool.free - 1 : pool.top;
    weights_[fresh].store(weight);
    if (pool.free != 0) {
      pool.free = links_[fresh].next;
    } else {
      ++pool.top;
    }
    links_[fresh] = link{static_cast<std::uint32_t>(to), where.at};
    const bool was_empty = first_[from] == none;
    (where.before == none ? first_[from] : links_[where.before].next) = fresh;
    if (where.at == none) {
      // Still one run of the pool where the list was one, ending just
      // before the new edge (edges of one source added in order of target,
      // none of another between), or where the new edge is the list's first.
      const bool run_goes_on = !was_empty && (last_[from] & in_one_run) != 0 && last_of(from) + 1 == fresh;
      last_[from] = fresh | (was_empty || run_goes_on ? in_one_run : 0);
    } else {
      last_[from] &= ~in_one_run;
    }
    ++pool.used;
    return true;
  }

  // The ends of an arc staged by load (slots), while it is not published.
  struct ends {
    std::size_t from;
    std::size_t to;
  };
  [[nodiscard]] constexpr ends staged(std::uint32_t at) const noexcept {
    return {links_[at].next, links_[at].target};
  }

  // Room for a load of count arcs: past the highest place in use, where a
  // load stages them (the room of removed edges is add_edge's).
  [[nodiscard]] constexpr std::size_t load_room() const noexcept { return max_edges_.value - counts().top; }
  [[nodiscard]] constexpr bool room_for(std::size_t count) const noexcept { return count <= load_room(); }

  // Removes the edge from -> to, showing seen its weight: false, and
  // nothing changed, when there is none. Its room goes on the free list.
  // Cost: a walk of from's list, as finding the edge takes.
  template <typename Seen = ignore_weight>
  constexpr bool remove(std::size_t from, std::size_t to, Seen seen = {}) noexcept {
    const place where = seek(from, to);
    const std::uint32_t at = where.at;
    if (at == none || links_[at].target != to) {
      return false;
    }
    seen(weights_[at].load());
    unlink(from, where.before, at);
    release(at);
    return true;
  }

  // Removes slot's edges, out and in, and numbers each slot after it one
  // lower (count is the number of slots in use, slot among them): every
  // list keeps its order, its targets past slot one lower. The removed
  // edges' room goes on the free list. Cost: a walk of every list.
  constexpr void remove_slot(std::size_t slot, std::size_t count) noexcept {
    for (std::uint32_t at = first_[slot]; at != none;) {
      const std::uint32_t after = links_[at].next;
      release(at);
      at = after;
    }
    for (std::size_t from = 0; from < count; ++from) {
      if (from == slot) {
        continue;
      }
      std::uint32_t before = none;
      for (std::uint32_t at = first_[from]; at != none;) {
        const std::uint32_t after = links_[at].next;
        if (links_[at].target == slot) {
          unlink(from, before, at);
          release(at);
        } else {
          links_[at].target -= links_[at].target > slot ? 1U : 0U;
          before = at;
        }
        at = after;
      }
    }
    for (std::size_t from = slot; from + 1 < count; ++from) {
      first_[from] = first_[from + 1];
      if (first_[from] != none) {
        last_[from] = last_[from + 1]; // read only where the list has edges
      }
    }
  }

  // Loads count new edges at once (count at most the room left), arc i
  // being the edge resolve(i, stage) stages: stage(i, from, to, weight)
  // with the slots of its ends, raising (a key absent) before anything is
  // published. The arcs may come in any order; afterwards every list is in
  // slot order again. Returns the first arc, by place in the pool, whose edge
  // is defined already or given twice, or none when every one is new and
  // the edges are published. Nothing is published otherwise, and the lists
  // are as they were. count_of_slots is the number of slots in use.
  //
  // The arcs are staged in the free part of the pool, the source slot kept in
  // the link for now. Arcs in order of source and target (a sorted file) are
  // linked where they lie, in one pass. Otherwise, into a pool with no edge
  // yet, they are put in order of source by a counting sort whose counts
  // live in the lists' first entries (all empty then), each source's run then
  // sorted by target; into a pool that has edges, by a heap sort in place.
  // Either way no memory is taken beyond the pool's own room.
  template <typename Resolve>
  constexpr std::uint32_t load(std::size_t count, std::size_t count_of_slots, Resolve resolve,
                               repeated_arc rule = repeated_arc::refuse) {
    const std::uint32_t base = counts().top;
    auto end = static_cast<std::uint32_t>(counts().top + count);
    // Whether every arc follows the one before it by source and target: the
    // one before is kept at hand, not read back from the pool.
    bool ordered = true;
    std::uint64_t before = 0; // source and target, the source in the high half
    for (std::uint32_t i = 0; i < count; ++i) {
      resolve(i, [&](std::size_t from, std::size_t to, const Weight& weight) {
        const std::uint32_t at = base + i;
        weights_[at].store(weight);
        links_[at] = link{static_cast<std::uint32_t>(to), static_cast<std::uint32_t>(from)};
        const std::uint64_t here = (static_cast<std::uint64_t>(from) << 32U) | to;
        ordered &= i == 0 || before < here;
        before = here;
      });
    }
    staged_arcs<Weight> arcs(links_, weights_);
    if (!ordered && base == 0) {
      // The counts live in the lists' entries, all empty then: first_ back
      // to empty lists afterwards, last_ written when a list is published.
      arcs.sort_from_empty(end, count_of_slots, array_view<std::uint32_t>(first_),
                           array_view<std::uint32_t>(last_));
      for (std::size_t slot = 0; slot < count_of_slots; ++slot) {
        first_[slot] = none;
      }
    } else if (!ordered) {
      arcs.heap_sort(base, end);
    }
    // Given twice: two neighbours alike once in order (never where the arcs
    // came strictly in order).
    bool repeated = false;
    for (std::uint32_t at = ordered ? end : base + 1; at < end && !repeated; ++at) {
      repeated = arcs.same_ends(at, at - 1);
      if (repeated && rule == repeated_arc::refuse) {
        return at;
      }
    }
    const std::uint32_t defined =
        find_defined(base, end, [&](std::uint32_t /*run*/, std::uint32_t /*in_list*/) {
          repeated = true;
          return rule == repeated_arc::refuse;
        });
    if (defined != none) {
      return defined;
    }
    if (repeated) {
      end = merge_repeated(arcs, base, end, rule, resolve);
    }
    // Published: each run linked where it lies, then merged into its source's
    // list where the list has edges already.
    for (std::uint32_t run = base; run < end;) {
      const std::uint32_t from = links_[run].next;
      std::uint32_t after = run;
      while (after + 1 < end && links_[after + 1].next == from) {
        links_[after].next = after + 1;
        ++after;
      }
      links_[after].next = none;
      if (base == 0 || first_[from] == none) {
        first_[from] = run;
        last_[from] = after | in_one_run;
      } else {
        merge(from, run);
      }
      run = after + 1;
    }
    counts().used += end - base;
    counts().top = end;
    return none;
  }

  // Forgets every edge: the pool is empty, and each slot's list is emptied
  // when the slot is filled again.
  constexpr void clear() noexcept { counts() = tally{}; }

  // Slot has been filled again (or for the first time): its list starts
  // empty. Edges into it from other slots cannot survive a clear, which
  // empties the pool.
  constexpr void reuse(std::size_t slot, std::size_t /*count*/, bool /*had_out*/, bool /*had_in*/) noexcept {
    first_[slot] = none;
  }

  // The walk over from's edges: first, then next until end. A list that
  // is one run of the pool (a loaded graph's, until an edge goes between)
  // is walked as an array, with no link read.
  [[nodiscard]] constexpr std::size_t first(std::size_t from, std::size_t /*count*/) const noexcept {
    return first_[from];
  }
  [[nodiscard]] constexpr std::size_t next(std::size_t from, std::size_t cursor,
                                           std::size_t /*count*/) const noexcept {
    const std::uint32_t last = last_[from];
    if ((last & in_one_run) != 0) {
      return cursor == (last & ~in_one_run) ? none : cursor + 1;
    }
    return links_[cursor].next;
  }
  [[nodiscard]] static constexpr std::size_t end(std::size_t /*count*/) noexcept { return none; }
  [[nodiscard]] constexpr std::size_t target(std::size_t cursor) const noexcept {
    return links_[cursor].target;
  }
  [[nodiscard]] constexpr const Weight& weight(std::size_t /*from*/, std::size_t cursor) const noexcept {
    return weights_[cursor].load();
  }

private:
  using link = edge_link;

  // Beside a list's last edge in last_: whether the list is one run of the
  // pool, its first edge to its last in place order (every place below
  // 0x80000000, so the bit is free).
  static constexpr std::uint32_t in_one_run = 0x80000000U;
  [[nodiscard]] constexpr std::uint32_t last_of(std::size_t from) const noexcept {
    return last_[from] & ~in_one_run;
  }

  // In from's list, the first edge whose target is not below to (or none),
  // and the edge before it (or none). Past the list's last target, found at
  // once: a list filled in ascending order is never walked.
  struct place {
    std::uint32_t before;
    std::uint32_t at;
  };
  // Takes the edge at out of from's list, where before is the edge before
  // it (or none): the list's last edge and whether it is one run kept true.
  constexpr void unlink(std::size_t from, std::uint32_t before, std::uint32_t at) noexcept {
    const std::uint32_t after = links_[at].next;
    (before == none ? first_[from] : links_[before].next) = after;
    const std::uint32_t run = last_[from] & in_one_run;
    if (after == none) {
      // The last edge: the one before it is last now (the list, if any,
      // still one run when it was).
      if (before != none) {
        last_[from] = before | run;
      }
    } else if (before != none) {
      last_[from] &= ~in_one_run; // a hole in the middle of a run
    }
  }
  // The room of an edge taken out of its list, onto the free list.
  constexpr void release(std::uint32_t at) noexcept {
    tally& pool = counts();
    links_[at].next = pool.free;
    pool.free = at + 1;
    --pool.used;
  }

  [[nodiscard]] constexpr place seek(std::size_t from, std::size_t to) const noexcept {
    std::uint32_t at = first_[from];
    if (at != none && links_[last_of(from)].target < to) {
      return {last_of(from), none};
    }
    std::uint32_t before = none;
    while (at != none && links_[at].target < to) {
      before = at;
      at = links_[at].next;
    }
    return {before, at};
  }

  // The run from run (linked, none at its end) merged into from's list,
  // which has edges and none of the run's targets.
  constexpr void merge(std::uint32_t from, std::uint32_t run) noexcept {
    std::uint32_t before = none;
    std::uint32_t at = first_[from];
    while (run != none) {
      while (at != none && links_[at].target < links_[run].target) {
        before = at;
        at = links_[at].next;
      }
      const std::uint32_t next_of_run = links_[run].next;
      links_[run].next = at;
      (before == none ? first_[from] : links_[before].next) = run;
      if (at == none) {
        last_[from] = run;
      }
      last_[from] &= ~in_one_run;
      before = run;
      run = next_of_run;
    }
  }

  // Of the staged arcs [base, end), in order, each whose edge is defined
  // already, with the edge's place, to visit until it returns true: that
  // arc, or none. Each run's targets are met in its source's list, walked
  // once beside the run; dropped arcs are passed over.
  template <typename Visit>
  constexpr std::uint32_t find_defined(std::uint32_t base, std::uint32_t end, Visit visit) {
    if (base == 0) {
      return none; // no edge defined before the load
    }
    for (std::uint32_t run = base; run < end;) {
      const std::uint32_t from = links_[run].next;
      std::uint32_t in_list = first_[from];
      for (; run < end && links_[run].next == from; ++run) {
        const std::uint32_t to = links_[run].target;
        if (to == staged_arcs<Weight>::dropped) {
          continue;
        }
        while (in_list != none && links_[in_list].target < to) {
          in_list = links_[in_list].next;
        }
        if (in_list != none && links_[in_list].target == to && visit(run, in_list)) {
          return run;
        }
      }
    }
    return none;
  }

  // The staged arcs [base, end), in order, some given twice or defined
  // already, merged by rule (keep_last or keep_lighter): one arc for each
  // pair of ends, carrying the weight the rule keeps, an edge defined
  // already given it, and the others dropped; the new end. Which of several
  // arcs is the last given is found by a second pass over the arcs, each
  // resolved again and its weight written to its ends' first staged arc,
  // before anything is changed: its copy may throw. Then nothing can.
  template <typename Resolve>
  constexpr std::uint32_t merge_repeated(staged_arcs<Weight>& arcs, std::uint32_t base, std::uint32_t end,
                                         repeated_arc rule, Resolve& resolve) {
    const bool lighter = arcs.by_weight(rule);
    if (!lighter) {
      for (std::uint32_t i = 0; i < end - base; ++i) {
        resolve(i, [&](std::size_t from, std::size_t to, const Weight& weight) {
          weights_[arcs.first_alike(base, end, from, to)].store(weight);
        });
      }
    }
    arcs.drop_repeats(base, end, lighter);
    find_defined(base, end, [&](std::uint32_t run, std::uint32_t in_list) {
      if (!lighter || arcs.lighter_than(weights_[run].load(), weights_[in_list].load())) {
        weights_[in_list].store_moved(weights_[run].take());
      }
      links_[run].target = staged_arcs<Weight>::dropped;
      return false;
    });
    return arcs.compact(base, end);
  }

  // Each written before it is read: a list's first edge when its slot is
  // filled, its last when it gets an edge, a pool entry when it is taken.
  template <typename, std::size_t, std::size_t>
  friend class edge_lists;

  using tally = edge_tally;
  [[nodiscard]] constexpr tally& counts() noexcept { return counted(tally_); }
  [[nodiscard]] constexpr const tally& counts() const noexcept { return counted(tally_); }

  using first_array = written_array_for<std::uint32_t, VertexExtent>;
  using link_array = written_array_for<link, EdgeExtent>;
  using weight_array = written_array_for<slot<Weight>, EdgeExtent>;

  [[no_unique_address]] edge_capacity<EdgeExtent> max_edges_;
  counts_for<tally, EdgeExtent> tally_{};
  first_array first_;
  first_array last_; // each list's last edge, where the list has edges
  link_array links_;
  weight_array weights_;
};

} // namespace korvant::detail
