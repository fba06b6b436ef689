// korvant - the vocabulary of the route demonstration: twenty cities and their text form
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include <korvant/enumeration_io.hpp>
#include <korvant/error.hpp>
#include <korvant/ranged.hpp>

enum class city : std::uint8_t {
  atlanta,
  boston,
  chicago,
  dallas,
  great_falls,
  houston,
  ithaca,
  jacksonville,
  kansas_city,
  lexington,
  minneapolis,
  new_york,
  oswego,
  philadelphia,
  quogue,
  talahassee,
  utica,
  venice,
  washington,
  yonkers,
};

inline constexpr std::array<std::string_view, 20> city_images{
    "ATLANTA",      "BOSTON",      "CHICAGO",   "DALLAS",      "GREAT_FALLS", "HOUSTON", "ITHACA",
    "JACKSONVILLE", "KANSAS_CITY", "LEXINGTON", "MINNEAPOLIS", "NEW_YORK",    "OSWEGO",  "PHILADELPHIA",
    "QUOGUE",       "TALAHASSEE",  "UTICA",     "VENICE",      "WASHINGTON",  "YONKERS",
};

// The weight of a route.
using distance = korvant::ranged<std::int32_t, 0, std::numeric_limits<std::int32_t>::max()>;

// Cities are written in a field as wide as their name, in capitals, unless a
// caller says otherwise.
inline constinit korvant::enumeration_io<city, city_images> city_io{0, korvant::type_set::upper_case};

constexpr int position(city location) noexcept { return static_cast<int>(location); }

// The city before location; the first city has none (constraint_error).
constexpr city predecessor(city location, korvant::source_place where = korvant::source_place::current()) {
  if (location == city::atlanta) {
    korvant::raise(korvant::constraint_error("range check failed", where));
  }
  return static_cast<city>(position(location) - 1);
}

// The cities from first to last, in their order, for a range-for.
class cities {
public:
  constexpr cities(city first, city last) noexcept : first_(first), last_(last) {}

  class iterator {
  public:
    constexpr explicit iterator(int at) noexcept : at_(at) {}
    constexpr city operator*() const noexcept { return static_cast<city>(at_); }
    constexpr iterator& operator++() noexcept {
      ++at_;
      return *this;
    }
    constexpr bool operator==(const iterator&) const noexcept = default;

  private:
    int at_;
  };

  [[nodiscard]] constexpr iterator begin() const noexcept { return iterator{position(first_)}; }
  [[nodiscard]] constexpr iterator end() const noexcept { return iterator{position(last_) + 1}; }

private:
  city first_;
  city last_;
};

// The key of a city in the route graph is the city itself.
constexpr city cityname(city location) noexcept { return location; }
