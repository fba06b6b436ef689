// Reads back the source lines that an error message names, so a test can
// check that a place is the raise itself and not merely some line.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

struct named_place {
  std::string unit;
  int line = 0;
};

// The places in a message: the raise, then each enclosing instantiation.
inline std::vector<named_place> places_in(std::string_view message) {
  static const std::regex place{R"(([\w.]+\.(?:hpp|cpp)):(\d+))"};
  std::vector<named_place> places;
  const std::string text{message};
  for (auto it = std::sregex_iterator(text.begin(), text.end(), place); it != std::sregex_iterator{}; ++it) {
    places.push_back({(*it)[1].str(), std::stoi((*it)[2].str())});
  }
  return places;
}

// The lines of the unit a place names, looked up in the library, the program
// and the tests.
inline std::vector<std::string> unit_lines(const std::string& unit) {
  const std::filesystem::path root{KORVANT_SOURCE_DIR};
  const std::array<std::filesystem::path, 4> folders{
      root / "include/korvant", root / "include/korvant/detail", root / "src", root / "tests"};
  for (const auto& folder : folders) {
    std::ifstream in{folder / unit};
    if (in) {
      std::vector<std::string> lines;
      for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
      }
      return lines;
    }
  }
  return {};
}

// The text of the line a place names, or "" when there is none.
inline std::string source_line(const named_place& place) {
  const std::vector<std::string> lines = unit_lines(place.unit);
  const auto index = static_cast<std::size_t>(place.line);
  return index >= 1 && index <= lines.size() ? lines[index - 1] : "";
}

// The nearest operation declared at or above the place: the first line upward
// that declares a virtual or a constexpr member, which is how the containers
// declare theirs.
inline std::string enclosing_operation(const named_place& place) {
  const std::vector<std::string> lines = unit_lines(place.unit);
  static const std::regex operation{R"((?:virtual|constexpr) [^(=]*?(\w+)\()"};
  for (auto line = static_cast<std::size_t>(place.line); line >= 1 && line <= lines.size(); --line) {
    std::smatch found;
    if (std::regex_search(lines[line - 1], found, operation)) {
      return found[1].str();
    }
  }
  return "";
}
