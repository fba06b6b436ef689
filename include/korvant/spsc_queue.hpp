// korvant - a bounded queue between one producer and one consumer, lock-free and wait-free
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <atomic>
#include <concepts> // std::copyable, std::same_as
#include <cstddef>  // std::size_t
#include <cstdint>  // std::int32_t, std::uint32_t
#include <span>
#include <type_traits>

#if !defined(KORVANT_NO_MEMORY_RESOURCE)
#include <korvant/detail/fixed_array.hpp> // queue_type's slots
#endif
#include <korvant/detail/shared_index.hpp>
#include <korvant/detail/slot.hpp>
#include <korvant/detail/storage.hpp>
#include <korvant/error.hpp>
#include <korvant/ranged.hpp>

namespace korvant {
namespace detail {

// The bytes that two cores must not both write where there are caches to
// share, 0 where there are none. A cache line is 64 bytes on the hosts
// korvant builds for, but their caches also fetch lines in pairs, and a pair
// written from both sides moves between the cores as one line would: the
// hand-off queue measured nearly twice as fast with 128 as with 64. A
// microcontroller has no caches: there each field takes only its own word.
#if KORVANT_DETAIL_BARE_METAL
inline constexpr std::size_t shared_line_bytes = 0;
inline constexpr std::size_t side_alignment = alignof(std::uint32_t);
#else
inline constexpr std::size_t shared_line_bytes = 128;
inline constexpr std::size_t side_alignment = shared_line_bytes;
#endif

// What a side does after it has looked at the other side's index and found
// the queue full (or empty): a spin-wait hint. A caller that fails usually
// tries again at once, and every look takes the line the other side is
// writing away from it; the hint spaces the looks out (some tens of cycles)
// and lets the other side get on. Nothing to wait for on a microcontroller,
// where the other side is an interrupt that has either run or not.
inline void after_failed_look() noexcept {
#if KORVANT_DETAIL_BARE_METAL
#elif defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#endif
}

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
//   producer only    try_enqueue, enqueue, enqueue_some, claim_some, publish
//   consumer only    try_dequeue, dequeue, dequeue_some, front, try_front,
//                    peek_some, release, clear
//   either side      empty, full, length (exact at the moment the other
//                    side's index is read), max_size
// Two producers, or two consumers, at once are a data race. Every operation
// takes a bounded number of steps whatever the other side does (wait-free),
// never blocks and never allocates; a try that fails has waited for one
// spin-wait hint (some tens of cycles, nothing on a microcontroller). An
// item is handed over with release and acquire on the side's index: all the
// producer did before enqueueing it is visible to the consumer once it has
// dequeued it.
//
// Cores says where the two sides run (shared_index.hpp): several_cores, the
// default, anywhere; one_core, an interrupt and the code it interrupts on
// one core, with no barrier instruction, refused where that cannot hold.
template <std::copyable Element, instance Site = instance::anonymous("QUEUE"),
          handoff_cores Cores = handoff_cores::several_cores>
struct spsc_queue {
  using element_type = Element;

  // enqueue on a full queue.
  using overflow = instance_error<Site, "OVERFLOW", detail::spsc_queue_unit>;
  // dequeue on an empty queue.
  using underflow = instance_error<Site, "UNDERFLOW", detail::spsc_queue_unit>;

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
    // default resource) and never resized. A max_size outside 1 ..
    // 2147483647 is a constraint_error at the caller's place, naming it.
    template <typename Resource>
    requires(Extent == dynamic_extent) basic_queue_type(item_room max_size, Resource* resource)
        : max_size_{max_size.size()}, items_(max_size_.value + gap, resource) {}
    explicit basic_queue_type(item_room max_size) requires(Extent == dynamic_extent)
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
        raise(overflow(KORVANT_DETAIL_HERE));
      }
    }

    // Consumer. Removes the oldest item and delivers it in item, which is
    // written only on success. Raises underflow when empty; the queue and
    // item are then unchanged.
    void dequeue(Element& item) {
      if (!try_dequeue(item)) {
        raise(underflow(KORVANT_DETAIL_HERE));
      }
    }

    // Producer. enqueue, false and nothing changed where it raises: the queue
    // was full when looked at. A throwing copy of item leaves the queue as it
    // was: the item is published only after it is in its slot.
    [[nodiscard]] bool try_enqueue(const Element& item) {
      const std::uint32_t tail = producer_.tail.load(std::memory_order_relaxed);
      if (tail == producer_.limit) {
        // Full by the last look at the consumer's index: look again.
        producer_.limit = full_at(consumer_.head.load(std::memory_order_acquire));
        if (tail == producer_.limit) {
          detail::after_failed_look();
          return false;
        }
      }
      put(items_[tail], item);
      producer_.tail.store(next(tail), std::memory_order_release);
      return true;
    }

    // Consumer. dequeue, false and nothing changed where it raises: the queue
    // was empty when looked at. A throwing copy leaves the item in the queue.
    [[nodiscard]] bool try_dequeue(Element& item) {
      const std::uint32_t head = consumer_.head.load(std::memory_order_relaxed);
      if (head == consumer_.tail_seen) {
        // Empty by the last look at the producer's index: look again.
        consumer_.tail_seen = producer_.tail.load(std::memory_order_acquire);
        if (head == consumer_.tail_seen) {
          detail::after_failed_look();
          return false;
        }
      }
      item = get(items_[head]);
      consumer_.head.store(next(head), std::memory_order_release);
      return true;
    }

    // Consumer. The oldest item, left in the queue: the producer never
    // writes the slot of an item it has published, so the item stays as it
    // is until the consumer takes it or clears the queue. Raises underflow
    // when the queue was empty when looked at.
    [[nodiscard]] const Element& front() {
      const Element* const oldest = try_front();
      if (oldest == nullptr) {
        raise(underflow(KORVANT_DETAIL_HERE));
      }
      return *oldest;
    }
    // Consumer. front, or null where it raises.
    [[nodiscard]] const Element* try_front() noexcept {
      const std::uint32_t head = consumer_.head.load(std::memory_order_relaxed);
      if (head == consumer_.tail_seen) {
        consumer_.tail_seen = producer_.tail.load(std::memory_order_acquire);
        if (head == consumer_.tail_seen) {
          detail::after_failed_look();
          return nullptr;
        }
      }
      return &get(items_[head]);
    }

    // Producer. Adds the first items of items, oldest first, as many as there
    // is room for, and publishes them at once: the consumer sees all of them
    // or none. Returns how many: fewer than given only when the queue was
    // full at some moment during the call, 0 only then (or for no items).
    // Where a copy throws, none is added and the queue is as it was.
    [[nodiscard]] std::int32_t enqueue_some(std::span<const Element> items) {
      const std::uint32_t tail = producer_.tail.load(std::memory_order_relaxed);
      std::uint32_t room = distance(tail, producer_.limit);
      if (room < items.size()) {
        producer_.limit = full_at(consumer_.head.load(std::memory_order_acquire));
        room = distance(tail, producer_.limit);
        if (room == 0 && !items.empty()) {
          detail::after_failed_look();
          return 0;
        }
      }
      const std::uint32_t count = room < items.size() ? room : static_cast<std::uint32_t>(items.size());
      // In two stretches, up to the end of the ring and on from its start:
      // loops a compiler can turn into block copies.
      const std::uint32_t to_end = ring() - tail < count ? ring() - tail : count;
      for (std::uint32_t i = 0; i < to_end; ++i) {
        put(items_[tail + i], items[i]);
      }
      for (std::uint32_t i = to_end; i < count; ++i) {
        put(items_[i - to_end], items[i]);
      }
      producer_.tail.store(forward(tail, count), std::memory_order_release);
      return static_cast<std::int32_t>(count);
    }

    // Consumer. Removes the oldest items, as many as into has room for and
    // the queue holds, into the first elements of into, and gives their
    // slots back at once. Returns how many: fewer than asked only when the
    // queue held no more at some moment during the call, 0 only when it was
    // empty (or into is). Where a copy throws, none is removed: the queue is
    // as it was, and into may hold some of the items copied before.
    [[nodiscard]] std::int32_t dequeue_some(std::span<Element> into) {
      const std::uint32_t head = consumer_.head.load(std::memory_order_relaxed);
      std::uint32_t ready = distance(head, consumer_.tail_seen);
      if (ready < into.size()) {
        consumer_.tail_seen = producer_.tail.load(std::memory_order_acquire);
        ready = distance(head, consumer_.tail_seen);
        if (ready == 0 && !into.empty()) {
          detail::after_failed_look();
          return 0;
        }
      }
      const std::uint32_t count = ready < into.size() ? ready : static_cast<std::uint32_t>(into.size());
      const std::uint32_t to_end = ring() - head < count ? ring() - head : count;
      for (std::uint32_t i = 0; i < to_end; ++i) {
        into[i] = get(items_[head + i]);
      }
      for (std::uint32_t i = to_end; i < count; ++i) {
        into[i] = get(items_[i - to_end]);
      }
      consumer_.head.store(forward(head, count), std::memory_order_release);
      return static_cast<std::int32_t>(count);
    }

    // Zero-copy runs, for items trivial to make and to drop: the producer
    // fills slots in place and publishes them, the consumer reads them in
    // place and gives them back, each side with one publication a run. A
    // DMA-complete interrupt claims the free slots, has them filled (or
    // copies the finished buffer in once), and publishes what it got.

    // Producer. Up to count free slots after the newest item, contiguous in
    // the ring (fewer where the queue has less room, or the ring's end comes
    // first: claim again after publishing for the rest), to be filled in
    // place; empty when the queue is full. The consumer sees none of them
    // until publish. A later claim gives the same slots again until then.
    [[nodiscard]] std::span<Element> claim_some(std::size_t count) noexcept
        requires(detail::slot_kind_of<Element> == detail::slot_kind::plain) {
      const std::uint32_t tail = producer_.tail.load(std::memory_order_relaxed);
      std::uint32_t room = distance(tail, producer_.limit);
      if (room < count) {
        producer_.limit = full_at(consumer_.head.load(std::memory_order_acquire));
        room = distance(tail, producer_.limit);
      }
      const std::uint32_t given = run_from(tail, room, count);
      producer_.claimed = given;
      return {&items_[tail], given};
    }
    // Producer. Publishes the first count slots of the last claim (at most
    // as many as it gave) as the newest items, all at once.
    void publish(std::size_t count) noexcept
        requires(detail::slot_kind_of<Element> == detail::slot_kind::plain) {
      const std::uint32_t tail = producer_.tail.load(std::memory_order_relaxed);
      const std::uint32_t taken =
          count < producer_.claimed ? static_cast<std::uint32_t>(count) : producer_.claimed;
      producer_.claimed = 0;
      producer_.tail.store(forward(tail, taken), std::memory_order_release);
    }

    // Consumer. Up to count of the oldest items, contiguous in the ring
    // (fewer where the queue holds fewer, or the ring's end comes first), to
    // be read in place: the producer writes none of their slots until they
    // are released. Empty when the queue is empty.
    [[nodiscard]] std::span<const Element> peek_some(std::size_t count) noexcept
        requires(detail::slot_kind_of<Element> == detail::slot_kind::plain) {
      const std::uint32_t head = consumer_.head.load(std::memory_order_relaxed);
      std::uint32_t ready = distance(head, consumer_.tail_seen);
      if (ready < count) {
        consumer_.tail_seen = producer_.tail.load(std::memory_order_acquire);
        ready = distance(head, consumer_.tail_seen);
      }
      const std::uint32_t given = run_from(head, ready, count);
      consumer_.looked = given;
      return {&items_[head], given};
    }
    // Consumer. Removes the first count items of the last look (at most as
    // many as it gave) and gives their slots back to the producer, at once.
    void release(std::size_t count) noexcept
        requires(detail::slot_kind_of<Element> == detail::slot_kind::plain) {
      const std::uint32_t head = consumer_.head.load(std::memory_order_relaxed);
      const std::uint32_t taken =
          count < consumer_.looked ? static_cast<std::uint32_t>(count) : consumer_.looked;
      consumer_.looked = 0;
      consumer_.head.store(forward(head, taken), std::memory_order_release);
    }

    // Consumer. Drops every item the producer has published so far; one it
    // is publishing meanwhile may stay. The slots keep their old contents;
    // none is delivered again. Never fails; constant time.
    void clear() noexcept {
      const std::uint32_t tail = producer_.tail.load(std::memory_order_acquire);
      consumer_.looked = 0;
      consumer_.tail_seen = tail;
      consumer_.head.store(tail, std::memory_order_release);
    }

    // Either side: how many items are held. One of the two indices is the
    // caller's own and does not move during the call, so the count is exact
    // at the moment the other side's index is read.
    [[nodiscard]] std::int32_t length() const noexcept {
      const std::uint32_t head = consumer_.head.load(std::memory_order_acquire);
      const std::uint32_t tail = producer_.tail.load(std::memory_order_acquire);
      return static_cast<std::int32_t>(distance(head, tail));
    }
    [[nodiscard]] bool empty() const noexcept { return length() == 0; }
    [[nodiscard]] bool full() const noexcept { return static_cast<std::size_t>(length()) == max_size_.value; }

    [[nodiscard]] constexpr std::int32_t max_size() const noexcept {
      return static_cast<std::int32_t>(max_size_.value);
    }

    // Bytes that a queue of max_size items takes from its memory resource.
    // A count whose bytes cannot be counted is refused as the plain queue's
    // storage_bytes refuses it, the spare slots included; a count out of
    // range as the constructor refuses it.
    static constexpr std::size_t storage_bytes(item_room max_size) requires(Extent == dynamic_extent) {
      return slots::bytes_for(detail::total_bytes(max_size.size(), gap));
    }

  private:
    // The ring has gap slots more than the capacity, free even when the queue
    // is full, so that the producer then writes more than shared_line_bytes
    // behind the slot the consumer reads: a full queue's two sides never work
    // on one line. The count is the distance from the consumer's index to the
    // producer's, never ambiguous as the ring is longer than the capacity.
    // An item trivial to make and to drop is kept as itself, so that a run
    // of slots is an array of items that claim_some and peek_some can hand
    // out; any other in a slot.
    static constexpr bool in_place = detail::slot_kind_of<Element> == detail::slot_kind::plain;
    using cell = std::conditional_t<in_place, Element, detail::slot<Element>>;
    static constexpr void put(cell& into, const Element& item) {
      if constexpr (in_place) {
        into = item;
      } else {
        into.store(item);
      }
    }
    [[nodiscard]] static constexpr const Element& get(const cell& from) noexcept {
      if constexpr (in_place) {
        return from;
      } else {
        return from.load();
      }
    }
    // Of the available slots (or items) from at, as many as count asks that
    // lie before the ring's end: a run for claim_some or peek_some. One that
    // finds none it wanted waits a moment, as a failed try does.
    [[nodiscard]] std::uint32_t run_from(std::uint32_t at, std::uint32_t available,
                                         std::size_t count) const noexcept {
      std::uint32_t given = ring() - at < available ? ring() - at : available;
      given = count < given ? static_cast<std::uint32_t>(count) : given;
      if (given == 0 && count != 0) {
        detail::after_failed_look();
      }
      return given;
    }
    static constexpr std::size_t gap = detail::shared_line_bytes / sizeof(cell) + 1;
    // Each slot is written before it is read. Slots from a resource start on
    // a line of their own and fill their last, wherever the resource puts
    // them: an item of a line's size then lies in one line, not two (an
    // item split across two lines moves between the cores as two), and no
    // other data shares a line with a slot. Inside the object they lie at
    // its start, which the sides' alignment aligns.
    static constexpr std::size_t slot_alignment = alignof(cell) > detail::side_alignment
                                                      ? alignof(cell)
                                                      : detail::side_alignment;
    using slots =
        std::conditional_t<Extent == dynamic_extent, detail::fixed_array<cell, false, slot_alignment>,
                           detail::written_array_for<cell, Extent + gap>>;
    using index = detail::shared_index<Cores>;

    [[nodiscard]] std::uint32_t ring() const noexcept {
      return static_cast<std::uint32_t>(max_size_.value + gap);
    }
    // The steps from slot from forward to slot to.
    [[nodiscard]] std::uint32_t distance(std::uint32_t from, std::uint32_t to) const noexcept {
      return to >= from ? to - from : to + ring() - from;
    }
    // The slot steps after slot, steps being at most the capacity. The ring
    // may be longer than 2^31 slots, so slot + steps could pass 2^32: the
    // wrap is decided from the slots left before the ring's end instead.
    [[nodiscard]] std::uint32_t forward(std::uint32_t slot, std::size_t steps) const noexcept {
      const std::uint32_t to_end = ring() - slot;
      const auto step = static_cast<std::uint32_t>(steps);
      return step >= to_end ? step - to_end : slot + step;
    }
    // The producer's slot where the queue is full, the consumer being at
    // head: max_size steps on. In one comparison with constants (head + max_size
    // passes the ring's end exactly when head is past the gap), for the
    // producer's loop around try_enqueue keeps its values in registers when
    // it finds the queue full: a value put on the stack there shares its
    // line with whatever the caller keeps beside it, which may be what the
    // consumer reads the queue's address from.
    [[nodiscard]] std::uint32_t full_at(std::uint32_t head) const noexcept {
      return head >= gap ? head - static_cast<std::uint32_t>(gap)
                         : head + static_cast<std::uint32_t>(max_size_.value);
    }
    // The slot after slot: one step never passes 2^32.
    [[nodiscard]] std::uint32_t next(std::uint32_t slot) const noexcept {
      return slot + 1 == ring() ? 0 : slot + 1;
    }

    // Each side publishes its index on a line of its own, and keeps what it
    // last saw of the other side's index on another: looked at again only
    // when the queue seems full (or empty), so that most calls touch no line
    // the other side reads, and a look does not take the line the other side
    // publishes on for the price of a private store.
    struct alignas(detail::side_alignment) producer_side {
      index tail{0}; // the slot the next item goes to: written by the producer only
      // Where the queue is full, by the last look at the consumer's index.
      alignas(detail::side_alignment) std::uint32_t limit = 0;
      std::uint32_t claimed = 0; // slots the last claim gave
    };
    struct alignas(detail::side_alignment) consumer_side {
      index head{0}; // the slot the next item comes from: written by the consumer only
      // The producer's index, as last seen.
      alignas(detail::side_alignment) std::uint32_t tail_seen = 0;
      std::uint32_t looked = 0; // items the last look gave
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
