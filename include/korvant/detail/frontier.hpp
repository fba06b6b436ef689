// korvant - the frontier of Dijkstra's method and A*: a heap, or a scan where code size counts
#pragma once

#include <cstddef> // std::size_t
#include <cstdint> // std::uint32_t

namespace korvant::detail {

// The reached vertices not yet settled, as a binary heap in order, the
// vertex to settle first at the top (by Before); step holds each one's
// place plus one, so that a shorter distance moves it up where it is. Both
// arrays are the workspace's, with room for every vertex.
template <typename Before, typename Touched>
class heap_frontier {
public:
  constexpr heap_frontier(std::uint32_t* order, std::uint32_t* step, std::size_t /*count*/,
                          const Before& before, const Touched& /*touched*/) noexcept
      : order_(order), step_(step), before_(before) {}
  [[nodiscard]] constexpr bool empty() const noexcept { return size_ == 0; }

  constexpr void push_or_raise(std::size_t slot) noexcept {
    std::size_t at = step_[slot];
    if (at == 0) {
      at = ++size_;
      order_[at - 1] = static_cast<std::uint32_t>(slot);
    }
    rise(at - 1);
  }
  constexpr std::size_t pop() noexcept {
    const std::size_t top = order_[0];
    place(0, order_[--size_]);
    sink(0);
    return top;
  }
  // Hands each vertex still in the heap to forget.
  template <typename Forget>
  constexpr void forget_all(Forget forget) const {
    for (std::size_t at = 0; at < size_; ++at) {
      forget(order_[at]);
    }
  }

private:
  [[nodiscard]] constexpr bool before(std::size_t a, std::size_t b) const { return before_(a, b); }
  constexpr void place(std::size_t at, std::size_t slot) noexcept {
    order_[at] = static_cast<std::uint32_t>(slot);
    step_[slot] = static_cast<std::uint32_t>(at + 1);
  }
  constexpr void rise(std::size_t at) noexcept {
    const std::size_t slot = order_[at];
    while (at > 0 && before(slot, order_[(at - 1) / 2])) {
      place(at, order_[(at - 1) / 2]);
      at = (at - 1) / 2;
    }
    place(at, slot);
  }
  constexpr void sink(std::size_t at) noexcept {
    if (size_ == 0) {
      return;
    }
    const std::size_t slot = order_[at];
    for (std::size_t child = 2 * at + 1; child < size_; child = 2 * at + 1) {
      if (child + 1 < size_ && before(order_[child + 1], order_[child])) {
        ++child;
      }
      if (!before(order_[child], slot)) {
        break;
      }
      place(at, order_[child]);
      at = child;
    }
    place(at, slot);
  }

  std::uint32_t* order_;
  std::uint32_t* step_;
  Before before_;
  std::size_t size_ = 0;
};

// The same frontier where code size counts (built with -Os) over a matrix:
// no heap, but a scan of every slot for the vertex to settle first, so the
// order of settling is the heap's. Each settled vertex costs a whole row of
// the matrix anyway, so the scan keeps the search's cost in the same order;
// over edge lists it would not, and the heap stays. step is 1 for a vertex
// in the frontier that the search has touched (Touched says which it has:
// what earlier searches left in step is stale).
template <typename Before, typename Touched>
class scan_frontier {
public:
  constexpr scan_frontier(std::uint32_t* /*order*/, std::uint32_t* step, std::size_t count,
                          const Before& before, const Touched& touched) noexcept
      : step_(step), before_(before), touched_(touched), count_(count) {}
  [[nodiscard]] constexpr bool empty() const noexcept { return size_ == 0; }

  constexpr void push_or_raise(std::size_t slot) noexcept {
    if (step_[slot] == 0) {
      step_[slot] = 1;
      ++size_;
    }
  }
  constexpr std::size_t pop() {
    std::size_t nearest = count_;
    for (std::size_t slot = 0; slot < count_; ++slot) {
      if (in_frontier(slot) && (nearest == count_ || before_(slot, nearest))) {
        nearest = slot;
      }
    }
    --size_;
    return nearest;
  }
  template <typename Forget>
  constexpr void forget_all(Forget forget) const {
    for (std::size_t slot = 0; slot < count_ && size_ != 0; ++slot) {
      if (in_frontier(slot)) {
        forget(slot);
      }
    }
  }

private:
  [[nodiscard]] constexpr bool in_frontier(std::size_t slot) const noexcept {
    return touched_(slot) && step_[slot] == 1;
  }

  std::uint32_t* step_;
  Before before_;
  Touched touched_;
  std::size_t count_;
  std::size_t size_ = 0;
};

} // namespace korvant::detail
