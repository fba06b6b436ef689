// Tests of the error model's own limits: instance names and places, message
// length, checked integers at the ends of their range, and the handler.
#include <korvant/error.hpp>
#include <korvant/ranged.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "source_lines.hpp"

namespace {

// The longest name that is accepted is kept whole; one character more does
// not compile (a must-not-compile case).
constexpr korvant::instance widest{
    "APP.AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"};
// Had the name been cut, the view would be shorter than max_name and this would not compile.
static_assert(std::string_view{widest.name}.size() == korvant::instance::max_name);

// Six levels of instantiation, innermost last: only the innermost places fit.
constexpr korvant::instance level1{"L1"};
// Each nested call keeps a source line to itself, because the test below reads that line back and
// looks for the level's name in it. Joining or wrapping these lines would break it.
constexpr korvant::instance level2 = level1.nested("L2");
constexpr korvant::instance level3 = level2.nested("L3");
constexpr korvant::instance level4 = level3.nested("L4");
constexpr korvant::instance level5 = level4.nested("L5");
constexpr korvant::instance level6 = level5.nested("L6");

// The name and the places have separate limits: all six levels stay in the name, while only
// max_links places are kept, and the outer ones are dropped.
TEST(Instance, KeepsTheInnermostPlaces) {
  static_assert(std::string_view{level6.name} == "L1.L2.L3.L4.L5.L6");
  static_assert(level6.link_count == korvant::instance::max_links);
  using deep_error = korvant::instance_error<level6, "FAILED">;
  const deep_error raised; // the raise is this line
  const std::vector<named_place> places = places_in(raised.message());
  ASSERT_EQ(places.size(), 1 + korvant::instance::max_links) << raised.message();
  EXPECT_THAT(source_line(places[0]), testing::HasSubstr("const deep_error raised;"));
  // The loop below indexes this with every link, so it needs at least max_links entries; a higher
  // limit calls for more levels here.
  const char* const innermost_first[] = {"L6", "L5", "L4", "L3"};
  for (std::size_t i = 0; i < korvant::instance::max_links; ++i) {
    EXPECT_THAT(source_line(places[i + 1]), testing::HasSubstr(std::string{"nested(\""} + innermost_first[i]))
        << places[i + 1].line;
  }
  EXPECT_STREQ(deep_error::name.text, "L1.L2.L3.L4.L5.L6.FAILED");
}

// The place is "unit.cpp:42", 11 characters without the directories, and a blank follows it, so
// room is max_message less 12. A reason of exactly room fills the message, and one more character
// is the first to be cut.
TEST(Error, MessagesStopAtTheirLimit) {
  using probe = korvant::instance_error<korvant::instance::anonymous("PROBE"), "FAILED">;
  const korvant::source_place at{"some/dir/unit.cpp", 42};
  const std::string place = "unit.cpp:42";
  EXPECT_EQ(probe{at}.message(), place);
  const std::size_t room = korvant::error::max_message - place.size() - 1; // after the place and a blank
  for (const std::size_t reason_length : {room - 1, room, room + 1, std::size_t{1000}}) {
    const std::string reason(reason_length, 'r');
    const probe raised{reason, at};
    EXPECT_EQ(raised.message().size(),
              std::min(place.size() + 1 + reason_length, korvant::error::max_message));
    // The cut falls on the end of the reason, so the place in front survives at any length.
    EXPECT_THAT(std::string{raised.message()}, testing::StartsWith(place + " rrr"));
    EXPECT_EQ(std::string_view{raised.what()}, "PROBE.FAILED : " + std::string{raised.message()})
        << "what() is the full name and the whole message, ended there";
  }
  // With an empty reason no blank follows the place.
  const korvant::constraint_error none{"", korvant::source_place{}};
  EXPECT_STREQ(none.what(), "CONSTRAINT_ERROR : :0") << "a place with no file still reads as a place";
}

// A check names the place of the conversion, whichever end is crossed.
TEST(Ranged, BothEndsOfTheRange) {
  using small = korvant::ranged<std::int8_t, -3, 5>;
  // The values are long long so that the check sees them before any narrowing. The lowest long
  // long has a zero low byte: narrowed to eight bits first, it would become 0 and pass as inside
  // -3 to 5.
  for (const long long inside : {-3LL, 0LL, 5LL}) {
    EXPECT_EQ(small{inside}.value(), inside);
  }
  for (const long long outside : {-4LL, 6LL, 200LL, -200LL, std::numeric_limits<long long>::min()}) {
    try {
      const small value{outside}; // the check is here
      // Converted to int because a stream would print an int8_t as a character.
      ADD_FAILURE() << outside << " accepted as " << int{value.value()};
    } catch (const korvant::constraint_error& raised) {
      const std::vector<named_place> places = places_in(raised.message());
      ASSERT_EQ(places.size(), 1U) << raised.message();
      EXPECT_THAT(source_line(places[0]), testing::HasSubstr("the check is here"));
      EXPECT_THAT(std::string{raised.message()}, testing::EndsWith(" range check failed"));
    }
  }
  // The upper bound of positive is the largest 32-bit value itself, which must still be accepted.
  EXPECT_EQ(korvant::positive{std::numeric_limits<std::int32_t>::max()}.value(),
            std::numeric_limits<std::int32_t>::max());
  EXPECT_THROW(korvant::positive{std::numeric_limits<std::uint64_t>::max()}, korvant::constraint_error);
  EXPECT_THROW(korvant::natural{-1}, korvant::constraint_error);
}

// The first call finds nothing installed and returns null. The second passes that null back, which
// both returns first and leaves the default report in force for later tests.
TEST(ErrorHandler, InstallingGivesBackThePrevious) {
  const auto first = [](const korvant::error&) {};
  const korvant::error_handler before = korvant::set_error_handler(first);
  EXPECT_EQ(before, nullptr) << "the default report is no installed handler";
  EXPECT_EQ(korvant::set_error_handler(before), static_cast<korvant::error_handler>(first));
}

} // namespace
