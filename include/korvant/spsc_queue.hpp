// korvant - a bounded queue between one producer and one consumer, lock-free and wait-free
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <atomic>
#include <concepts> // std::copyable, std::same_as
#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t, std::uint32_t

#if !defined(KORVANT_NO_MEMORY_RESOURCE)
#include <korvant/detail/fixed_array.hpp> // queue_type's slots
#endif
#include <korvant/detail/slot.hpp>
#include <korvant/detail/storage.hpp>
#include <korvant/error.hpp>
#include <korvant/ranged.hpp>

namespace korvant {
namespace detail {

// The two sides' counters sit on separate cache lines where there are caches
// to share, so that the producer's stores do not evict the consumer's line
// and the other way round. A microcontroller has none: there each side takes
// only its own three words.
#if KORVANT_DETAIL_BARE_METAL
inline constexpr std::size_t side_alignment = alignof(std::uint32_t);
#else
inline constexpr std::size_t side_alignment = 64;
#endif

} // namespace detail

// One instance of the hand-off queue: a first-in-first-out queue of fixed
// capacity between exactly one producer (a thread, or an interrupt handler)
// and exactly one consumer (another thread, or the main loop). Its errors and
// their messages are the queue's (queue.hpp): overflow and underflow, named
// after Site.
//
//   using samples = korvant::spsc_queue<sample, korvant::instance{"APP.SAMPLES"}>;
//   constinit samples::inline_queue_type<64> from_adc;   // storage inside
//   // in the interrupt handler:  (void)from_adc.try_enqueue(read_adc());
//   // in the main loop:          while (from_adc.try_dequeue(next)) { use(next); }
//
// Which side may call what:
//   producer only    try_enqueue, enqueue
//   consumer only    try_dequeue, dequeue, clear
//   either side      empty, full, length (snapshots: true at some moment
//                    during the call), max_size
// Two producers, or two consumers, at once are a data race. Every operation
// takes a bounded number of steps whatever the other side does (wait-free),
// never blocks and never allocates. An item is handed over with release and
// acquire on the side's counter: all the producer did before enqueueing it
// is visible to the consumer once it has dequeued it.
template <std::copyable Element, instance Site = instance::anonymous("QUEUE")>
struct spsc_queue {
  using element_type = Element;

  // enqueue on a full queue.
  using overflow = instance_error<Site, "OVERFLOW", spsc_queue>;
  // dequeue on an empty queue.
  using underflow = instance_error<Site, "UNDERFLOW", spsc_queue>;

  // The queue for either extent: Extent items inside the object, or
  // (dynamic_extent) a capacity given at creation and slots from a memory
  // resource, the storage the other containers take. Neither copied nor
  // moved. A new one is all zeroes: a constinit queue needs no start-up code.
  template <std::size_t Extent>
  class basic_queue_type {
  public:
    using unit_type = spsc_queue;
    static constexpr std::size_t extent = Extent;

    constexpr basic_queue_type() noexcept requires(Extent != dynamic_extent) = default;

    // Storage for max_size items, taken here from resource (by default the
    // default resource) and never resized. A max_size below 1 is a
    // constraint_error at the caller's place.
    template <typename Resource>
    requires(Extent == dynamic_extent) basic_queue_type(positive max_size, Resource* resource)
        : max_size_{static_cast<std::size_t>(max_size.value())}, items_(max_size_.value, resource) {}
    explicit basic_queue_type(positive max_size) requires(Extent == dynamic_extent)
        : basic_queue_type(max_size, slots::default_resource()) {}

    basic_queue_type(const basic_queue_type&) = delete;
    basic_queue_type& operator=(const basic_queue_type&) = delete;
    basic_queue_type(basic_queue_type&&) = delete;
    basic_queue_type& operator=(basic_queue_type&&) = delete;
    ~basic_queue_type() = default;

    // Producer. Adds item as the newest item. Raises overflow when full; the
    // queue is then unchanged. Copies item once.
    void enqueue(const Element& item) {
      if (!try_enqueue(item)) {
        raise(overflow());
      }
    }

    // Consumer. Removes the oldest item and delivers it in item, which is
    // written only on success. Raises underflow when empty; the queue and
    // item are then unchanged.
    void dequeue(Element& item) {
      if (!try_dequeue(item)) {
        raise(underflow());
      }
    }

    // Producer. enqueue, false and nothing changed where it raises: the queue
    // was full when looked at. A throwing copy of item leaves the queue as it
    // was: the item is published only after it is in its slot.
    [[nodiscard]] bool try_enqueue(const Element& item) {
      const std::uint32_t tail = producer_.tail.load(std::memory_order_relaxed);
      if (tail - producer_.head_seen == max_size_.value) {
        // Full by the last look at the consumer's counter: look again.
        producer_.head_seen = consumer_.head.load(std::memory_order_acquire);
        if (tail - producer_.head_seen == max_size_.value) {
          return false;
        }
      }
      const std::uint32_t slot = producer_.slot;
      items_[slot].store(item);
      producer_.slot = next(slot);
      producer_.tail.store(tail + 1, std::memory_order_release);
      return true;
    }

    // Consumer. dequeue, false and nothing changed where it raises: the queue
    // was empty when looked at. A throwing copy leaves the item in the queue.
    [[nodiscard]] bool try_dequeue(Element& item) {
      const std::uint32_t head = consumer_.head.load(std::memory_order_relaxed);
      if (head == consumer_.tail_seen) {
        // Empty by the last look at the producer's counter: look again.
        consumer_.tail_seen = producer_.tail.load(std::memory_order_acquire);
        if (head == consumer_.tail_seen) {
          return false;
        }
      }
      const std::uint32_t slot = consumer_.slot;
      item = items_[slot].load();
      consumer_.slot = next(slot);
      consumer_.head.store(head + 1, std::memory_order_release);
      return true;
    }

    // Consumer. Drops every item the producer has published so far; one it
    // is publishing meanwhile may stay. The slots keep their old contents;
    // none is delivered again. Never fails; one division.
    void clear() noexcept {
      const std::uint32_t head = consumer_.head.load(std::memory_order_relaxed);
      const std::uint32_t tail = producer_.tail.load(std::memory_order_acquire);
      consumer_.tail_seen = tail;
      consumer_.slot = static_cast<std::uint32_t>((consumer_.slot + (tail - head)) % max_size_.value);
      consumer_.head.store(tail, std::memory_order_release);
    }

    // Either side: how many items are held, at some moment during the call.
    [[nodiscard]] std::int32_t length() const noexcept {
      // The consumer's counter first: the producer's, read after, is at least
      // as far on, so the difference is never negative; it may count items
      // published after the first read, so it is held to the capacity.
      const std::uint32_t head = consumer_.head.load(std::memory_order_acquire);
      const std::uint32_t held = producer_.tail.load(std::memory_order_acquire) - head;
      return static_cast<std::int32_t>(held < max_size_.value ? held : max_size_.value);
    }
    [[nodiscard]] bool empty() const noexcept { return length() == 0; }
    [[nodiscard]] bool full() const noexcept { return static_cast<std::size_t>(length()) == max_size_.value; }

    [[nodiscard]] constexpr std::int32_t max_size() const noexcept {
      return static_cast<std::int32_t>(max_size_.value);
    }

    // Bytes that a queue of max_size items takes from its memory resource.
    static constexpr std::size_t storage_bytes(std::size_t max_size) requires(Extent == dynamic_extent) {
      return slots::bytes_for(max_size);
    }

  private:
    using slots = detail::array_for<detail::slot<Element>, Extent>;
    using counter = std::atomic<std::uint32_t>;
    // So that the hand-over is lock-free wherever korvant builds, a Cortex-M4
    // included, where 32-bit atomics are plain loads and stores.
    static_assert(counter::is_always_lock_free, "the hand-off queue needs lock-free 32-bit atomics");

    [[nodiscard]] std::uint32_t next(std::uint32_t slot) const noexcept {
      return slot + 1 == max_size_.value ? 0 : slot + 1;
    }

    // Counters run freely and wrap at 2³²; the capacity is below 2³¹, so
    // their difference is the count. Each side also keeps its own slot and
    // the other side's counter as last seen, looked at again only when the
    // queue seems full (or empty): most calls touch no line of the other side.
    struct alignas(detail::side_alignment) producer_side {
      counter tail{0};             // items published: written by the producer only
      std::uint32_t slot = 0;      // where the next item goes
      std::uint32_t head_seen = 0; // the consumer's counter, as last seen
    };
    struct alignas(detail::side_alignment) consumer_side {
      counter head{0};             // items taken: written by the consumer only
      std::uint32_t slot = 0;      // where the next item comes from
      std::uint32_t tail_seen = 0; // the producer's counter, as last seen
    };

    [[no_unique_address]] detail::capacity<Extent> max_size_;
    slots items_;
    producer_side producer_;
    consumer_side consumer_;
  };

  // A capacity given at creation, storage from a memory resource.
  using queue_type = basic_queue_type<dynamic_extent>;
  // Capacity items inside the object.
  template <std::size_t Capacity>
  using inline_queue_type = basic_queue_type<Capacity>;
};

} // namespace korvant
