// The library built without exceptions: errors reach the handler with the
// same names and messages that the exception build throws, the default
// handler ends the run with the report, and callers can ask instead.
#include <korvant/graph.hpp>
#include <korvant/queue.hpp>
#include <korvant/ranged.hpp>
#include <korvant/text_io.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "forms.hpp"
#include "source_lines.hpp"

#if defined(__cpp_exceptions)
#error "this test is built with -fno-exceptions"
#endif

namespace {

using jobs = korvant::queue<int, korvant::instance{"NE.JOBS"}>;
constexpr int same(int v) { return v; }
using network = korvant::graph<int, int, int, same, korvant::instance{"NE.NETWORK"}>;

// A handler that leaves by longjmp, so that one process can see many errors.
std::jmp_buf back;
std::string raised_name;
std::string raised_message;
std::string raised_what;

void catch_by_jump(const korvant::error& failure) {
  raised_name = failure.full_name();
  raised_message = std::string{failure.message()};
  raised_what = failure.what();
  std::longjmp(back, 1);
}

// Runs call with the jumping handler installed; true when it raised.
bool raises(const std::function<void()>& call) {
  const korvant::error_handler before = korvant::set_error_handler(catch_by_jump);
  raised_name.clear();
  raised_message.clear();
  const bool jumped = setjmp(back) != 0; // NOLINT(cert-err52-cpp): the handler's way back
  if (!jumped) {
    call();
  }
  korvant::set_error_handler(before);
  return jumped;
}

// Every test here runs over both forms of the containers.
template <typename Form>
class WithoutExceptions : public testing::Test {};
TYPED_TEST_SUITE(WithoutExceptions, forms::both, forms::form_name);

TYPED_TEST(WithoutExceptions, HandlerGetsTheNamesAndPlaces) {
  struct failing {
    const char* operation;
    std::function<void()> call;
    const char* full_name;
    const char* raise;
    const char* reason = ""; // what the message ends with
  };
  const auto made_queue = forms::make<typename TypeParam::template queue_t<jobs, 1>>(1);
  const auto made_graph = forms::make<typename TypeParam::template graph_t<network, 2>>(2);
  const auto made_keys = forms::make<typename TypeParam::template queue_t<network::key_queue, 1>>(1);
  auto& q = *made_queue;
  auto& g = *made_graph;
  auto& keys = *made_keys;
  g.add_vertex(1);
  g.add_vertex(2);
  g.add_edge({1, 1}, 3);
  g.add_edge({1, 2}, 4);
  const std::vector<failing> cases{
      {"dequeue",
       [&] {
         int item = 0;
         q.dequeue(item);
       },
       "NE.JOBS.UNDERFLOW", "raise(underflow(KORVANT_DETAIL_HERE))"},
      {"enqueue",
       [&] {
         q.enqueue(1);
         q.enqueue(2);
       },
       "NE.JOBS.OVERFLOW", "raise(overflow(KORVANT_DETAIL_HERE))"},
      {"add_vertex", [&] { g.add_vertex(3); }, "NE.NETWORK.OVERFLOW", "raise_with<overflow>(",
       " no room for key 3: 2 vertices held"},
      {"retrieve",
       [&] {
         int v = 0;
         g.retrieve(7, v);
       },
       "NE.NETWORK.VERTEX_ERROR", "raise_with<vertex_error>(", " absent key 7"},
      {"weight_of",
       [&] {
         (void)g.weight_of({2, 1});
       },
       "NE.NETWORK.EDGE_ERROR", "raise_with<edge_error>(", " no edge 2 -> 1"},
      {"enqueue", [&] { g.get_adjacent_vertices(1, keys); }, "NE.NETWORK.KEY_QUEUE.OVERFLOW",
       "raise(overflow(KORVANT_DETAIL_HERE))"},
  };
  for (const failing& c : cases) {
    SCOPED_TRACE(c.full_name);
    ASSERT_TRUE(raises(c.call));
    EXPECT_EQ(raised_name, c.full_name);
    const std::vector<named_place> places = places_in(raised_message);
    ASSERT_GE(places.size(), 2U) << raised_message;
    EXPECT_THAT(source_line(places[0]), testing::HasSubstr(c.raise));
    EXPECT_EQ(enclosing_operation(places[0]), c.operation);
    EXPECT_EQ(places.back().unit, "no_exceptions_test.cpp");
    EXPECT_THAT(raised_message, testing::EndsWith(c.reason));
    EXPECT_EQ(raised_what, std::string{raised_name}.append(" : ").append(raised_message));
  }
  ASSERT_TRUE(raises([] {
    const korvant::natural n = -1;
    (void)n;
  }));
  EXPECT_EQ(raised_name, "CONSTRAINT_ERROR");
  EXPECT_THAT(raised_message, testing::EndsWith(" range check failed"));
}

// The whole of standard error is the report: a line end, "raised ", text, a
// line end, whichever the platform's line end is.
testing::Matcher<const std::string&> report(const std::string& text) {
  return testing::Truly([pattern = std::regex{"\r?\nraised " + text + "\r?\n"}](const std::string& error) {
    return std::regex_match(error, pattern);
  });
}

// With no handler of the caller's, the run ends with the report and status 1;
// a handler that returns ends it the same way.
template <typename Form>
class WithoutExceptionsDeathTest : public testing::Test {};
TYPED_TEST_SUITE(WithoutExceptionsDeathTest, forms::both, forms::form_name);

TYPED_TEST(WithoutExceptionsDeathTest, DefaultReportEndsTheRun) {
  using queue_type = typename TypeParam::template queue_t<jobs, 1>;
  using graph_type = typename TypeParam::template graph_t<network, 1>;
  const auto queue_report =
      report(R"(NE\.JOBS\.UNDERFLOW : queue\.hpp:\d+ instantiated at no_exceptions_test\.cpp:\d+)");
  EXPECT_EXIT(
      {
        int item = 0;
        forms::make<queue_type>(1)->dequeue(item);
      },
      testing::ExitedWithCode(1), queue_report);
#if defined(__GLIBC__)
  // The report goes through the system's write, not C stdio: it arrives even
  // when C's stderr has been pointed elsewhere.
  EXPECT_EXIT(
      {
        stderr = std::fopen("/dev/null", "w"); // NOLINT: glibc's stderr is a variable
        int item = 0;
        forms::make<queue_type>(1)->dequeue(item);
      },
      testing::ExitedWithCode(1), queue_report);
#endif
  EXPECT_EXIT(
      {
        korvant::set_error_handler([](const korvant::error&) {});
        int item = 0;
        forms::make<queue_type>(1)->dequeue(item);
      },
      testing::ExitedWithCode(1), queue_report);
  EXPECT_EXIT(
      { forms::make<graph_type>(1)->mark_vertex(5); }, testing::ExitedWithCode(1),
      report(
          R"(NE\.NETWORK\.VERTEX_ERROR : graph\.hpp:\d+ instantiated at no_exceptions_test\.cpp:\d+ absent key 5)"));
  EXPECT_EXIT((void)korvant::positive{0}, testing::ExitedWithCode(1),
              report(R"(CONSTRAINT_ERROR : no_exceptions_test\.cpp:\d+ range check failed)"));
#if !defined(_WIN32)
  EXPECT_EXIT(
      {
        korvant::file_type out;
        out.open(korvant::file_mode::out_file, "/dev/full");
        out.put("lost");
      },
      testing::ExitedWithCode(1),
      report(
          R"(KORVANT\.TEXT_IO\.DEVICE_ERROR : no_exceptions_test\.cpp:\d+ write failed: No space left on device)"));
#endif
}

// Asking first: every operation that can fail has a form that says so.
TYPED_TEST(WithoutExceptions, AskingInsteadOfRaising) {
  const auto made_queue = forms::make<typename TypeParam::template queue_t<jobs, 1>>(1);
  auto& q = *made_queue;
  int item = 0;
  EXPECT_FALSE(q.try_dequeue(item));
  EXPECT_TRUE(q.try_enqueue(5));
  EXPECT_FALSE(q.try_enqueue(6));
  EXPECT_TRUE(q.try_dequeue(item));
  EXPECT_EQ(item, 5);

  const auto made_graph = forms::make<typename TypeParam::template graph_t<network, 2>>(2);
  auto& g = *made_graph;
  using status = korvant::add_vertex_status;
  EXPECT_TRUE(g.try_add_vertex(1));
  EXPECT_EQ(g.try_add_vertex(1).status, status::key_present);
  EXPECT_EQ(g.try_add_vertex(2).status, status::added);
  EXPECT_EQ(g.try_add_vertex(2).status, status::key_present) << "present comes first, even when full";
  EXPECT_EQ(g.try_add_vertex(3).status, status::graph_full);
  EXPECT_FALSE(g.try_add_vertex(3));
  EXPECT_TRUE(g.contains(2));
  EXPECT_FALSE(g.contains(3));
  EXPECT_EQ(g.try_add_edge({1, 3}, 9).status, korvant::add_edge_status::key_absent);
  EXPECT_FALSE(g.try_add_edge({1, 3}, 9));
  EXPECT_TRUE(g.try_add_edge({1, 2}, 9));
  EXPECT_TRUE(g.edge_defined({1, 2}));
  EXPECT_FALSE(g.edge_defined({2, 1}));
  EXPECT_FALSE(g.edge_defined({3, 1}));
  EXPECT_EQ(g.try_weight_of({1, 2}), std::optional<int>{9});
  EXPECT_EQ(g.try_weight_of({2, 1}), std::nullopt);
  int vertex = 0;
  EXPECT_FALSE(g.try_retrieve(3, vertex));
  EXPECT_EQ(vertex, 0) << "written only on success";
  EXPECT_TRUE(g.try_retrieve(2, vertex));
  EXPECT_EQ(vertex, 2);
  EXPECT_FALSE(g.try_mark_vertex(3));
  EXPECT_TRUE(g.try_mark_vertex(2));
  EXPECT_EQ(g.try_marked(2), std::optional<bool>{true});
  EXPECT_EQ(g.try_marked(3), std::nullopt);
  const auto made_keys = forms::make<typename TypeParam::template queue_t<network::key_queue, 1>>(1);
  auto& keys = *made_keys;
  EXPECT_FALSE(g.try_get_adjacent_vertices(3, keys));
  g.add_edge({1, 1}, 1);
  EXPECT_FALSE(g.try_get_adjacent_vertices(1, keys)) << "two successors, room for one";
  EXPECT_TRUE(g.try_get_adjacent_vertices(2, keys));
  EXPECT_TRUE(keys.empty());
}

} // namespace
