// Tests of the text output and input layer: fields, counters, and the errors of files.
#include <korvant/text_io.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "test_files.hpp"

#include <csignal>
#include <pthread.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {

using korvant::file_mode;
using korvant::file_type;

TEST(NumberOutput, RightJustifiedNeverCut) {
  struct row {
    std::int64_t item;
    int width;
    std::string text;
  };
  const std::vector<row> rows{
      {10, 5, "   10"},
      {190, 5, "  190"},
      {0, 5, "    0"},
      {2147483647, 5, "2147483647"},
      {-5, 5, "   -5"},
      {10, 0, "10"},
      {-5, 0, "-5"},
      {-12345, 6, "-12345"},
      {std::numeric_limits<std::int64_t>::min(), 1, "-9223372036854775808"},
      {7, 255, std::string(254, ' ') + "7"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(written([&](file_type& out) { korvant::put(out, r.item, r.width); }), r.text)
        << r.item << " in " << r.width;
  }
}

TEST(TextOutput, CountsColumnsAndLines) {
  const std::string text = written([](file_type& out) {
    EXPECT_EQ(out.col(), 1);
    korvant::put(out, "abc");
    EXPECT_EQ(out.col(), 4);
    korvant::put(out, 42, 4);
    EXPECT_EQ(out.col(), 8);
    korvant::new_line(out);
    EXPECT_EQ(out.col(), 1);
    EXPECT_EQ(out.line(), 2);
    korvant::new_line(out, 100); // more line ends than one piece of the write holds
    EXPECT_EQ(out.line(), 102);
    out.put_field("x", 3, false);
    out.put_field(std::string(600, 'y'), 700, false); // wider than a one-write field
    EXPECT_EQ(out.col(), 704);
    // Line ends counted in blocks: more than one block holds, some on a
    // block's edge, and the column after the last.
    out.put_lines(std::string(300, '\n') + std::string(254, 'z') + "\n\nend");
    EXPECT_EQ(out.line(), 404);
    EXPECT_EQ(out.col(), 4);
    out.put_lines("no line end");
    EXPECT_EQ(out.col(), 15);
  });
  EXPECT_EQ(text, "abc  42\n" + std::string(100, '\n') + "x  " + std::string(600, 'y') +
                      std::string(100, ' ') + std::string(300, '\n') + std::string(254, 'z') +
                      "\n\nendno line end");
}

TEST(TextOutput, RangeChecksOnWidthAndCount) {
  file_type& out = korvant::standard_output();
  EXPECT_THROW(korvant::new_line(out, 0), korvant::constraint_error);
  EXPECT_THROW(korvant::put(out, 1, 256), korvant::constraint_error);
  EXPECT_THROW(korvant::put(out, 1, -1), korvant::constraint_error);
  EXPECT_EQ(out.col(), 1) << "nothing was written";
}

TEST(TextOutput, FailedWriteIsADeviceError) {
  file_type full;
  full.open(file_mode::out_file, "/dev/full");
  try {
    korvant::put(full, "lost");
    FAIL() << "a write to a full device succeeded";
  } catch (const korvant::device_error& raised) {
    EXPECT_STREQ(raised.full_name(), "KORVANT.TEXT_IO.DEVICE_ERROR");
    EXPECT_TRUE(
        std::regex_match(std::string{raised.message()},
                         std::regex{R"(text_io_test\.cpp:\d+ write failed: No space left on device)"}))
        << raised.message();
  }
  EXPECT_EQ(full.col(), 1) << "a failed write moves no counter";
  EXPECT_THROW(korvant::new_line(full), korvant::device_error);
  EXPECT_EQ(full.line(), 1);
}

// A write into a pipe that a slow reader drains, under a stream of signals
// whose handler does not restart calls: the write is cut short or interrupted
// again and again, and still every byte arrives once, in order.
TEST(TextOutput, CarriesOnAfterPartialAndInterruptedWrites) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  struct sigaction quiet {};
  quiet.sa_handler = [](int) {};
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGALRM, &quiet, &previous), 0); // no SA_RESTART

  std::string received;
  std::thread reader{[&] {
    sigset_t alarm_only;
    sigemptyset(&alarm_only);
    sigaddset(&alarm_only, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm_only, nullptr); // the signals are for the writer
    char buffer[1024];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(got));
      ::usleep(10);
    }
  }};

  const itimerval every_100us{{0, 100}, {0, 100}};
  ASSERT_EQ(::setitimer(ITIMER_REAL, &every_100us, nullptr), 0);
  std::string sent;
  for (int i = 0; i < 1 << 21; ++i) {
    sent.push_back(static_cast<char>('a' + i % 26));
  }
  {
    // The write end belongs to a text file that closes it when it ends.
    const std::string name = "/dev/fd/" + std::to_string(ends[1]);
    file_type out;
    out.open(file_mode::out_file, name.c_str());
    ::close(ends[1]);
    EXPECT_NO_THROW(korvant::put(out, sent));
    EXPECT_EQ(out.col(), static_cast<std::int64_t>(sent.size()) + 1);
    // A field and its blanks go out together; cut short, the write carries on
    // across the two.
    EXPECT_NO_THROW(out.put_field(sent, sent.size() + 255, false));
  }
  const std::string expected = sent + sent + std::string(255, ' ');
  const itimerval stop{};
  ::setitimer(ITIMER_REAL, &stop, nullptr);
  reader.join();
  ::sigaction(SIGALRM, &previous, nullptr);
  ::close(ends[0]);
  EXPECT_TRUE(received == expected) << "received " << received.size() << " of " << expected.size()
                                    << " bytes";
}

TEST(TextFiles, StatusModeAndNameErrors) {
  const temp_file file;
  file_type f;
  EXPECT_FALSE(f.is_open());
  EXPECT_THROW(korvant::put(f, "x"), korvant::status_error);
  EXPECT_THROW((void)f.get_char(), korvant::status_error);
  EXPECT_THROW(f.close(), korvant::status_error);
  EXPECT_THROW((void)f.mode(), korvant::status_error);
  try {
    f.open(file_mode::in_file, "/nonexistent/korvant/file");
    ADD_FAILURE() << "opened a file that is not there";
  } catch (const korvant::name_error& raised) {
    EXPECT_TRUE(raised.message().ends_with(R"( "/nonexistent/korvant/file": No such file or directory)"))
        << raised.message();
  }
  EXPECT_FALSE(f.is_open());

  f.open(file_mode::out_file, file.path());
  EXPECT_EQ(f.mode(), file_mode::out_file);
  EXPECT_THROW((void)f.get_char(), korvant::mode_error);
  EXPECT_THROW(f.open(file_mode::out_file, file.path()), korvant::status_error);
  korvant::put(f, "ab");
  f.close();

  f.open(file_mode::in_file, file.path());
  EXPECT_THROW(korvant::put(f, "x"), korvant::mode_error);
  EXPECT_THROW(korvant::new_line(f), korvant::mode_error);
  EXPECT_EQ(f.get_char(), 'a');
  f.unget_char();
  EXPECT_EQ(f.get_char(), 'a') << "a character left unread comes again";
  EXPECT_EQ(f.get_char(), 'b');
  EXPECT_EQ(f.get_char(), -1);
  f.close();
  EXPECT_STREQ(korvant::mode_error::name.text, "KORVANT.TEXT_IO.MODE_ERROR");
}

TEST(TextFiles, UngetWorksAcrossTheInputBuffer) {
  const temp_file file;
  file.write(std::string(1000, 'a') + "b");
  file_type in;
  in.open(file_mode::in_file, file.path());
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(in.get_char(), 'a');
    in.unget_char();
    ASSERT_EQ(in.get_char(), 'a');
  }
  EXPECT_EQ(in.get_char(), 'b');
  EXPECT_EQ(in.get_char(), -1);
}

} // namespace
