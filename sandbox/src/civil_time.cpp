/*
 * Converts between days since 1970-01-01 and proleptic Gregorian year, month and day using integer
 * arithmetic only, and formats Unix seconds as UTC text. daysFromCivil and civilFromDays are
 * inverses, and parseIsoDate relies on that: it converts the parsed fields, converts them back,
 * and refuses any date that does not survive the round trip. floorDiv makes instants before 1970
 * fall on the previous day instead of rounding toward zero.
 */
#include "civil_time.h"

#include <cstdio>

namespace vdl::sandbox {

namespace {

struct Civil {
  int year;
  int month;
  int day;
};

// Howard Hinnant's days-to-civil algorithm (proleptic Gregorian calendar).
Civil civilFromDays(std::int64_t days) {
  days += 719468;
  // An era is 400 Gregorian years, which is 146097 days. Negative counts are pulled down first, so
  // the division floors instead of truncating.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

std::int64_t daysFromCivil(int year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yoe = year - era * 400;
  // Months are counted from March, which puts the leap day at the end of the year and removes any
  // leap test. For May (index 2), (153*2+2)/5 = 61, which is March's 31 days plus April's 30.
  const std::int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::optional<std::int64_t> parseIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  const auto number = [&](std::size_t from, std::size_t length) {
    int value = 0;
    for (std::size_t i = from; i < from + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int year = number(0, 4);
  const int month = number(5, 2);
  const int day = number(8, 2);
  // Days past the end of a month are not refused here. 2023-02-30 converts to the day of
  // 2023-03-02, comes back different, and is refused on the round trip.
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  const std::int64_t days = daysFromCivil(year, month, day);
  const Civil back = civilFromDays(days);
  if (back.year != year || back.month != month || back.day != day) return std::nullopt;
  return days;
}

std::string formatUtc(std::int64_t unixSeconds) {
  // For -1 seconds, floorDiv gives day -1 and rest 86399, which prints as 1969-12-31T23:59:59Z.
  const std::int64_t days = floorDiv(unixSeconds, 86400);
  const std::int64_t rest = unixSeconds - days * 86400;
  const Civil date = civilFromDays(days);
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02dZ", date.year, date.month, date.day,
                static_cast<int>(rest / 3600), static_cast<int>(rest % 3600 / 60), static_cast<int>(rest % 60));
  return out;
}

std::string formatDate(std::int64_t unixSeconds) { return formatUtc(unixSeconds).substr(0, 10); }

int yearOf(std::int64_t unixSeconds) { return civilFromDays(floorDiv(unixSeconds, 86400)).year; }

}  // namespace vdl::sandbox
