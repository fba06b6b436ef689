// korvant - a 32-bit index that one side of the hand-off queue publishes and the other reads
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <atomic>  // std::atomic, std::memory_order
#include <cstdint> // std::uint32_t

namespace korvant {

// Where the two sides of a hand-off queue run, as the queue is told.
//
// several_cores, the default: anywhere, two threads on two cores included.
// Each side's index is a lock-free std::atomic<std::uint32_t>, or, on
// ARMv6-M (Cortex-M0, M0+, M1), where compilers do not call 32-bit atomics
// lock-free though its aligned word loads and stores are single-copy
// atomic, a plain word with a data memory barrier (dmb) on each side of the
// hand-over: the same instructions g++ emits for the atomic there, without
// the library call clang would make.
//
// one_core: an interrupt handler and the code it interrupts, on one core.
// An interrupt sees every store of the code it interrupts, so the hand-over
// needs only the compiler's ordering (std::atomic_signal_fence), no barrier
// instruction: smaller and faster on a core without caches. It is refused
// where its assumption cannot hold: on a build for an operating system,
// which runs threads on several cores, and where KORVANT_SEVERAL_CORES is
// defined (a bare-metal build for a multi-core chip, such as RP2040).
enum class handoff_cores : unsigned char { several_cores, one_core };

namespace detail {

// Whether this build runs code on a single core: bare metal, with no
// declaration of several cores.
#if KORVANT_DETAIL_BARE_METAL && !defined(KORVANT_SEVERAL_CORES)
inline constexpr bool single_core_build = true;
#else
inline constexpr bool single_core_build = false;
#endif

#if defined(__ARM_ARCH_6M__)
inline constexpr bool plain_word_atomics = true;
#else
inline constexpr bool plain_word_atomics = false;
#endif

// An index written by one side and read by the other, loaded and stored
// with the orders std::atomic takes.
template <handoff_cores Cores, bool Atomic = Cores == handoff_cores::several_cores&&
                                                          std::atomic<std::uint32_t>::is_always_lock_free>
class shared_index {
public:
  constexpr explicit shared_index(std::uint32_t value) noexcept : value_(value) {}
  [[nodiscard]] std::uint32_t load(std::memory_order order) const noexcept { return value_.load(order); }
  void store(std::uint32_t value, std::memory_order order) noexcept { value_.store(value, order); }

private:
  std::atomic<std::uint32_t> value_;
};

// A plain word with the ordering its cores need around each hand-over.
template <handoff_cores Cores>
class shared_index<Cores, false> {
  static_assert(Cores == handoff_cores::one_core || plain_word_atomics,
                "the hand-off queue needs 32-bit loads and stores that are atomic: a lock-free "
                "std::atomic<std::uint32_t>, or an ARMv6-M core");
  static_assert(Cores == handoff_cores::several_cores || single_core_build,
                "a one_core hand-off queue relies on its two sides sharing one core (an interrupt and the "
                "code it interrupts); this build may run them on several (an operating system's threads, "
                "or KORVANT_SEVERAL_CORES): use handoff_cores::several_cores");

public:
  constexpr explicit shared_index(std::uint32_t value) noexcept : value_(value) {}
  [[nodiscard, gnu::always_inline]] std::uint32_t load(std::memory_order order) const noexcept {
    const std::uint32_t value = value_;
    if (order != std::memory_order_relaxed) {
      fence();
    }
    return value;
  }
  [[gnu::always_inline]] void store(std::uint32_t value, std::memory_order order) noexcept {
    if (order != std::memory_order_relaxed) {
      fence();
    }
    value_ = value;
  }

private:
  // Inline always: built for size, a call of an empty function is kept.
  [[gnu::always_inline]] static void fence() noexcept {
    if constexpr (Cores == handoff_cores::one_core) {
      std::atomic_signal_fence(std::memory_order_seq_cst);
    } else {
      std::atomic_thread_fence(std::memory_order_seq_cst);
    }
  }

  volatile std::uint32_t value_;
};

} // namespace detail
} // namespace korvant
