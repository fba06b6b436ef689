// korvant - runs a program's main body and ends any failure with the error report
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <concepts>  // std::invocable
#include <cstddef>   // std::size_t
#include <cstdio>    // std::fflush: C stdio's buffers before an immediate end
#include <cstdlib>   // EXIT_SUCCESS, EXIT_FAILURE, std::_Exit, std::free
#include <exception> // std::exception_ptr, std::set_terminate
#include <string_view>
#include <typeinfo>
#include <utility>

#if defined(__cpp_exceptions)
#include <cxxabi.h> // abi::__cxa_current_exception_type, abi::__cxa_demangle
#endif

#include <korvant/detail/bounded_text.hpp>
#include <korvant/error.hpp>
#include <korvant/text_io.hpp>

namespace korvant {
namespace detail {

// The parts of a report are bounded, so the report itself is never cut: a
// type name at most max_type_name characters, a message at most
// error::max_message, and room for the rest.
inline constexpr std::size_t max_type_name = 256;
using report_text = bounded_text<max_type_name + instance::max_name + error::max_message + 64>;

// Completes standard output, then writes the report of failure to standard
// error: a line feed, "raised ", the name, " : " and the message when there is
// one, and a line feed. A failure here cannot be reported any better than the
// error already at hand.
inline void write_report(std::string_view name, std::string_view message) noexcept {
  (void)standard_output().end_line_quietly();
  report_text text;
  text.append("\nraised ").append(name, max_type_name);
  if (!message.empty()) {
    text.append(" : ").append(message, error::max_message);
  }
  text.append("\n");
  (void)standard_error().put_quietly(text.view());
}

// Ends the run with status 1 at once, after what the program left in C
// stdio's buffers has gone out: _Exit, unlike exit, would drop it.
[[noreturn]] inline void end_failed() noexcept {
  std::fflush(nullptr);
  std::_Exit(EXIT_FAILURE);
}

[[noreturn]] inline void report_and_end(const error& failure) noexcept {
  std::fflush(nullptr); // before the report, as it was written before the error
  write_report(failure.full_name(), failure.message());
  end_failed();
}

#if defined(__cpp_exceptions)

// The readable name of the exception being handled.
inline void write_current_report(std::string_view message) noexcept {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) {
    write_report("PROGRAM_ERROR", message);
    return;
  }
  int status = 0;
  char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  write_report(status == 0 && readable != nullptr ? readable : type->name(), message);
  std::free(readable); // NOLINT(cppcoreguidelines-no-malloc): the demangler's own buffer
}

inline void report(const std::exception_ptr& failure) noexcept {
  if (!failure) {
    write_report("PROGRAM_ERROR", "terminate called with no exception");
    return;
  }
  try {
    std::rethrow_exception(failure);
  } catch (const error& raised) {
    write_report(raised.full_name(), raised.message());
  } catch (const std::exception& raised) {
    write_current_report(raised.what());
  } catch (...) {
    write_current_report({});
  }
}

[[noreturn]] inline void terminate_with_report() noexcept {
  std::fflush(nullptr);
  report(std::current_exception());
  end_failed();
}

#else

[[noreturn]] inline void terminate_with_report() noexcept {
  std::fflush(nullptr);
  write_report("PROGRAM_ERROR", "terminate called");
  end_failed();
}

#endif

} // namespace detail

// Runs body and returns the process's exit status: EXIT_SUCCESS after a normal
// run, whose last unfinished line (if any) gets its line end; EXIT_FAILURE
// after any exception, of whatever type, with the error report on standard
// error. In a build without exceptions, an error raised in body ends the run
// with the same report and status, unless a handler of the caller's is
// installed. A closed pipe or a file-size limit becomes a failed write
// (device_error) instead of a silent death by signal, and even std::terminate
// ends with the report.
template <std::invocable Body>
int run_program(Body&& body) noexcept {
  detail::platform::keep_failed_writes_reportable();
  std::set_terminate(detail::terminate_with_report);
#if defined(__cpp_exceptions)
  try {
    std::forward<Body>(body)();
    standard_output().new_line_if_unfinished();
    return EXIT_SUCCESS;
  } catch (...) {
    detail::report(std::current_exception());
    return EXIT_FAILURE;
  }
#else
  if (detail::installed_handler == nullptr) {
    set_error_handler(detail::report_and_end);
  }
  std::forward<Body>(body)();
  standard_output().new_line_if_unfinished();
  return EXIT_SUCCESS;
#endif
}

} // namespace korvant
