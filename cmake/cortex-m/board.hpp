// What a program on a Cortex-M board under QEMU has of it (startup.cpp): the
// host's console and exit through semihosting, and the core's SysTick timer,
// whose interrupt calls extern "C" systick_handler().
#pragma once

#include <concepts> // std::integral
#include <cstdint>

namespace board {
// Writes text, ended by a NUL, to the host's console.
void write(const char* text);
// Writes a number in decimal, a minus sign first when it is negative.
void write_number(std::int64_t number);
// The same as write: write(42), write(-7), whatever the integer's type.
template <std::integral Number>
void write(Number number) {
  write_number(static_cast<std::int64_t>(number));
}
// Ends the run: QEMU's exit status 0 when passed, else 1.
[[noreturn]] void exit(bool passed);
// SysTick interrupts every cycles processor cycles, until stopped.
void start_timer(std::uint32_t cycles);
void stop_timer();
} // namespace board
