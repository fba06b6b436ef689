// The program's error handler on the microcontroller, writing the error to a
// console before it stops: its full name and message in pieces, or with
// KORVANT_MCU_WHAT its what(), which is made in a buffer of its own. Each
// character goes to a console's data register, as a UART takes them.
#include <korvant/error.hpp>

#include <string_view>

namespace {

volatile char console; // stands for the console's data register

void put(std::string_view text) {
  for (const char c : text) {
    console = c;
  }
}

} // namespace

extern "C" [[noreturn]] void mcu_halt(const korvant::error& failure) {
#if defined(KORVANT_MCU_WHAT)
  put(korvant::detail::c_text(failure.what()));
#else
  put(korvant::detail::c_text(failure.full_name()));
  const std::string_view message = failure.message();
  if (!message.empty()) {
    put({" : ", 3});
    put(message);
  }
#endif
  while (true) {
  }
}
