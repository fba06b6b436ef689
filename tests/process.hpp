// Runs a built program with chosen standard streams, arguments and environment.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <cstdlib> // posix_openpt, grantpt, unlockpt, ptsname
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// How a standard stream of the process is set up. For input, pipe is an empty
// pipe; for output, broken_pipe is a pipe whose reading end is closed.
enum class stream_setup { pipe, closed, empty, dev_full, dev_null, terminal, broken_pipe };

struct process_options {
  std::vector<std::string> arguments;
  stream_setup input = stream_setup::empty;
  stream_setup output = stream_setup::pipe;
  bool empty_environment = false;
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
  std::string output;
  std::string error;
};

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

} // namespace detail_process

// Runs program and collects what it writes. Its output is small enough for
// the pipes to hold, so the process is waited for before they are read.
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

  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(),
                                  options.empty_environment ? no_environment : environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ::close(in_pipe[0]);
  ::close(broken[1]);
  ::close(terminal_side);
  ::close(terminal);
  process_result result;
  if (spawned == 0) {
    int status = 0;
    ::waitpid(child, &status, 0);
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  result.output = detail_process::read_all(out_pipe[0]);
  result.error = detail_process::read_all(err_pipe[0]);
  return result;
}
