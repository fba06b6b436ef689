// What the test firmware's checks use of the board: the host's console and
// exit through semihosting, and the core's SysTick timer.
#pragma once

#include <cstdint>

namespace board {
void write(const char* text);
[[noreturn]] void exit(bool passed);
// SysTick interrupts every cycles processor cycles, until stopped.
void start_timer(std::uint32_t cycles);
void stop_timer();
} // namespace board
