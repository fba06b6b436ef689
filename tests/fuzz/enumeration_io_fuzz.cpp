// Fuzz target: reading city names from any bytes, from a string and from a file.
// Every read delivers a city whose name ends at last, or raises data_error or
// end_error; nothing crashes, hangs or trips a sanitizer.
#include <korvant/enumeration_io.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/mman.h> // ::memfd_create
#include <unistd.h>

#include "city.hpp"

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

bool same_letters(std::string_view image, std::string_view text) {
  if (image.size() != text.size()) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != image[i]) {
      return false;
    }
  }
  return true;
}

void read_from_string(std::string_view text) {
  city item = city::venice;
  std::size_t last = text.size();
  try {
    city_io.get(text, item, last);
  } catch (const korvant::data_error&) {
    check(item == city::venice && last == text.size());
    return;
  } catch (const korvant::end_error&) {
    check(item == city::venice && last == text.size());
    return;
  }
  check(last < text.size());
  const std::string_view image = city_images[static_cast<std::size_t>(item)];
  check(last + 1 >= image.size());
  check(same_letters(image, text.substr(last + 1 - image.size(), image.size())));
}

void read_from_file(std::string_view text) {
  const int descriptor = ::memfd_create("fuzz", 0);
  check(descriptor >= 0);
  check(::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size()));
  const std::string name = "/proc/self/fd/" + std::to_string(descriptor);
  korvant::file_type in;
  in.open(korvant::file_mode::in_file, name.c_str());
  ::close(descriptor);
  // Each read consumes at least one character or ends the loop.
  for (std::size_t reads = 0; reads <= text.size(); ++reads) {
    city item{};
    try {
      city_io.get(in, item);
    } catch (const korvant::data_error&) {
      (void)in.get_char(); // step over what stopped the word
    } catch (const korvant::end_error&) {
      check(in.get_char() == -1);
      return;
    }
  }
  check(false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text{reinterpret_cast<const char*>(data), size};
  read_from_string(text);
  read_from_file(text);
  return 0;
}
