// korvant - the text form of an enumeration: write a value as its name, read a name back
#pragma once

#include <korvant/detail/language.hpp> // before anything that needs C++20

#include <cstddef> // std::size_t
#include <span>
#include <string_view>

#include <korvant/enumeration_text.hpp>
#include <korvant/error.hpp>
#include <korvant/text_io.hpp>

namespace korvant {

// The text form of the enumeration E whose value n is written as Images[n],
// in text files and on the standard streams, and in strings as
// enumeration_text has it.
//
//   enum class colour { red, light_blue };
//   inline constexpr std::array<std::string_view, 2> colour_images{"RED", "LIGHT_BLUE"};
//   korvant::enumeration_io<colour, colour_images> colour_io;
//   colour_io.put(colour::light_blue, 12, korvant::type_set::lower_case); // "light_blue  "
template <enumeration E, const auto& Images>
requires image_table<std::remove_cvref_t<decltype(Images)>> && enumeration_of_size<E, std::size(Images)>
class enumeration_io : public enumeration_text<E, Images> {
  using base = enumeration_text<E, Images>;

public:
  using base::base;
  using base::default_setting;
  using base::default_width;
  using base::get;
  using base::put;

  // Writes the image of item, in capitals or turned to lower case, in a field
  // of width characters: left-justified, filled with blanks, never cut. One
  // write for the whole field. Raises status_error or mode_error when file is
  // not open for writing, device_error when the write fails, and
  // constraint_error ("invalid data") when item has no image.
  void put(file_type& file, E item, field width, type_set set,
           source_place where = source_place::current()) const {
    char text[longest];
    const std::string_view image = image_of(item, where);
    file.put_field(cased(image, set, text), static_cast<std::size_t>(width.value()), false, where);
  }
  void put(file_type& file, E item, field width, source_place where = source_place::current()) const {
    put(file, item, width, default_setting, where);
  }
  void put(file_type& file, E item, source_place where = source_place::current()) const {
    put(file, item, default_width, default_setting, where);
  }

  // The same on standard output.
  void put(E item, field width, type_set set, source_place where = source_place::current()) const {
    put(standard_output(), item, width, set, where);
  }
  void put(E item, field width, source_place where = source_place::current()) const {
    put(standard_output(), item, width, default_setting, where);
  }
  void put(E item, source_place where = source_place::current()) const {
    put(standard_output(), item, default_width, default_setting, where);
  }

  // Reads one name: skips blanks, line ends and page marks, then takes a word
  // (a letter, then letters, digits and single underscores) and leaves the
  // character after it unread. Letter case does not matter. item is written
  // only on success. Raises end_error when nothing but blanks and line ends
  // remain, data_error when the word is empty or names no value, and
  // status_error, mode_error or device_error as reading does.
  void get(file_type& file, E& item, source_place where = source_place::current()) const {
    item = read(file, true, where);
  }
  void get(E& item, source_place where = source_place::current()) const {
    get(standard_input(), item, where);
  }

private:
  using base::cased;
  using base::image_of;
  using base::longest;
  using base::read;
};

} // namespace korvant
