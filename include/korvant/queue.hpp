// korvant - a first-in-first-out queue of fixed capacity, kept in a ring of slots
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <concepts>        // std::copyable
#include <cstddef>         // std::size_t
#include <cstdint>         // std::int32_t
#include <memory_resource> // std::pmr::memory_resource
#include <type_traits>

#include <korvant/detail/fixed_array.hpp>
#include <korvant/detail/slot.hpp>
#include <korvant/error.hpp>
#include <korvant/ranged.hpp>

namespace korvant {

// One instance of the generic queue: its element type, its errors and its
// queue class. Site names the instance in its errors' full names and messages.
//
//   using jobs = korvant::queue<job, korvant::instance{"APP.JOBS"}>;
//   jobs::queue_type pending{64};
//   pending.enqueue(next);          // jobs::overflow when 64 are waiting
template <std::copyable Element, instance Site = instance::anonymous("QUEUE")>
struct queue {
  using element_type = Element;

  // enqueue on a full queue.
  using overflow = instance_error<Site, "OVERFLOW", queue>;
  // dequeue on an empty queue.
  using underflow = instance_error<Site, "UNDERFLOW", queue>;

  class queue_type {
  public:
    // Storage for max_size items, taken here from resource and never resized.
    // A max_size below 1 is a constraint_error at the caller's place.
    explicit queue_type(positive max_size,
                        std::pmr::memory_resource* resource = std::pmr::get_default_resource())
        : max_size_(static_cast<std::size_t>(max_size.value())), items_(max_size_, resource) {}

    queue_type(const queue_type&) = delete;
    queue_type& operator=(const queue_type&) = delete;
    queue_type(queue_type&&) = delete;
    queue_type& operator=(queue_type&&) = delete;
    virtual ~queue_type() = default;

    // Empties the queue. The slots keep their old contents; none is delivered again.
    // Constant time, never fails.
    virtual void clear() noexcept {
      count_ = 0;
      front_ = 0;
    }

    // Adds item as the newest item. Raises overflow when full; the queue is
    // then unchanged. Constant time; copies item once, allocates nothing.
    virtual void enqueue(const Element& item) {
      if (!try_enqueue(item)) {
        raise(overflow());
      }
    }

    // Removes the oldest item and delivers it in item, which is written only
    // on success. Raises underflow when empty; the queue and item are then
    // unchanged. Constant time.
    virtual void dequeue(Element& item) {
      if (!try_dequeue(item)) {
        raise(underflow());
      }
    }

    [[nodiscard]] virtual bool full() const noexcept { return count_ == max_size_; }
    [[nodiscard]] virtual bool empty() const noexcept { return count_ == 0; }

    // enqueue and dequeue for callers that ask instead of catching: false,
    // and nothing changed, where those raise.
    [[nodiscard]] bool try_enqueue(const Element& item) {
      if (count_ == max_size_) {
        return false;
      }
      // The first free slot follows the newest item. Said to be rare, the
      // wrap is laid out away from the loop of a run of enqueues, which
      // otherwise jumped away and back for every item.
      std::size_t slot = front_ + count_;
      if (slot >= max_size_) [[unlikely]] {
        slot -= max_size_;
      }
      if constexpr (nothrow_copy) {
        // The item's copy comes last: a small item (one byte, say) may alias
        // anything, and written first it would make the count be read again.
        ++count_;
        items_[slot].store(item);
      } else {
        // If the copy throws, only a slot outside the held range has been touched.
        items_[slot].store(item);
        ++count_;
      }
      return true;
    }
    [[nodiscard]] bool try_dequeue(Element& item) {
      if (count_ == 0) {
        return false;
      }
      const std::size_t slot = front_;
      if constexpr (nothrow_copy) {
        front_ = next(slot);
        --count_;
        item = items_[slot].load();
      } else {
        // Deliver before moving on, so a throwing copy leaves the queue as it was.
        item = items_[slot].load();
        front_ = next(slot);
        --count_;
      }
      return true;
    }

    [[nodiscard]] std::int32_t max_size() const noexcept { return static_cast<std::int32_t>(max_size_); }

    // Bytes that a queue of max_size items takes from its memory resource,
    // alignment included: a buffer this big is enough. A count whose bytes
    // cannot be counted is refused as the constructor refuses it.
    static constexpr std::size_t storage_bytes(std::size_t max_size) { return slots::bytes_for(max_size); }

  private:
    using slots = detail::fixed_array<detail::slot<Element>>;
    static constexpr bool nothrow_copy =
        std::is_nothrow_copy_constructible_v<Element> && std::is_nothrow_copy_assignable_v<Element>;

    [[nodiscard]] std::size_t next(std::size_t slot) const noexcept {
      return slot + 1 == max_size_ ? 0 : slot + 1;
    }

    // Slots are counted from 0 here. The held items are the count_ slots from
    // front_ upward, wrapping at max_size_. Only the oldest item's slot and
    // the count are kept: one index to move for each enqueue or dequeue.
    std::size_t max_size_;
    std::size_t count_ = 0;
    std::size_t front_ = 0;
    slots items_;
  };
};

} // namespace korvant
