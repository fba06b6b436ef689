// korvant - runs a program's main body and ends any failure with the error report
#pragma once

#include <csignal>    // std::signal, SIGPIPE
#include <cstdlib>    // EXIT_SUCCESS, EXIT_FAILURE, std::_Exit, std::free
#include <cxxabi.h>   // abi::__cxa_current_exception_type, abi::__cxa_demangle
#include <exception>  // std::exception_ptr, std::set_terminate
#include <functional> // std::invoke
#include <string_view>
#include <typeinfo>
#include <utility>

#include <korvant/error.hpp>
#include <korvant/text_io.hpp>

namespace korvant {
namespace detail {

// Report text in a fixed buffer: reporting must work when memory does not.
class report_text {
public:
  void append(std::string_view text, std::size_t limit = capacity) noexcept {
    for (std::size_t i = 0; i < text.size() && i < limit && length_ < capacity; ++i) {
      data_[length_++] = text[i];
    }
  }
  [[nodiscard]] std::string_view view() const noexcept { return {data_, length_}; }

private:
  static constexpr std::size_t capacity = 512;
  char data_[capacity]{};
  std::size_t length_ = 0;
};

// Appends the readable name of the exception being handled.
inline void append_current_type(report_text& text) noexcept {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) {
    text.append("PROGRAM_ERROR");
    return;
  }
  int status = 0;
  char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  text.append(status == 0 && readable != nullptr ? readable : type->name());
  std::free(readable); // NOLINT(cppcoreguidelines-no-malloc): the demangler's own buffer
}

// Standard output gets one line end if its last line is unfinished. A
// failure here cannot be reported any better than the error already at hand.
inline void complete_output_quietly() noexcept {
  file_type& out = standard_output();
  if (out.col() != 1) {
    try {
      out.new_line();
    } catch (...) { // NOLINT(bugprone-empty-catch)
    }
  }
}

// Completes standard output, then writes the report of failure to standard
// error: a line feed, "raised ", the full name, " : " and the message when
// there is one, and a line feed.
inline void report(const std::exception_ptr& failure) noexcept {
  complete_output_quietly();
  report_text text;
  text.append("\nraised ");
  if (!failure) {
    text.append("PROGRAM_ERROR : terminate called with no exception");
  } else {
    try {
      std::rethrow_exception(failure);
    } catch (const error& raised) {
      text.append(raised.full_name());
      if (!raised.message().empty()) {
        text.append(" : ");
        text.append(raised.message());
      }
    } catch (const std::exception& raised) {
      append_current_type(text);
      const std::string_view message = raised.what();
      if (!message.empty()) {
        text.append(" : ");
        text.append(message, error::max_message);
      }
    } catch (...) {
      append_current_type(text);
    }
  }
  text.append("\n");
  try {
    standard_error().put(text.view());
  } catch (...) { // NOLINT(bugprone-empty-catch): nowhere left to report to
  }
}

[[noreturn]] inline void terminate_with_report() noexcept {
  report(std::current_exception());
  std::_Exit(EXIT_FAILURE);
}

} // namespace detail

// Runs body and returns the process's exit status: EXIT_SUCCESS after a normal
// run, whose last unfinished line (if any) gets its line end; EXIT_FAILURE
// after any exception, of whatever type, with the error report on standard
// error. A closed pipe becomes a failed write (device_error) instead of a
// silent death by SIGPIPE, and even std::terminate ends with the report.
template <std::invocable Body>
int run_program(Body&& body) noexcept {
  std::signal(SIGPIPE, SIG_IGN);
  std::set_terminate(detail::terminate_with_report);
  try {
    std::invoke(std::forward<Body>(body));
    file_type& out = standard_output();
    if (out.col() != 1) {
      out.new_line();
    }
    return EXIT_SUCCESS;
  } catch (...) {
    detail::report(std::current_exception());
    return EXIT_FAILURE;
  }
}

} // namespace korvant
