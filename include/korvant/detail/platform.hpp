// korvant - the text layer's calls on the operating system, in one place
#pragma once

// Everything the text layer asks of the operating system goes through these
// few functions, so that text_io.hpp states the text layer and nothing else.
// Each reports failure as an error number (errno's value; describe() gives
// its text) and never raises: raising is the text layer's business.
//
//   open_file(name, for_writing, descriptor)  0, or why the name was refused
//   close_file(descriptor)                    0, or why closing failed
//   write_all(descriptor, data, size)         0 when all was written, else why;
//                                             -1 when a write took nothing
//   write_all(descriptor, first, second)      the same for two pieces of text,
//                                             in one system write where it can
//   read_some(descriptor, data, size, count)  0 with count read (0 at the end),
//                                             or why reading failed
//   describe(failure)                         the text of an error number
//   keep_failed_writes_reportable()           a write to a gone reader or past
//                                             a size limit fails instead of
//                                             killing the process
//   standard_input, standard_output, standard_error: their descriptors
#include <cstring> // std::strerror

#if defined(_WIN32)
#include <korvant/detail/platform_windows.hpp>
#else
#include <korvant/detail/platform_posix.hpp>
#endif

namespace korvant::detail::platform {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

inline const char* describe(int failure) noexcept {
  return failure < 0 ? "no progress" : std::strerror(failure);
}

} // namespace korvant::detail::platform
