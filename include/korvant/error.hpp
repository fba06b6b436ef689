// korvant - named errors: thrown, or handed to a handler where there are no exceptions
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <concepts>  // std::derived_from
#include <cstddef>   // std::size_t
#include <cstdint>   // std::uint_least32_t
#include <exception> // std::exception
#include <new>       // std::bad_array_new_length
#include <string_view>
#include <utility> // std::exchange

#include <korvant/detail/bounded_text.hpp>
#include <korvant/detail/value_text.hpp>
#include <korvant/instance.hpp>

// Without an operating system (KORVANT_DETAIL_BARE_METAL), the default
// report of an error needs nothing of the C library: it stops the processor
// where the error is, and a firmware that wants the report on a UART
// installs a handler that writes it there.
#if !KORVANT_DETAIL_BARE_METAL // hosted: the report when no handler is installed
#include <cstdio>              // std::fflush: the program's own buffered output, before the report
#include <cstdlib>             // std::_Exit, EXIT_FAILURE

#include <korvant/detail/platform.hpp> // the system's own write, for the report
#endif

namespace korvant {

// Constant text usable as a template argument: an error's own name.
template <std::size_t N>
struct fixed_string {
  char text[N]{};

  consteval fixed_string(const char (&literal)[N]) noexcept { // NOLINT(google-explicit-constructor)
    for (std::size_t i = 0; i < N; ++i) {
      text[i] = literal[i];
    }
  }
};

namespace detail {

// Text made at compile time with exactly the room it needs, kept with static
// storage so that raising neither allocates nor copies it.
template <std::size_t N>
struct static_text {
  char text[N + 1]{};
  // An anonymous instance has no places, so N may be 0.
  [[nodiscard]] constexpr std::string_view view() const noexcept {
    return {text, N}; // NOLINT(bugprone-string-constructor)
  }
};

// Text ended by a NUL, its length counted here: a string_view made of it
// would call strlen, which a small target links for an error message alone.
// (The empty asm keeps the compiler from making the loop a call of strlen.)
constexpr std::string_view c_text(const char* text) noexcept {
  std::size_t length = 0;
  while (text[length] != '\0') {
    ++length;
    if (!std::is_constant_evaluated()) {
      asm("");
    }
  }
  return {text, length};
}

// Writes text at length, or only counts it when to is null.
constexpr void put_text(char* to, std::size_t& length, std::string_view text) noexcept {
  for (const char c : text) {
    if (to != nullptr) {
      to[length] = c;
    }
    ++length;
  }
}

constexpr void put_number(char* to, std::size_t& length, std::uint_least32_t number) noexcept {
  char digits[10]{};
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0) {
    put_text(to, length, {&digits[--count], 1});
  }
}

// An error's full name: the instance's name, a dot and the error's own name.
template <instance Site, fixed_string Name>
constexpr std::size_t write_full_name(char* to) noexcept {
  std::size_t length = 0;
  put_text(to, length, Site.name);
  if (length > 0) {
    put_text(to, length, ".");
  }
  put_text(to, length, {Name.text, sizeof Name.text - 1});
  return length;
}

// What every message of an instance's errors ends with: " instantiated at "
// and a place, for each place of the instance.
template <instance Site>
constexpr std::size_t write_context(char* to) noexcept {
  std::size_t length = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < Site.link_count; ++i) {
    put_text(to, length, " instantiated at ");
    for (char c = Site.place_text(at++); c != '\n'; c = Site.place_text(at++)) {
      put_text(to, length, {&c, 1});
    }
  }
  return length;
}

template <instance Site, fixed_string Name>
inline constexpr auto full_name_of = [] {
  static_text<write_full_name<Site, Name>(nullptr)> result;
  write_full_name<Site, Name>(result.text);
  return result;
}();

template <instance Site>
inline constexpr auto context_of = [] {
  static_text<write_context<Site>(nullptr)> result;
  write_context<Site>(result.text);
  return result;
}();

// The longest message an error carries; what is longer is cut.
inline constexpr std::size_t max_message = 200;
// The longest full name: an instance's name, a dot and the error's own name.
inline constexpr std::size_t max_full_name = instance::max_name + 32;
// The longest what(): a full name, " : " and a message.
inline constexpr std::size_t max_what = max_full_name + 3 + max_message;

// Built without exceptions, the message of the error last raised on this
// thread, made here in place: an error then is a few words, and a reason is
// written where the message will be, not on the stack of the raise. Its
// what() is made in a second buffer, which is in an image only where
// something asks for it.
#if KORVANT_DETAIL_BARE_METAL
inline constinit bounded_text<max_message> raised_text{bounded_text<max_message>::zeroed_tag{}};
inline constinit bounded_text<max_what> what_text{bounded_text<max_what>::zeroed_tag{}};
#else
inline constinit thread_local bounded_text<max_message> raised_text{bounded_text<max_message>::zeroed_tag{}};
inline constinit thread_local bounded_text<max_what> what_text{bounded_text<max_what>::zeroed_tag{}};
#endif

// The text to write a raise's reason into, emptied: the one message buffer
// of this thread. The error raised with it then copies nothing (built with
// exceptions, it copies the reason into itself, and the buffer may be used
// again at once).
inline bounded_text<max_message>& reason_text() noexcept {
  raised_text.clear();
  return raised_text;
}

} // namespace detail

// Base of every error that korvant raises: a full name such as
// "KORVANT.ROUTES.VERTEX_ERROR" and a message of at most max_message
// characters (empty when the error carries none). Copying one never throws.
//
// The message names the place of the raise, then the places of the enclosing
// instantiations, then a blank and a reason if there is one. With exceptions
// it is made when the error is; without them, where an error object lives
// only in the frame that raised it and is read by one handler, it is made
// when it is first asked for, so that code which raises and never reads a
// message carries no formatting code.
class error
#if defined(__cpp_exceptions)
    : public std::exception
#endif
{
public:
  static constexpr std::size_t max_message = detail::max_message;
  // The longest what(): a full name, " : " and a message.
  static constexpr std::size_t max_what = detail::max_what;

  [[nodiscard]] const char* full_name() const noexcept { return full_name_; }
  // Built without exceptions, the message lies in the thread's one message
  // buffer (see reason_text): good until the thread's next raise.
  [[nodiscard]] std::string_view message() const noexcept {
#if defined(__cpp_exceptions)
    return what_.view().substr(message_at_);
#else
    return made().view();
#endif
  }
  // The full name, and " : " and the message where there is one, as the
  // error report gives them: what a handler of any std::exception logs.
  // Built without exceptions, it lies in a second buffer of the thread's,
  // good until the thread's next call.
  [[nodiscard]] const char* what() const noexcept
#if defined(__cpp_exceptions)
      override {
    return what_.c_str();
  }
#else
  {
    auto& text = detail::what_text;
    text.clear();
    text.append(detail::c_text(full_name_));
    if (!made().empty()) {
      text.append(std::string_view{" : ", 3}).append(made().view());
    }
    return text.c_str();
  }
#endif

protected:
  // context is the text after the place of the raise, " instantiated at ..."
  // for each enclosing instantiation; reason, if any, follows after a blank.
  error(const char* full_name, source_place raised_at, const char* context,
        std::string_view reason = {}) noexcept
      : full_name_(full_name), raised_at_(raised_at), context_(context) {
    // Only the reason may live no longer than this call; it waits in the
    // message until the message is made around it.
#if defined(__cpp_exceptions)
    format(reason, nullptr);
#else
    // A reason made by reason_text() is in the buffer already.
    reason_ = !reason.empty();
    if (reason_ && reason.data() != detail::raised_text.c_str()) {
      detail::reason_text().append(reason);
    }
#endif
  }

  // The same with a reason to be written from args, when the message is
  // made: args must outlive the error's handling (a temporary made in the
  // raise's own expression does).
  error(const char* full_name, source_place raised_at, const char* context,
        const detail::reason_args& args) noexcept
      : full_name_(full_name), raised_at_(raised_at), context_(context) {
#if defined(__cpp_exceptions)
    format({}, &args);
#else
    reason_ = false;
    args_ = &args;
#endif
  }

private:
#if defined(__cpp_exceptions)
  // The full name, " : ", and the message: the place, "unit.hpp:12", the
  // context and the reason. Made beside the error and copied into it: made
  // in place instead, the smaller code was inlined at every raise, and the
  // program's run took some 1,300 instructions more, its loops laid out
  // worse beside them.
  void format(std::string_view reason, const detail::reason_args* args) noexcept {
    char line[10]{};
    std::size_t digits = 0;
    detail::put_number(line, digits, raised_at_.line);
    detail::bounded_text<max_message> text;
    text.append(detail::unit_name(raised_at_.file)).append(":").append({line, digits}).append(context_);
    if (!reason.empty()) {
      text.append(" ").append(reason);
    } else if (args != nullptr) {
      text.append(" ");
      detail::append_reason(text, *args);
    }
    what_.append(full_name_);
    if (!text.empty()) {
      what_.append(" : ");
    }
    message_at_ = what_.size();
    what_.append(text.view());
  }
#else
  // The message: the place, "unit.hpp:12", and the context before the
  // reason. An error is handed on by reference and never outlives its
  // handler, so its message needs no room of its own, and is made in place
  // around the reason when first asked for: a raise and its handler then
  // take little stack, which firmware counts.
  const detail::bounded_text<max_message>& made() const noexcept {
    if (context_ != nullptr) {
      // The line is written by the same conversion that writes the
      // context's lines at compile time, which also keeps a table-driven
      // one out of small targets' code.
      char line[10]{};
      std::size_t digits = 0;
      detail::put_number(line, digits, raised_at_.line);
      if (!reason_) {
        detail::raised_text.clear();
      }
      const std::string_view before_reason[] = {detail::unit_name(raised_at_.file),
                                                {":", 1},
                                                {line, digits},
                                                detail::c_text(context_),
                                                {" ", reason_ || args_ != nullptr ? 1U : 0U}};
      detail::raised_text.prepend(before_reason);
      if (args_ != nullptr) {
        detail::append_reason(detail::raised_text, *args_);
      }
      context_ = nullptr; // made: the context is part of it now
    }
    return detail::raised_text;
  }
#endif

  const char* full_name_;
  source_place raised_at_;
  // Null-terminated, one word to store at each raise; without exceptions,
  // null once the message is made (it is then part of it).
  mutable const char* context_;
#if defined(__cpp_exceptions)
  detail::bounded_text<max_what> what_;
  std::size_t message_at_ = 0; // where in what_ the message starts
#else
  bool reason_;                               // whether the buffer holds a reason for this error
  const detail::reason_args* args_ = nullptr; // or the reason to be written
#endif
};

// The error Name of the instance Site of a generic unit, which Unit tags.
// Site and Unit are part of the type, so the same-named errors of two
// instances are two different types (and so are those of two units made
// with the same instance). A unit declares each of its errors in one line:
//
//   using overflow = instance_error<Site, "OVERFLOW", detail::queue_unit>;
//
// Unit is a tag rather than the unit's own class, whose type spells out
// Site again: each error's symbols then spell the instance once.
//
// The place of the raise is taken where the error is made, which is the
// raise itself: raise(overflow()). korvant's own raises pass that place as
// KORVANT_DETAIL_HERE makes it, naming their header by its base name.
template <instance Site, fixed_string Name, typename Unit = void>
class instance_error : public error {
public:
  static constexpr const auto& name = detail::full_name_of<Site, Name>;
  // What its messages hold after the place of the raise: " instantiated at"
  // and a place, for each place of the instance.
  static constexpr const char* context = detail::context_of<Site>.text;

  explicit instance_error(source_place raised_at = source_place::current()) noexcept
      : error(name.text, raised_at, detail::context_of<Site>.text) {}

  // reason follows the places in the message, after a blank.
  explicit instance_error(std::string_view reason, source_place raised_at = source_place::current()) noexcept
      : error(name.text, raised_at, detail::context_of<Site>.text, reason) {}
  // The same, the reason written from args when the message is made.
  explicit instance_error(const detail::reason_args& args,
                          source_place raised_at = source_place::current()) noexcept
      : error(name.text, raised_at, detail::context_of<Site>.text, args) {}
};

// A failed range or index check, or a value that is no valid value of its type.
class constraint_error : public error {
public:
  static constexpr const char* name = "CONSTRAINT_ERROR";

  constraint_error(std::string_view reason, source_place raised_at) noexcept
      : error(name, raised_at, "", reason) {}
};

// What a build without exceptions does with an error: a function that does
// not return (it ends the run, or leaves by longjmp). A captureless lambda
// converts to it.
using error_handler = void (*)(const error&);

namespace detail {

inline constinit error_handler installed_handler = nullptr;

using output_completer = void (*)() noexcept;

// Set by the text layer once standard output is in use, so that a report can
// first end standard output's unfinished line.
inline constinit output_completer complete_standard_output = nullptr;

#if KORVANT_DETAIL_BARE_METAL

// With no system to report to or to end, an error that nothing handled stops
// the processor: a debugger sees it where it was raised.
[[noreturn]] inline void report_and_exit(const error& /*failure*/) noexcept { __builtin_trap(); }

#else

// The report of an error that nothing handled: standard output completed, then
// a line feed, "raised ", the full name, " : " and the message when there is
// one, and a line feed on standard error, in one write of the system's own
// (write, or _write on Windows) rather than through C stdio; then the run
// ends with status 1.
[[noreturn]] inline void report_and_exit(const error& failure) noexcept {
  // _Exit does not flush C stdio: what the program left in its buffers goes
  // out first, as it was written before the error.
  std::fflush(nullptr);
  if (complete_standard_output != nullptr) {
    complete_standard_output();
  }
  bounded_text<max_full_name + error::max_message + 12> report;
  report.append("\nraised ").append(failure.full_name());
  if (!failure.message().empty()) {
    report.append(" : ").append(failure.message());
  }
  report.append("\n");
  // A report that cannot be written cannot be reported either.
  (void)platform::write_all(platform::standard_error, report.c_str(), report.size());
  std::_Exit(EXIT_FAILURE);
}

#endif

[[noreturn]] inline void handle(const error& failure) noexcept {
  if (installed_handler != nullptr) {
    installed_handler(failure);
  }
  // A handler that returns has nowhere to return to.
  report_and_exit(failure);
}

} // namespace detail

// Installs handler for the errors raised in a build without exceptions and
// returns the one installed before (nullptr for the default report). With
// exceptions, errors are thrown and no handler is called.
inline error_handler set_error_handler(error_handler handler) noexcept {
  return std::exchange(detail::installed_handler, handler);
}

// Raises failure: throws it, or in a build without exceptions hands it to the
// installed handler (by default the report on standard error and status 1).
// Either way the call does not return.
template <std::derived_from<error> Error>
[[noreturn]] constexpr void raise(const Error& failure) {
#if defined(__cpp_exceptions)
  throw failure;
#else
  detail::handle(failure);
#endif
}

namespace detail {

// The tags of korvant's generic units, for their errors' types.
struct queue_unit;
struct spsc_queue_unit;
struct graph_unit;
struct search_unit;

// Raises Error (an instance_error) at where with the reason kind naming
// values: without exceptions, each raise is a call with the reason's
// values, to one function that makes the error.
#if !defined(__cpp_exceptions)
// Without exceptions an error reaches its handler as a korvant::error, whose
// full name and context say which it is: every error raised with a reason
// of its own kind is made and handed on here, once for the whole program.
class reasoned_error : public error {
public:
  reasoned_error(const char* full_name, source_place raised_at, const char* context,
                 const reason_args& args) noexcept
      : error(full_name, raised_at, context, args) {}
};
[[noreturn]] [[gnu::noinline]] [[gnu::cold]] inline void handle_reasoned(const char* full_name,
                                                                         source_place raised_at,
                                                                         const char* context,
                                                                         const reason_args& args) noexcept {
  handle(reasoned_error(full_name, raised_at, context, args));
}
#endif

template <typename Error, typename... Values>
[[noreturn]] constexpr void raise_with(source_place where, reason_kind kind, const Values&... values) {
#if defined(__cpp_exceptions)
  throw Error(reason(kind, values...), where);
#else
  handle_reasoned(Error::name.text, where, Error::context, reason(kind, values...));
#endif
}

// Storage whose size in bytes cannot even be counted: std::bad_array_new_length
// as from new[], or in a build without exceptions a constraint_error here.
[[noreturn]] inline void raise_bad_array_length() {
#if defined(__cpp_exceptions)
  throw std::bad_array_new_length();
#else
  raise(constraint_error("range check failed: storage size", KORVANT_DETAIL_HERE));
#endif
}

} // namespace detail

} // namespace korvant
