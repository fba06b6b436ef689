// Tests of the enumeration text form, over the cities: writing names and reading them back.
#include <korvant/enumeration_io.hpp>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "city.hpp"
#include "test_files.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace {

using korvant::file_mode;
using korvant::file_type;
using korvant::type_set;

// A name shorter than width is filled up with blanks on its right, and a longer one comes out
// whole. philadelphia has 12 letters: width 15 adds three blanks, 12 adds none, and 5 still writes
// all 12.
TEST(EnumerationPut, NameInAFieldNeverCut) {
  struct row {
    city item;
    int width;
    type_set set;
    std::string text;
  };
  const std::vector<row> rows{
      {city::great_falls, 15, type_set::lower_case, "great_falls    "},
      {city::philadelphia, 15, type_set::upper_case, "PHILADELPHIA   "},
      {city::philadelphia, 12, type_set::upper_case, "PHILADELPHIA"},
      {city::philadelphia, 5, type_set::upper_case, "PHILADELPHIA"},
      {city::new_york, 0, type_set::lower_case, "new_york"},
      {city::utica, 6, type_set::lower_case, "utica "},
  };
  for (const row& r : rows) {
    EXPECT_EQ(written([&](file_type& out) { city_io.put(out, r.item, r.width, r.set); }), r.text);
  }
  // The five letters of UTICA leave col() at 6, the column of the next character, counted from 1.
  EXPECT_EQ(written([](file_type& out) {
              city_io.put(out, city::utica);
              EXPECT_EQ(out.col(), 6);
            }),
            "UTICA")
      << "the program's settings: width 0, capitals";
}

// Enumerations held in char or bool, common where memory is tight, write
// and read like any other, and a value past the table is still invalid data.
enum class grade : char { first, second, third };
// An enumerator's value is its index here, so the images must stand in the order of the
// enumerators: grade::third is 2 and finds "THIRD". Lower case is made while writing.
inline constexpr std::array<std::string_view, 3> grade_images{"FIRST", "SECOND", "THIRD"};
enum class answer : bool { no, yes };
inline constexpr std::array<std::string_view, 2> answer_images{"NO", "YES"};

TEST(EnumerationPut, NarrowUnderlyingTypes) {
  const korvant::enumeration_io<grade, grade_images> grade_io;
  const korvant::enumeration_io<answer, answer_images> answer_io;
  EXPECT_EQ(written([&](file_type& out) {
              // Width 6 gives the five letters of "third" one blank, the one that parts the two
              // words in the expected text.
              grade_io.put(out, grade::third, 6, type_set::lower_case);
              answer_io.put(out, answer::yes);
            }),
            "third YES");
  grade read_grade{};
  answer read_answer{};
  std::size_t last = 0;
  grade_io.get(" Second", read_grade, last);
  answer_io.get("no", read_answer, last);
  EXPECT_EQ(read_grade, grade::second);
  EXPECT_EQ(read_answer, answer::no);
  // The last index is 2, so 3 is the first value past the table.
  EXPECT_THROW(written([&](file_type& out) { grade_io.put(out, static_cast<grade>(3)); }),
               korvant::constraint_error);
  // Where char is signed this value lies below the table; where it is unsigned it is 255, past the
  // end. It must be refused either way.
  EXPECT_THROW(written([&](file_type& out) { grade_io.put(out, static_cast<grade>(-1)); }),
               korvant::constraint_error);
}

// The three pieces run together without separators: "BOSTON" under the initial settings, "boston"
// and two blanks at width 8, then "boston" and one blank, because a width given in the call
// overrides default_width while the case still comes from default_setting.
TEST(EnumerationPut, SettingsAreReadAtEachCall) {
  korvant::enumeration_io<city, city_images> io;
  const std::string text = written([&](file_type& out) {
    io.put(out, city::boston);
    io.default_width = 8;
    io.default_setting = type_set::lower_case;
    io.put(out, city::boston);
    io.put(out, city::boston, 7);
  });
  EXPECT_EQ(text, "BOSTONboston  boston ");
}

// Here the string's own length is the field. A longer one is filled with blanks, but one that is
// too short raises layout_error, where a file would take the whole name: the 12 letters of
// jacksonville fit 12 characters and not 11.
TEST(EnumerationPut, IntoAString) {
  struct row {
    city item;
    std::size_t length;
    type_set set;
    std::optional<std::string> text; // none: layout_error
  };
  const std::vector<row> rows{
      {city::jacksonville, 12, type_set::upper_case, "JACKSONVILLE"},
      {city::jacksonville, 11, type_set::upper_case, std::nullopt},
      {city::boston, 10, type_set::upper_case, "BOSTON    "},
      {city::boston, 10, type_set::lower_case, "boston    "},
      {city::boston, 0, type_set::lower_case, std::nullopt},
  };
  for (const row& r : rows) {
    // The filler occurs in no image, so blanks found afterwards were written by put, and a failed
    // call that had touched the string would show.
    std::string to(r.length, '#');
    if (r.text) {
      city_io.put(to, r.item, r.set);
      EXPECT_EQ(to, *r.text);
    } else {
      EXPECT_THROW(city_io.put(to, r.item, r.set), korvant::layout_error);
      EXPECT_EQ(to, std::string(r.length, '#')) << "the string is left as it was";
    }
  }
}

// The whole message must match, so the place it names has to be a line of this test, where put is
// called, and not one inside the library.
TEST(EnumerationPut, ValueWithNoImageIsInvalidData) {
  char to[20];
  try {
    city_io.put(to, static_cast<city>(20));
    FAIL() << "no error";
  } catch (const korvant::constraint_error& raised) {
    EXPECT_TRUE(std::regex_match(std::string{raised.message()},
                                 std::regex{R"(enumeration_io_test\.cpp:\d+ invalid data)"}))
        << raised.message();
  }
}

// One reading case: the text, then either the city and the index of its last
// character, or the error expected.
struct read_case {
  std::string text;
  std::optional<city> item;
  std::size_t last = 0;
  const char* error = "";
  // Left empty it accepts any message, since every text ends with the empty one.
  std::string reason{}; // how the message ends, where it names what was read
};

// Indices count from 0 and include leading blanks: "  kansas_city  " has its name at 2 to 12. A
// comma, hyphen or blank ends the name and is no error, but a digit belongs to the word, so
// "BOSTON1" fails as a whole. A second underscore in a row stops the word at "new_". A line end is
// no blank in a string, unlike in a file. A long word is quoted by its first 40 characters and
// dots.
const std::vector<read_case> string_cases{
    {"  kansas_city  ", city::kansas_city, 12},
    {"KANSAS_CITY", city::kansas_city, 10},
    {"New_York,", city::new_york, 7},
    {"\tgReAt_FaLlS", city::great_falls, 11},
    {"BOSTON-", city::boston, 5},
    {"boston boston", city::boston, 5},
    {"", std::nullopt, 0, "KORVANT.TEXT_IO.END_ERROR"},
    {" \t ", std::nullopt, 0, "KORVANT.TEXT_IO.END_ERROR"},
    {"1boston", std::nullopt, 0, "KORVANT.TEXT_IO.DATA_ERROR", R"( no name: not a letter but "1")"},
    {"BOSTON1", std::nullopt, 0, "KORVANT.TEXT_IO.DATA_ERROR", R"( no such name: "BOSTON1")"},
    {"Tallahassee", std::nullopt, 0, "KORVANT.TEXT_IO.DATA_ERROR", R"( no such name: "Tallahassee")"},
    {"new__york", std::nullopt, 0, "KORVANT.TEXT_IO.DATA_ERROR", R"( no such name: "new_")"},
    {"_boston", std::nullopt, 0, "KORVANT.TEXT_IO.DATA_ERROR", R"( no name: not a letter but "_")"},
    {"\nboston", std::nullopt, 0, "KORVANT.TEXT_IO.DATA_ERROR", " no name: not a letter"},
    {std::string(300, 'A'), std::nullopt, 0, "KORVANT.TEXT_IO.DATA_ERROR",
     " no such name: \"" + std::string(40, 'A') + "...\""},
};

TEST(EnumerationGet, FromAString) {
  for (const read_case& c : string_cases) {
    SCOPED_TRACE(c.text);
    // No row expects venice or 99, so these starting values reveal both a success that wrote
    // nothing and a failure that wrote something.
    city item = city::venice;
    std::size_t last = 99;
    try {
      city_io.get(c.text, item, last);
      // This has to be an ASSERT: it leaves the test before the next line would read an empty
      // optional.
      ASSERT_TRUE(c.item) << "read a name where " << c.error << " was due";
      EXPECT_EQ(item, *c.item);
      EXPECT_EQ(last, c.last);
    } catch (const korvant::error& raised) {
      // The base class is caught, so the full name is what tells an end error from a data error. A
      // row that should have succeeded has "" here and fails.
      EXPECT_STREQ(raised.full_name(), c.error);
      EXPECT_TRUE(
          std::regex_match(std::string{raised.message()}, std::regex{R"(enumeration_io_test\.cpp:\d+ .+)"}))
          << raised.message();
      EXPECT_TRUE(raised.message().ends_with(c.reason)) << raised.message();
      EXPECT_EQ(item, city::venice) << "item is written only on success";
      EXPECT_EQ(last, 99U) << "last is written only on success";
    }
  }
  // A view into a longer text counts its indices from its own start.
  const std::string text = "xx boston";
  city item{};
  std::size_t last = 0;
  // The view is " boston", with its letters at 1 to 6; counted in text, the last would be 8.
  city_io.get(std::string_view{text}.substr(2), item, last);
  EXPECT_EQ(last, 6U);
}

// Reading from a file: line ends and page marks are blanks there, and the
// character after the word is the next one read.
TEST(EnumerationGet, FromAFile) {
  struct file_case {
    std::string text;
    std::optional<city> item;
    int next; // the character read after the name, -1 for the end
    const char* error = "";
  };
  // The character that ends a name stays unread, be it a comma or a line end. A word that is no
  // city is consumed before it is refused, so the end follows TALLAHASSEE, whereas the 1 that
  // cannot start a name is still there to be read.
  const std::vector<file_case> cases{
      {"  New_York,", city::new_york, ','},
      {"\n\n \f\tboston\n", city::boston, '\n'},
      {"DALLAS", city::dallas, -1},
      {"BOSTON-", city::boston, '-'},
      {"  \n\n \t", std::nullopt, -1, "KORVANT.TEXT_IO.END_ERROR"},
      {"", std::nullopt, -1, "KORVANT.TEXT_IO.END_ERROR"},
      {"TALLAHASSEE", std::nullopt, -1, "KORVANT.TEXT_IO.DATA_ERROR"},
      {" 1boston", std::nullopt, '1', "KORVANT.TEXT_IO.DATA_ERROR"},
  };
  for (const file_case& c : cases) {
    SCOPED_TRACE(c.text);
    const temp_file file;
    file.write(c.text);
    file_type in;
    in.open(file_mode::in_file, file.path());
    city item = city::venice;
    try {
      city_io.get(in, item);
      ASSERT_TRUE(c.item) << "read a name where " << c.error << " was due";
      EXPECT_EQ(item, *c.item);
    } catch (const korvant::error& raised) {
      EXPECT_STREQ(raised.full_name(), c.error);
      EXPECT_EQ(item, city::venice);
    }
    // Standing after the handler, this checks the position in the file for successes and failures
    // alike.
    EXPECT_EQ(in.get_char(), c.next);
  }
}

// Each get goes on where the one before stopped, across line ends and empty lines. After yonkers
// only blanks and a line end remain, so the fifth call reports the end and not bad data.
TEST(EnumerationGet, ManyNamesInOneFile) {
  const temp_file file;
  file.write("atlanta Boston\nCHICAGO\n\n  yonkers  \n");
  file_type in;
  in.open(file_mode::in_file, file.path());
  std::vector<city> read;
  city item{};
  for (int i = 0; i < 4; ++i) {
    city_io.get(in, item);
    read.push_back(item);
  }
  EXPECT_EQ(read, (std::vector<city>{city::atlanta, city::boston, city::chicago, city::yonkers}));
  EXPECT_THROW(city_io.get(in, item), korvant::end_error);
}

// The get without a file argument reads standard input, so descriptor 0 is pointed at a file for
// that one call. The duplicate in saved keeps the real input open meanwhile, to be put back
// afterwards.
TEST(EnumerationGet, FromStandardInput) {
  const temp_file file;
  file.write("\n  Boston");
  const int saved = ::dup(0);
  const int from_file = ::open(file.path(), O_RDONLY);
  ASSERT_EQ(::dup2(from_file, 0), 0);
  ::close(from_file);
  city item{};
  city_io.get(item);
  ::dup2(saved, 0);
  ::close(saved);
  EXPECT_EQ(item, city::boston);
}

// A file that was never opened is a status error; one that is open in the wrong direction is a
// mode error, for get on an output file as for put on standard input.
TEST(EnumerationGet, FileMustBeOpenForReading) {
  const temp_file file;
  file_type f;
  city item{};
  EXPECT_THROW(city_io.get(f, item), korvant::status_error);
  f.open(file_mode::out_file, file.path());
  EXPECT_THROW(city_io.get(f, item), korvant::mode_error);
  EXPECT_THROW(city_io.put(korvant::standard_input(), city::boston), korvant::mode_error);
}

} // namespace
