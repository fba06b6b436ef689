// korvant - the text layer's calls on Windows, through the C run-time's descriptors
#pragma once

#include <cerrno>
#include <climits> // INT_MAX
#include <cstddef> // std::size_t
#include <cstring> // std::memcpy
#include <string_view>

#include <fcntl.h>    // _O_* flags
#include <io.h>       // _open, _read, _write, _close
#include <sys/stat.h> // _S_IREAD, _S_IWRITE

namespace korvant::detail::platform {

// The run-time's descriptors for the standard streams start in text mode, so
// a line feed written to them arrives as CR LF; files opened by name are
// opened in text mode too.

inline int open_file(const char* name, bool for_writing, int& descriptor) noexcept {
  const int flags = for_writing ? _O_WRONLY | _O_CREAT | _O_TRUNC : _O_RDONLY;
  descriptor = ::_open(name, flags | _O_TEXT | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  return descriptor < 0 ? errno : 0;
}

inline int close_file(int descriptor) noexcept { return ::_close(descriptor) != 0 ? errno : 0; }

// A write in text mode counts the caller's bytes, not the CRs it adds.
inline int write_all(int descriptor, const char* data, std::size_t size) noexcept {
  while (size > 0) {
    const unsigned chunk = size < static_cast<std::size_t>(INT_MAX) ? static_cast<unsigned>(size) : INT_MAX;
    const int written = ::_write(descriptor, data, chunk);
    if (written < 0) {
      return errno;
    }
    if (written == 0) {
      return -1;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

// The two parts one after the other: copied into one buffer when they fit,
// so that a field and its blanks go out in one system write.
inline int write_all(int descriptor, std::string_view first, std::string_view second) noexcept {
  constexpr std::size_t room = 512;
  if (first.size() + second.size() <= room) {
    char joined[room];
    std::memcpy(joined, first.data(), first.size());
    std::memcpy(joined + first.size(), second.data(), second.size());
    return write_all(descriptor, joined, first.size() + second.size());
  }
  const int failure = write_all(descriptor, first.data(), first.size());
  return failure != 0 ? failure : write_all(descriptor, second.data(), second.size());
}

inline int read_some(int descriptor, char* data, std::size_t size, std::size_t& count) noexcept {
  const unsigned chunk = size < static_cast<std::size_t>(INT_MAX) ? static_cast<unsigned>(size) : INT_MAX;
  const int got = ::_read(descriptor, data, chunk);
  if (got < 0) {
    return errno;
  }
  count = static_cast<std::size_t>(got);
  return 0;
}

// No signal kills a Windows process for writing to a closed pipe or past a
// size limit: the write fails, and the text layer reports it.
inline void keep_failed_writes_reportable() noexcept {}

} // namespace korvant::detail::platform
