// The start of a program on a Cortex-M board under QEMU (mps2-an386, a
// Cortex-M4; microbit, a Cortex-M0), for every core from ARMv6-M up: its
// vector table, the reset that lays out memory and runs main (whose return
// is the exit status), and the host's console and exit through semihosting
// (QEMU's -semihosting), with nothing of a C library's start-up.
#include <cstdint>

#include "board.hpp"

extern "C" {
extern std::uint32_t __data_load, __data_start, __data_end, __bss_start, __bss_end, __stack_top;
using constructor = void (*)();
extern constructor __init_array_start[], __init_array_end[];
int main();
[[noreturn]] void reset_handler();
void systick_handler();
[[noreturn]] void fault_handler();
}

namespace {

// Semihosting: an operation in r0, its argument in r1, and the breakpoint
// that a debugger (here QEMU) answers.
std::uint32_t semihost(std::uint32_t operation, const void* argument) {
  register std::uint32_t r0 __asm__("r0") = operation;
  register const void* r1 __asm__("r1") = argument;
  __asm__ volatile("bkpt 0xAB" : "+r"(r0) : "r"(r1) : "memory");
  return r0;
}

} // namespace

namespace board {

void write(const char* text) {
  constexpr std::uint32_t sys_write0 = 0x04;
  (void)semihost(sys_write0, text);
}

void write_number(std::int64_t number) {
  char digits[21];
  char* at = digits + sizeof digits;
  *--at = '\0';
  // The magnitude unsigned, so that the lowest number has one too.
  std::uint64_t magnitude =
      number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
  do {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0) {
    *--at = '-';
  }
  write(at);
}

[[noreturn]] void exit(bool passed) {
  constexpr std::uint32_t sys_exit = 0x18;
  // The application's own end, or a run-time error: QEMU's exit status 0 or 1.
  constexpr std::uintptr_t application_exit = 0x20026;
  constexpr std::uintptr_t run_time_error = 0x20023;
  (void)semihost(sys_exit, reinterpret_cast<const void*>(passed ? application_exit : run_time_error));
  for (;;) {
  }
}

// SysTick, the core's own timer: reload value, current value, control.
volatile std::uint32_t& systick_reload() { return *reinterpret_cast<volatile std::uint32_t*>(0xE000E014); }
volatile std::uint32_t& systick_current() { return *reinterpret_cast<volatile std::uint32_t*>(0xE000E018); }
volatile std::uint32_t& systick_control() { return *reinterpret_cast<volatile std::uint32_t*>(0xE000E010); }

void start_timer(std::uint32_t cycles) {
  systick_reload() = cycles - 1;
  systick_current() = 0;
  systick_control() = 0x7; // the processor's clock, the interrupt, enabled
}
void stop_timer() { systick_control() = 0; }

} // namespace board

extern "C" [[noreturn]] void reset_handler() {
  for (std::uint32_t *from = &__data_load, *to = &__data_start; to < &__data_end;) {
    *to++ = *from++;
  }
  for (std::uint32_t* to = &__bss_start; to < &__bss_end;) {
    *to++ = 0;
  }
  for (constructor* each = __init_array_start; each < __init_array_end; ++each) {
    (*each)();
  }
  board::exit(main() == 0);
}

// A program that starts no timer needs no handler of its own.
extern "C" [[gnu::weak]] void systick_handler() {}

extern "C" [[noreturn]] void fault_handler() {
  board::write("FAILED: a fault\n");
  board::exit(false);
}

// The vector table: the stack's top, then the handlers of the core's
// exceptions (SysTick the sixteenth entry). Unused entries are the fault;
// ARMv6-M reserves the entries of MemManage, BusFault, UsageFault and the
// debug monitor, and never takes them.
using handler = void (*)();
extern "C" const handler vector_table[16] __attribute__((section(".vectors"), used)) = {
    reinterpret_cast<handler>(&__stack_top),
    reset_handler,
    fault_handler, // NMI
    fault_handler, // HardFault
    fault_handler, // MemManage
    fault_handler, // BusFault
    fault_handler, // UsageFault
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    fault_handler, // SVCall
    fault_handler, // debug monitor
    nullptr,
    fault_handler, // PendSV
    systick_handler,
};
