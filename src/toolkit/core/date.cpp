/*
 * Date arithmetic for the picker: validation and strict ISO parsing, conversion between civil
 * dates and a day count from 1970-01-01, and the range clamping and month grid built on them.
 * addDays and isoWeekday go through toDays, and monthGrid places day 1 by the isoWeekday of the
 * month's first day. today reads the local date through GLib.
 */
#include "toolkit/core/date.h"

#include <glib.h>

#include <cstdio>
#include <stdexcept>

namespace vdl::tk {

// 2000 is leap because it is divisible by 400; 1900 is not because it is divisible by 100 only.
bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool Date::isValid() const {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= daysInMonth(year, month);
}

std::optional<Date> Date::parseIso(std::string_view text) {
  // Length and dash positions are checked first, so number only reads indices 0..9.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto number = [&](std::size_t from, std::size_t length) -> int {
    int value = 0;
    for (std::size_t i = from; i < from + length; ++i) {
      // A non-digit makes that field -1, which isValid rejects, so "2024-0a-01" gives nothing.
      if (text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  // "2024-02-30" reaches here as 2024/2/30 and fails isValid, since February 2024 has 29 days.
  const Date date{number(0, 4), number(5, 2), number(8, 2)};
  if (!date.isValid()) return std::nullopt;
  return date;
}

std::string Date::iso() const {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
  return buffer;
}

// Civil-date conversions after Howard Hinnant's days_from_civil / civil_from_days.
std::int64_t Date::toDays() const {
  // January and February count as months 13 and 14 of the previous year, so any leap day falls at
  // the end of the shifted year.
  const std::int64_t y = month <= 2 ? year - 1 : year;
  // Subtracting 399 makes the division floor for negative years, since C++ division truncates
  // toward zero.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t m = month;
  // Day of the shifted year, March = 0: for 1970-01-01, m + 9 = 10 and (153 * 10 + 2) / 5 = 306.
  const std::int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era is 400 years of 146097 days; 1970-01-01 yields era 4 and dayOfEra 135080, which sum to
  // 719468, so that date maps to 0.
  return era * 146097 + dayOfEra - 719468;
}

Date Date::fromDays(std::int64_t days) {
  days += 719468;
  // The same floor-division trick, for day counts before the first era.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  // Year within the era; the three divisions remove the leap days of the 4-, 100- and 400-year
  // cycles.
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // mp counts months from March: 0 = March ... 11 = February.
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the next civil year of the shifted calendar.
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

int Date::isoWeekday() const {
  // 1970-01-01 was a Thursday (4).
  const std::int64_t days = toDays();
  // days % 7 is negative before 1970, hence the added 7; the +3 maps day 0 to Thursday, so day -1
  // gives (-1 + 10) % 7 = 2, which is Wednesday.
  const std::int64_t weekday = ((days % 7) + 7 + 3) % 7;  // 0 = Monday
  return static_cast<int>(weekday) + 1;
}

Date Date::today() {
  // The GDateTime is owned here and unreferenced once its fields are read.
  GDateTime* now = g_date_time_new_now_local();
  const Date date{g_date_time_get_year(now), g_date_time_get_month(now), g_date_time_get_day_of_month(now)};
  g_date_time_unref(now);
  return date;
}

DateRange::DateRange(Date first, Date last) : _first(first), _last(last) {
  if (!first.isValid() || !last.isValid()) throw std::invalid_argument("date range bound is not a valid date");
  if (last < first) throw std::invalid_argument("date range ends before it starts");
}

Date DateRange::clamp(const Date& date) const {
  // An invalid date is sent to first instead of being compared field by field.
  if (!date.isValid() || date < _first) return _first;
  if (_last < date) return _last;
  return date;
}

bool DateRange::containsMonth(YearMonth month) const {
  return YearMonth::of(_first) <= month && month <= YearMonth::of(_last);
}

YearMonth DateRange::clampMonth(YearMonth month) const {
  if (month < YearMonth::of(_first)) return YearMonth::of(_first);
  if (YearMonth::of(_last) < month) return YearMonth::of(_last);
  return month;
}

MonthGrid monthGrid(YearMonth month, int firstWeekday) {
  MonthGrid grid{};
  const Date first = month.firstDay();
  // Empty cells before day 1: with Sunday (7) as the first column and a month that starts on
  // Wednesday (3), ((3 - 7) % 7 + 7) % 7 = 3.
  const int offset = ((first.isoWeekday() - firstWeekday) % 7 + 7) % 7;
  const int days = daysInMonth(month.year, month.month);
  // At most 6 + 31 = 37 cells are filled, which fits in the 42.
  for (int d = 1; d <= days; ++d) grid[static_cast<std::size_t>(offset + d - 1)] = Date{month.year, month.month, d};
  return grid;
}

}  // namespace vdl::tk
