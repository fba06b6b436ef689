// korvant - storage taken once from a memory resource and never resized
#pragma once

#include <cstddef>
#include <cstring> // std::memset
#include <limits>
#include <memory>          // std::uninitialized_value_construct_n, std::destroy_n
#include <memory_resource> // std::pmr::memory_resource
#include <type_traits>
#include <utility> // std::exchange

#include <korvant/detail/storage.hpp>

namespace korvant::detail {

// Elements that zeroed memory makes as value-initialisation would: trivially
// default constructible ones, and those that say so (an implicit-lifetime type,
// trivially copyable and destructible, whose new value is all zero bytes).
template <typename T>
concept zero_filled = std::is_trivially_default_constructible_v<T> ||
    (std::is_trivially_copyable_v<T>&& std::is_trivially_destructible_v<T>&& requires {
      requires T::zero_bytes_are_new;
    });

// count value-initialised elements, allocated at construction from resource
// and given back at destruction. Nothing in between allocates. With Zeroed
// false, elements trivial to make are left as the resource gives them, for a
// container that writes each before it reads it. Align, when more than the
// element's, is where the elements start, and their bytes are rounded up to
// it: storage whose lines are its own, nothing else's.
template <typename T, bool Zeroed, std::size_t Align>
requires std::is_nothrow_default_constructible_v<T>
class fixed_array {
  static_assert(Align >= alignof(T) && (Align & (Align - 1)) == 0, "an alignment is a power of two");

public:
  fixed_array(std::size_t count, std::pmr::memory_resource* resource)
      : resource_(resource), count_(count), data_(allocate(count, resource)) {
    if constexpr (!Zeroed && std::is_trivially_default_constructible_v<T>) {
      // Made by allocation: an implicit-lifetime type needs no more.
    } else if constexpr (zero_filled<T>) {
      // Value-initialising such elements is zeroing them; one memset does it
      // where an element-wise loop would not be turned into one.
      std::memset(static_cast<void*>(data_), 0, count_ * sizeof(T));
    } else {
      std::uninitialized_value_construct_n(data_, count_);
    }
  }

  // Takes other's elements, leaving it with none. (Not a move constructor:
  // a container's own move says what else a move hands on and resets.)
  fixed_array(take_storage_t /*tag*/, fixed_array& other) noexcept
      : resource_(other.resource_), count_(std::exchange(other.count_, 0)),
        data_(std::exchange(other.data_, nullptr)) {}

  fixed_array(const fixed_array&) = delete;
  fixed_array& operator=(const fixed_array&) = delete;
  fixed_array(fixed_array&&) = delete;
  fixed_array& operator=(fixed_array&&) = delete;

  ~fixed_array() {
    if (data_ != nullptr) {
      std::destroy_n(data_, count_);
      resource_->deallocate(data_, rounded(count_ * sizeof(T)), Align);
    }
  }

  // The resource of the containers whose creator names none.
  static std::pmr::memory_resource* default_resource() noexcept { return std::pmr::get_default_resource(); }

  T& operator[](std::size_t index) noexcept { return data_[index]; }
  const T& operator[](std::size_t index) const noexcept { return data_[index]; }
  // The first element, or null once another array has taken them.
  [[nodiscard]] const T* data() const noexcept { return data_; }

  // Bytes that fixed_array(count, ...) takes from its resource, with room to
  // align them wherever a buffer-backed resource is when asked. A count too
  // big to be counted in bytes is refused as the constructor refuses it.
  static constexpr std::size_t bytes_for(std::size_t count) {
    if (count > (std::numeric_limits<std::size_t>::max() - 2 * Align) / sizeof(T)) {
      raise_bad_array_length();
    }
    return rounded(count * sizeof(T)) + Align - 1;
  }

private:
  // Bytes rounded up to the alignment; never past the size_t range, as the
  // counts are checked first.
  static constexpr std::size_t rounded(std::size_t bytes) noexcept {
    return (bytes + Align - 1) & ~(Align - 1);
  }
  static T* allocate(std::size_t count, std::pmr::memory_resource* resource) {
    if (count > (std::numeric_limits<std::size_t>::max() - Align) / sizeof(T)) {
      detail::raise_bad_array_length();
    }
    return static_cast<T*>(resource->allocate(rounded(count * sizeof(T)), Align));
  }

  std::pmr::memory_resource* resource_;
  std::size_t count_;
  T* data_;
};

} // namespace korvant::detail
