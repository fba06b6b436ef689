// korvant - the text layer's calls on a POSIX system
#pragma once

#include <cerrno>
#include <csignal> // std::signal, SIGPIPE, SIGXFSZ
#include <cstddef> // std::size_t
#include <string_view>

#include <fcntl.h>   // ::open
#include <poll.h>    // ::poll
#include <sys/uio.h> // ::writev
#include <unistd.h>  // ::read, ::write, ::close

namespace korvant::detail::platform {

inline int open_file(const char* name, bool for_writing, int& descriptor) noexcept {
  const int flags = for_writing ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY;
  descriptor = ::open(name, flags | O_CLOEXEC, 0666);
  return descriptor < 0 ? errno : 0;
}

// An interrupted close has closed the descriptor all the same on Linux:
// calling it again could close another file's.
inline int close_file(int descriptor) noexcept {
  return ::close(descriptor) != 0 && errno != EINTR ? errno : 0;
}

// Waits until descriptor is ready for events (one left non-blocking by a
// parent); false, with errno set, when even waiting fails.
inline bool wait_until_ready(int descriptor, short events) noexcept {
  ::pollfd watched{descriptor, events, 0};
  int ready = 0;
  do {
    ready = ::poll(&watched, 1, -1);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

inline bool must_wait(int descriptor, short events) noexcept {
  return (errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_ready(descriptor, events);
}

// Partial writes, interrupted calls and a descriptor not ready yet are carried on.
inline int write_all(int descriptor, const char* data, std::size_t size) noexcept {
  while (size > 0) {
    const ::ssize_t written = ::write(descriptor, data, size);
    if (written < 0) {
      if (errno == EINTR || must_wait(descriptor, POLLOUT)) {
        continue;
      }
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

// The two parts one after the other, in one system write when the system
// takes them whole: a field and its blanks need no copy into one buffer.
inline int write_all(int descriptor, std::string_view first, std::string_view second) noexcept {
  ::iovec parts[2]{
      {const_cast<char*>(first.data()), first.size()},    // NOLINT(cppcoreguidelines-pro-type-const-cast)
      {const_cast<char*>(second.data()), second.size()}}; // NOLINT(cppcoreguidelines-pro-type-const-cast)
  ::iovec* next = parts;
  int count = 2;
  while (count > 0) {
    const ::ssize_t written = ::writev(descriptor, next, count);
    if (written < 0) {
      if (errno == EINTR || must_wait(descriptor, POLLOUT)) {
        continue;
      }
      return errno;
    }
    if (static_cast<std::size_t>(written) == next->iov_len + (count > 1 ? next[1].iov_len : 0)) {
      return 0; // all of it, as nearly always
    }
    if (written == 0) {
      return -1;
    }
    // Step over what was taken, part by part.
    auto taken = static_cast<std::size_t>(written);
    while (count > 0 && taken >= next->iov_len) {
      taken -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + taken;
      next->iov_len -= taken;
    }
  }
  return 0;
}

inline int read_some(int descriptor, char* data, std::size_t size, std::size_t& count) noexcept {
  ::ssize_t got = 0;
  do {
    got = ::read(descriptor, data, size);
  } while (got < 0 && (errno == EINTR || must_wait(descriptor, POLLIN)));
  if (got < 0) {
    return errno;
  }
  count = static_cast<std::size_t>(got);
  return 0;
}

inline void keep_failed_writes_reportable() noexcept {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace korvant::detail::platform
