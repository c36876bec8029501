#pragma once
// A calendar date (proleptic Gregorian, no time or zone) and the range logic of
// the date picker: which days may be chosen and which months may be shown.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vdl::tk {

bool isLeapYear(int year);
// 28..31; 0 for a month outside 1..12.
int daysInMonth(int year, int month);

struct Date {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31

  // A real calendar date with a year from 1 to 9999.
  bool isValid() const;
  // Strict "YYYY-MM-DD" (exactly 10 characters, a real date); nothing otherwise.
  static std::optional<Date> parseIso(std::string_view text);
  // "YYYY-MM-DD" with the year padded to 4 digits.
  std::string iso() const;

  // Days since 1970-01-01 (negative before) and back.
  std::int64_t toDays() const;
  static Date fromDays(std::int64_t days);
  Date addDays(std::int64_t days) const { return fromDays(toDays() + days); }
  // ISO weekday: 1 = Monday ... 7 = Sunday.
  int isoWeekday() const;

  // The current local date.
  static Date today();

  auto operator<=>(const Date&) const = default;
};

struct YearMonth {
  int year = 1970;
  int month = 1;

  static YearMonth of(const Date& date) { return {date.year, date.month}; }
  YearMonth next() const { return month == 12 ? YearMonth{year + 1, 1} : YearMonth{year, month + 1}; }
  YearMonth previous() const { return month == 1 ? YearMonth{year - 1, 12} : YearMonth{year, month - 1}; }
  Date firstDay() const { return {year, month, 1}; }
  Date lastDay() const { return {year, month, daysInMonth(year, month)}; }

  auto operator<=>(const YearMonth&) const = default;
};

// The selectable dates of a picker, first..last inclusive.
class DateRange {
 public:
  // Throws std::invalid_argument when a bound is not a valid date or first > last.
  DateRange(Date first, Date last);

  const Date& first() const { return _first; }
  const Date& last() const { return _last; }
  bool contains(const Date& date) const { return date.isValid() && _first <= date && date <= _last; }
  // The nearest selectable date (an invalid date goes to first).
  Date clamp(const Date& date) const;
  // Whether any day of the month is selectable.
  bool containsMonth(YearMonth month) const;
  // The month clamped to the months that hold selectable days.
  YearMonth clampMonth(YearMonth month) const;

 private:
  Date _first;
  Date _last;
};

// The 6-week grid of one month: 42 cells, each a day of that month or empty.
// The first column is weekday firstWeekday (ISO: 1 = Monday ... 7 = Sunday).
using MonthGrid = std::array<std::optional<Date>, 42>;
MonthGrid monthGrid(YearMonth month, int firstWeekday);

}  // namespace vdl::tk
