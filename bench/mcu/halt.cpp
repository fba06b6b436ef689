// The program's error handler on the microcontroller: stop where the error is.
#include <korvant/error.hpp>

extern "C" [[noreturn]] void mcu_halt(const korvant::error& /*failure*/) {
  while (true) {
  }
}
