// Tests of the route program's vocabulary: the checked weight and the order of the cities.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "city.hpp"

namespace {

// Gives the error's text as a string of its own, since the exception ends with the handler. When
// nothing is raised, the fallback text cannot match the pattern the test expects, so a missing
// error fails too.
template <typename Call>
std::string constraint_message(Call call) {
  try {
    call();
  } catch (const korvant::constraint_error& raised) {
    return std::string{raised.message()};
  }
  return "nothing raised";
}

TEST(City, RangeErrorsNameTheirPlace) {
  // The whole message must match, and the place must be in this test's source, where the call
  // stands. Any line number is accepted, so edits above do not break it.
  const std::regex place{R"(city_test\.cpp:\d+ range check failed)"};
  EXPECT_TRUE(std::regex_match(constraint_message([] { (void)predecessor(city::atlanta); }), place))
      << "the first city has no predecessor";
  EXPECT_TRUE(std::regex_match(constraint_message([] { (void)distance{-10}; }), place)) << "a weight below 0";
  EXPECT_TRUE(std::regex_match(constraint_message([] { (void)distance{2147483648LL}; }), place))
      << "a weight beyond 32 bits";
  EXPECT_EQ(predecessor(city::yonkers), city::washington);
  // The largest weight accepted, one below the 2147483648 refused above.
  EXPECT_EQ(distance{2147483647}, 2147483647);
}

TEST(City, RangesRunInOrderBothEndsIncluded) {
  std::vector<city> seen;
  for (const city c : cities(city::utica, city::yonkers)) {
    seen.push_back(c);
  }
  EXPECT_EQ(seen, (std::vector<city>{city::utica, city::venice, city::washington, city::yonkers}));
  int count = 0;
  for ([[maybe_unused]] const city c : cities(city::atlanta, city::yonkers)) {
    ++count;
  }
  EXPECT_EQ(count, 20);
}

} // namespace
