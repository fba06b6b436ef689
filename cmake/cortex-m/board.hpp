// What a program on a Cortex-M board under QEMU has of it (startup.cpp): the
// host's console and exit through semihosting, and the core's SysTick timer,
// whose interrupt calls extern "C" systick_handler().
#pragma once

#include <cstdint>

namespace board {
// Writes text, ended by a NUL, to the host's console.
void write(const char* text);
// Ends the run: QEMU's exit status 0 when passed, else 1.
[[noreturn]] void exit(bool passed);
// SysTick interrupts every cycles processor cycles, until stopped.
void start_timer(std::uint32_t cycles);
void stop_timer();
} // namespace board
