// Runs a built program with chosen standard streams, arguments and environment.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstddef>
#include <cstdlib> // posix_openpt, grantpt, unlockpt, ptsname
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// How a standard stream of the process is set up. For input, pipe is an empty
// pipe; for output, broken_pipe is a pipe whose reading end is closed,
// regular_file a new file, and nonblocking_pipe a pipe left non-blocking and
// nearly full, whose reader takes a little at a time.
enum class stream_setup {
  pipe,
  closed,
  empty,
  dev_full,
  dev_null,
  terminal,
  broken_pipe,
  regular_file,
  nonblocking_pipe
};

struct process_options {
  std::vector<std::string> arguments;
  stream_setup input = stream_setup::empty;
  stream_setup output = stream_setup::pipe;
  bool empty_environment = false;
  long file_size_limit = -1; // bytes the process may write to a file; -1 for no limit
};

inline process_options with_arguments(std::vector<std::string> arguments) {
  process_options options;
  options.arguments = std::move(arguments);
  return options;
}
inline process_options with_input(stream_setup input) {
  process_options options;
  options.input = input;
  return options;
}
inline process_options with_output(stream_setup output) {
  process_options options;
  options.output = output;
  return options;
}
inline process_options without_environment() {
  process_options options;
  options.empty_environment = true;
  return options;
}

struct process_result {
  int exit_status = -1; // -1 when the process did not exit by itself
  int signal = 0;       // the signal that ended it, if one did
  std::string output;
  std::string error;
};

// What fills a non-blocking pipe before the process starts: all but this
// little of a pipe's usual 64 KiB.
inline constexpr std::size_t pipe_room_left = 200;
inline const std::string& pipe_filler() {
  static const std::string filler(65536 - pipe_room_left, '.');
  return filler;
}

namespace detail_process {

inline std::string read_all(int descriptor) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(descriptor, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(descriptor);
  return text;
}

// Reads both pipes as the process writes them, until both are closed; a slow
// reader takes a little and pauses each time.
inline void read_while_running(int out, int err, bool slow, std::string& output, std::string& error) {
  std::vector<pollfd> open{{out, POLLIN, 0}, {err, POLLIN, 0}};
  while (!open.empty()) {
    if (::poll(open.data(), open.size(), -1) < 0) {
      continue;
    }
    for (std::size_t i = open.size(); i-- > 0;) {
      if (open[i].revents == 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t got = ::read(open[i].fd, buffer, slow && open[i].fd == out ? 256 : sizeof buffer);
      if (got > 0) {
        (open[i].fd == out ? output : error).append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(open[i].fd);
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    if (slow) {
      ::usleep(500);
    }
  }
}

// A file for standard output, in a fresh temporary directory.
inline std::string output_file_name() {
  char pattern[] = "/tmp/korvant-out-XXXXXX";
  const char* dir = ::mkdtemp(pattern);
  return dir == nullptr ? "" : std::string{dir} + "/out";
}

} // namespace detail_process

// Runs program and collects what it writes, reading while it runs.
inline process_result run_process(const std::string& program, const process_options& options = {}) {
  int out_pipe[2];
  int err_pipe[2];
  int in_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0 || ::pipe(in_pipe) != 0) {
    return {};
  }
  ::close(in_pipe[1]); // an empty standard input: its writing end is gone at once
  int broken[2];
  if (::pipe(broken) != 0) {
    return {};
  }
  ::close(broken[0]); // nobody will ever read this one
  // A terminal for standard input: the far side of a new pseudo-terminal.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) {
    return {};
  }
  const int terminal_side = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);

  const std::string file_name =
      options.output == stream_setup::regular_file ? detail_process::output_file_name() : "";
  if (options.output == stream_setup::nonblocking_pipe) {
    // The flag belongs to the open pipe, so the process inherits it.
    ::fcntl(out_pipe[1], F_SETFL, ::fcntl(out_pipe[1], F_GETFL) | O_NONBLOCK);
    if (::write(out_pipe[1], pipe_filler().data(), pipe_filler().size()) !=
        static_cast<ssize_t>(pipe_filler().size())) {
      return {};
    }
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  switch (options.input) {
  case stream_setup::closed:
    posix_spawn_file_actions_addclose(&actions, 0);
    break;
  case stream_setup::dev_null:
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    break;
  case stream_setup::terminal:
    posix_spawn_file_actions_adddup2(&actions, terminal_side, 0);
    break;
  default:
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    break;
  }
  switch (options.output) {
  case stream_setup::closed:
    posix_spawn_file_actions_addclose(&actions, 1);
    break;
  case stream_setup::dev_full:
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    break;
  case stream_setup::broken_pipe:
    posix_spawn_file_actions_adddup2(&actions, broken[1], 1);
    break;
  case stream_setup::regular_file:
    posix_spawn_file_actions_addopen(&actions, 1, file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    break;
  default:
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    break;
  }
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  for (const int descriptor :
       {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], in_pipe[0], broken[1], terminal, terminal_side}) {
    posix_spawn_file_actions_addclose(&actions, descriptor);
  }

  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : options.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  char* no_environment[] = {nullptr};

  // The limit is inherited at the spawn; this process writes no file meanwhile.
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  if (options.file_size_limit >= 0) {
    rlimit limit = old_limit;
    limit.rlim_cur = static_cast<rlim_t>(options.file_size_limit);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(),
                                  options.empty_environment ? no_environment : environ);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ::close(in_pipe[0]);
  ::close(broken[1]);
  ::close(terminal_side);
  ::close(terminal);
  process_result result;
  detail_process::read_while_running(out_pipe[0], err_pipe[0],
                                     options.output == stream_setup::nonblocking_pipe, result.output,
                                     result.error);
  if (spawned == 0) {
    int status = 0;
    ::waitpid(child, &status, 0);
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  if (!file_name.empty()) {
    result.output = detail_process::read_all(::open(file_name.c_str(), O_RDONLY));
    ::unlink(file_name.c_str());
    ::rmdir(file_name.substr(0, file_name.rfind('/')).c_str());
  }
  return result;
}
