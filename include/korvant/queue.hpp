// korvant - a first-in-first-out queue of fixed capacity, kept in a ring of slots
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <concepts>    // std::copyable, std::same_as
#include <cstddef>     // std::size_t, std::ptrdiff_t
#include <cstdint>     // std::int32_t
#include <iterator>    // std::forward_iterator_tag
#include <type_traits> // std::is_nothrow_copy_constructible_v

#include <korvant/detail/slot.hpp>
#include <korvant/detail/storage.hpp>
#include <korvant/error.hpp>
#include <korvant/ranged.hpp>

#if !defined(KORVANT_NO_MEMORY_RESOURCE) // queue_type: storage from a memory resource
#include <memory_resource>               // std::pmr::memory_resource

#include <korvant/detail/fixed_array.hpp>
#endif

namespace korvant {

// One instance of the generic queue: its element type, its errors and its
// queue classes. Site names the instance in its errors' full names and
// messages.
//
//   using jobs = korvant::queue<job, korvant::instance{"APP.JOBS"}>;
//   jobs::queue_type pending{64};          // capacity at creation
//   jobs::inline_queue_type<64> waiting;   // capacity fixed, storage inside
//   pending.enqueue(next);                 // jobs::overflow when 64 are waiting
//
// queue_type takes its storage from a memory resource. Firmware that wants
// nothing of <memory_resource> defines KORVANT_NO_MEMORY_RESOURCE before the
// first korvant header: queue_type is then declared but not defined, and the
// inline form is all there is.
template <std::copyable Element, instance Site = instance::anonymous("QUEUE")>
struct queue {
  using element_type = Element;

  // enqueue on a full queue.
  using overflow = instance_error<Site, "OVERFLOW", detail::queue_unit>;
  // dequeue on an empty queue.
  using underflow = instance_error<Site, "UNDERFLOW", detail::queue_unit>;

  // The queue itself, for either extent: Extent items inside the object, or
  // (dynamic_extent) a capacity given at creation and slots from a memory
  // resource. Neither copied nor moved. Usable in constant expressions where
  // Element is, and, with storage inside, a constinit object needs no
  // constructor at start-up: a new queue is all zeroes.
  template <std::size_t Extent>
  class basic_queue_type {
  public:
    using unit_type = queue;
    // The capacity when fixed at compile time, else dynamic_extent.
    static constexpr std::size_t extent = Extent;

    constexpr basic_queue_type() noexcept requires(Extent != dynamic_extent) = default;

    // Storage for max_size items, taken here from resource and never resized.
    // A max_size outside 1 .. 2147483647 is a constraint_error at the
    // caller's place, naming it ("room for 0 items: at least 1").
    template <typename Resource>
    requires(Extent == dynamic_extent) basic_queue_type(item_room max_size, Resource* resource)
        : max_size_{max_size.size()}, items_(max_size_.value, resource) {}

    // No copy or move is declared: the forms with storage inside the object
    // copy as values (a constexpr function may return one); the forms over a
    // memory resource neither copy nor move, their arrays owning what they
    // took from it.

    // Empties the queue. The slots keep their old contents; none is delivered again.
    // Constant time, never fails.
    constexpr void clear() noexcept {
      count_ = 0;
      front_ = 0;
    }

    // Adds item as the newest item. Raises overflow when full; the queue is
    // then unchanged. Constant time; copies item once, allocates nothing.
    constexpr void enqueue(const Element& item) {
      if (!try_enqueue(item)) {
        raise(overflow(KORVANT_DETAIL_HERE));
      }
    }

    // Removes the oldest item and delivers it in item, which is written only
    // on success. Raises underflow when empty; the queue and item are then
    // unchanged. Constant time.
    constexpr void dequeue(Element& item) {
      if (!try_dequeue(item)) {
        raise(underflow(KORVANT_DETAIL_HERE));
      }
    }

    [[nodiscard]] constexpr bool full() const noexcept { return count_ == max_size_.value; }
    [[nodiscard]] constexpr bool empty() const noexcept { return count_ == 0; }
    // How many items are held. Constant time.
    [[nodiscard]] constexpr std::int32_t length() const noexcept { return static_cast<std::int32_t>(count_); }

    // The oldest item, left in the queue. Raises underflow when empty. The
    // reference is good until the queue next changes.
    [[nodiscard]] constexpr const Element& front() const {
      if (count_ == 0) {
        raise(underflow(KORVANT_DETAIL_HERE));
      }
      return items_[front_].load();
    }
    // The oldest item, or null when the queue is empty; good until the queue
    // next changes.
    [[nodiscard]] constexpr const Element* try_front() const noexcept {
      return count_ == 0 ? nullptr : &items_[front_].load();
    }

    // The items held, from the oldest to the newest, without taking them:
    // a forward range, for range-for and the <ranges> algorithms. Any change
    // to the queue ends the walk: its iterators are not to be used after.
    class iterator {
    public:
      using iterator_concept = std::forward_iterator_tag;
      using iterator_category = std::forward_iterator_tag;
      using value_type = Element;
      using difference_type = std::ptrdiff_t;
      using pointer = const Element*;
      using reference = const Element&;

      constexpr iterator() noexcept = default;
      constexpr const Element& operator*() const noexcept { return queue_->at(step_); }
      constexpr const Element* operator->() const noexcept { return &queue_->at(step_); }
      constexpr iterator& operator++() noexcept {
        ++step_;
        return *this;
      }
      constexpr iterator operator++(int) noexcept {
        iterator before = *this;
        ++step_;
        return before;
      }
      friend constexpr bool operator==(const iterator& a, const iterator& b) noexcept {
        return a.step_ == b.step_;
      }

    private:
      friend class basic_queue_type;
      constexpr iterator(const basic_queue_type* queue, std::size_t step) noexcept
          : queue_(queue), step_(step) {}
      const basic_queue_type* queue_ = nullptr;
      std::size_t step_ = 0; // items from the oldest
    };
    using const_iterator = iterator;
    [[nodiscard]] constexpr iterator begin() const noexcept { return {this, 0}; }
    [[nodiscard]] constexpr iterator end() const noexcept { return {this, count_}; }

    // enqueue and dequeue for callers that ask instead of catching: false,
    // and nothing changed, where those raise.
    [[nodiscard]] constexpr bool try_enqueue(const Element& item) {
      if (count_ == max_size_.value) {
        return false;
      }
      // The first free slot follows the newest item. Said to be rare, the
      // wrap is laid out away from the loop of a run of enqueues, which
      // otherwise jumped away and back for every item.
      std::size_t slot = front_ + count_;
      if (slot >= max_size_.value) [[unlikely]] {
        slot -= max_size_.value;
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
    [[nodiscard]] constexpr bool try_dequeue(Element& item) {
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

    [[nodiscard]] constexpr std::int32_t max_size() const noexcept {
      return static_cast<std::int32_t>(max_size_.value);
    }

  private:
    static constexpr bool nothrow_copy =
        std::is_nothrow_copy_constructible_v<Element> && std::is_nothrow_copy_assignable_v<Element>;

    [[nodiscard]] constexpr std::size_t next(std::size_t slot) const noexcept {
      return slot + 1 == max_size_.value ? 0 : slot + 1;
    }
    // The item step places after the oldest, step being below the count.
    [[nodiscard]] constexpr const Element& at(std::size_t step) const noexcept {
      const std::size_t slot = front_ + step;
      return items_[slot >= max_size_.value ? slot - max_size_.value : slot].load();
    }

    // Slots are counted from 0 here. The held items are the count_ slots from
    // front_ upward, wrapping at the capacity. Only the oldest item's slot and
    // the count are kept: one index to move for each enqueue or dequeue. The
    // two are not side by side: a dequeue writes both, and a compiler (g++ at
    // -O2) made the two writes one of sixteen bytes, which the next enqueue's
    // read of one could not take its value from at once (a queue moving one
    // item in and one out took 4.7 ns an item where it takes 1).
    [[no_unique_address]] detail::capacity<Extent> max_size_;
    std::size_t count_ = 0;
    detail::array_for<detail::slot<Element>, Extent> items_;
    std::size_t front_ = 0;
  };

  // Capacity items inside the object.
  template <std::size_t Capacity>
  using inline_queue_type = basic_queue_type<Capacity>;

  // The queue with a capacity given at creation: the polymorphic class, with
  // the operations above as its virtual operations (defined below).
  class queue_type;
};

// Q is a queue of the instance Queue, in either form.
template <typename Q, typename Queue>
concept queue_of = requires {
  typename Q::unit_type;
}
&&std::same_as<typename Q::unit_type, Queue>;

} // namespace korvant

#if !defined(KORVANT_NO_MEMORY_RESOURCE)

namespace korvant {

// The queue with a capacity given at creation: storage for max_size items
// from a memory resource, and the queue's operations as its virtual
// operations, in the order clear, enqueue, dequeue, full, empty. Each one is
// basic_queue_type's; see there for what they do.
template <std::copyable Element, instance Site>
class queue<Element, Site>::queue_type {
public:
  using unit_type = queue;
  static constexpr std::size_t extent = dynamic_extent;

  // Storage for max_size items, taken here from resource and never resized.
  // A max_size outside 1 .. 2147483647 is a constraint_error at the
  // caller's place, naming it.
  explicit queue_type(item_room max_size,
                      std::pmr::memory_resource* resource = std::pmr::get_default_resource())
      : ring_(max_size, resource) {}

  queue_type(const queue_type&) = delete;
  queue_type& operator=(const queue_type&) = delete;
  queue_type(queue_type&&) = delete;
  queue_type& operator=(queue_type&&) = delete;
  virtual ~queue_type() = default;

  virtual void clear() noexcept { ring_.clear(); }
  virtual void enqueue(const Element& item) { ring_.enqueue(item); }
  virtual void dequeue(Element& item) { ring_.dequeue(item); }
  [[nodiscard]] virtual bool full() const noexcept { return ring_.full(); }
  [[nodiscard]] virtual bool empty() const noexcept { return ring_.empty(); }

  [[nodiscard]] bool try_enqueue(const Element& item) { return ring_.try_enqueue(item); }
  [[nodiscard]] bool try_dequeue(Element& item) { return ring_.try_dequeue(item); }

  [[nodiscard]] std::int32_t max_size() const noexcept { return ring_.max_size(); }
  [[nodiscard]] std::int32_t length() const noexcept { return ring_.length(); }
  [[nodiscard]] const Element& front() const { return ring_.front(); }
  [[nodiscard]] const Element* try_front() const noexcept { return ring_.try_front(); }

  using iterator = typename basic_queue_type<dynamic_extent>::iterator;
  using const_iterator = iterator;
  [[nodiscard]] iterator begin() const noexcept { return ring_.begin(); }
  [[nodiscard]] iterator end() const noexcept { return ring_.end(); }

  // Bytes that a queue of max_size items takes from its memory resource,
  // alignment included: a buffer this big is enough. A count whose bytes
  // cannot be counted is refused as the constructor refuses it, and so is a
  // count out of range.
  static constexpr std::size_t storage_bytes(item_room max_size) {
    return detail::fixed_array<detail::slot<Element>>::bytes_for(max_size.size());
  }

private:
  basic_queue_type<dynamic_extent> ring_;
};

} // namespace korvant

#endif // !defined(KORVANT_NO_MEMORY_RESOURCE)
