#pragma once
// A wall-clock date and time as the service wrote it, without any zone applied.

#include <compare>
#include <cstdint>
#include <string>

namespace vdl {

struct LocalDateTime {
  int year = 1;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::uint32_t nanosecond = 0;  // fractions of up to seven digits, as written

  auto operator<=>(const LocalDateTime&) const = default;

  // ISO 8601 without zone: "2024-03-10T08:15:00", with ".5" style fraction
  // digits (trailing zeros dropped) only when the fraction is not zero.
  std::string toIsoString() const;
};

}  // namespace vdl
