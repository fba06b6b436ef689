// korvant - the queue whose capacity is given at creation, its storage from a memory resource
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <concepts>        // std::copyable
#include <cstddef>         // std::size_t
#include <cstdint>         // std::int32_t
#include <memory_resource> // std::pmr::memory_resource

#include <korvant/detail/fixed_array.hpp>
#include <korvant/detail/slot.hpp>
#include <korvant/error.hpp>
#include <korvant/queue.hpp>
#include <korvant/ranged.hpp>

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
  // A max_size below 1 is a constraint_error at the caller's place.
  explicit queue_type(positive max_size,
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
  // cannot be counted is refused as the constructor refuses it.
  static constexpr std::size_t storage_bytes(std::size_t max_size) {
    return detail::fixed_array<detail::slot<Element>>::bytes_for(max_size);
  }

private:
  basic_queue_type<dynamic_extent> ring_;
};

} // namespace korvant
