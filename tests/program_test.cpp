// Tests of the built program: its whole output, and how every kind of failure ends a run.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "process.hpp"

namespace {

std::string expected_output() {
  std::ifstream in{KORVANT_EXPECTED_OUTPUT, std::ios::binary};
  return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

TEST(Program, PrintsBothReportsExactly) {
  const std::string expected = expected_output();
  ASSERT_EQ(expected.size(), 973U) << "the fixture itself: 38 lines, 935 characters and 38 line ends";
  const process_result run = run_process(KORVANT_PROGRAM);
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.exit_status, 0);
}

// Nothing the program is given changes what it does.
TEST(Program, IgnoresArgumentsInputAndEnvironment) {
  const std::string expected = expected_output();
  struct condition {
    const char* what;
    process_options options;
  };
  const std::vector<condition> conditions{
      {"arguments", with_arguments({"--help", "-x", "", "route 66"})},
      {"standard input closed", with_input(stream_setup::closed)},
      {"standard input empty", with_input(stream_setup::empty)},
      {"standard input /dev/null", with_input(stream_setup::dev_null)},
      {"standard input a terminal", with_input(stream_setup::terminal)},
      {"empty environment", without_environment()},
  };
  for (const condition& c : conditions) {
    const process_result run = run_process(KORVANT_PROGRAM, c.options);
    EXPECT_EQ(run.output, expected) << c.what;
    EXPECT_EQ(run.error, "") << c.what;
    EXPECT_EQ(run.exit_status, 0) << c.what;
  }
}

// A write that fails ends the run with the device error, never with status 0.
TEST(Program, FailedWritesEndWithTheErrorReport) {
  struct failing_output {
    stream_setup output;
    const char* reason;
  };
  const std::vector<failing_output> outputs{
      {stream_setup::dev_full, "No space left on device"},
      {stream_setup::closed, "Bad file descriptor"},
      {stream_setup::broken_pipe, "Broken pipe"},
  };
  for (const failing_output& o : outputs) {
    const process_result run = run_process(KORVANT_PROGRAM, with_output(o.output));
    EXPECT_EQ(run.exit_status, 1) << o.reason;
    const std::regex report{
        std::string{R"(\nraised KORVANT\.TEXT_IO\.DEVICE_ERROR : korvant\.cpp:\d+ write failed: )"} +
        o.reason + "\n"};
    EXPECT_TRUE(std::regex_match(run.error, report)) << run.error;
  }
}

// A file-size limit makes a write fail like a full disk: reported, never a
// death by signal, and never a cut line passed off as a whole run.
TEST(Program, FileSizeLimitIsADeviceError) {
  const std::string expected = expected_output();
  for (const long limit : {0L, 500L}) {
    SCOPED_TRACE(limit);
    process_options options = with_output(stream_setup::regular_file);
    options.file_size_limit = limit;
    const process_result run = run_process(KORVANT_PROGRAM, options);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, expected.substr(0, static_cast<std::size_t>(limit)));
    const std::regex report{
        R"(\nraised KORVANT\.TEXT_IO\.DEVICE_ERROR : korvant\.cpp:\d+ write failed: File too large\n)"};
    EXPECT_TRUE(std::regex_match(run.error, report)) << run.error;
  }
  // Without a limit the same file gets the whole run.
  const process_result run = run_process(KORVANT_PROGRAM, with_output(stream_setup::regular_file));
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.exit_status, 0);
}

// A standard output left non-blocking by a parent, on a nearly full pipe, is
// waited on until the reader makes room.
TEST(Program, NonBlockingOutputIsWaitedOn) {
  const process_result run = run_process(KORVANT_PROGRAM, with_output(stream_setup::nonblocking_pipe));
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, pipe_filler() + expected_output());
}

// Whatever leaves the main body, the unfinished line is ended, the report
// names the error, and the status is 1.
TEST(ErrorReport, EveryKindOfFailure) {
  struct failure {
    const char* how;
    std::string report; // a pattern for the whole of standard error
    int status = 1;
  };
  std::vector<failure> failures{
      {"named",
       R"(\nraised PROBE\.ROUTES\.VERTEX_ERROR : graph\.hpp:\d+ instantiated at report_probe\.cpp:\d+)"
       R"( absent key 1\n)"},
      {"queue",
       R"(\nraised PROBE\.ROUTES\.KEY_QUEUE\.UNDERFLOW : queue\.hpp:\d+ instantiated at graph\.hpp:\d+)"
       R"( instantiated at report_probe\.cpp:\d+\n)"},
      {"range", R"(\nraised CONSTRAINT_ERROR : report_probe\.cpp:\d+ range check failed\n)"},
      {"none", "", 0},
  };
  // Exceptions of other types exist only where exceptions do.
  if (KORVANT_PROGRAM_HAS_EXCEPTIONS) {
    failures.insert(
        failures.end(),
        {
            {"std", R"(\nraised std::runtime_error : boom\n)"},
            {"long", "\nraised std::runtime_error : " + std::string(200, 'x') + "\n"},
            {"long_type",
             R"(\nraised \(anonymous namespace\)::long_named_failure<[^\n]{214} : after a long name\n)"},
            {"int", R"(\nraised int\n)"},
            {"terminate", R"(\nraised std::logic_error : escaped a noexcept function\n)"},
        });
  }
  // What the body wrote through C stdio reaches standard output before the
  // run ends, however it ends.
  const std::string named_report = failures[0].report;
  failures.push_back({"stdio_named", named_report});
  if (KORVANT_PROGRAM_HAS_EXCEPTIONS) {
    failures.push_back({"stdio_terminate", R"(\nraised std::logic_error : escaped a noexcept function\n)"});
  }
  for (const failure& f : failures) {
    const process_result run = run_process(KORVANT_REPORT_PROBE, with_arguments({f.how}));
    const std::string_view how = f.how;
    EXPECT_EQ(run.output, how.starts_with("stdio_") ? "through stdio\n" : "partial\n") << f.how;
    EXPECT_TRUE(std::regex_match(run.error, std::regex{f.report})) << f.how << ": " << run.error;
    EXPECT_EQ(run.exit_status, f.status) << f.how;
  }
}

} // namespace
