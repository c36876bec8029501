/*
 * Tests Date, YearMonth, DateRange and monthGrid. Date parses strict ISO text, converts to and
 * from a day count from 1970-01-01 and knows its ISO weekday; DateRange holds inclusive bounds and
 * clamps dates and months into them; monthGrid lays a month out in 42 cells (six weeks of seven)
 * for a chosen first weekday.
 */
#include "toolkit/core/date.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vdl::tk {
namespace {

TEST(DateTest, ParsesOnlyStrictRealDates) {
  // Parsing demands a four-digit year from 0001 to 9999, two-digit month and day, '-' separators
  // and nothing after; leap days follow the Gregorian rule, so 1900-02-29 fails and 2000-02-29
  // parses.
  const std::pair<const char*, std::optional<Date>> cases[] = {
      {"2024-02-29", Date{2024, 2, 29}}, {"2023-02-29", std::nullopt}, {"2024-02-30", std::nullopt},
      {"1900-02-29", std::nullopt},      {"2000-02-29", Date{2000, 2, 29}}, {"1753-01-01", Date{1753, 1, 1}},
      {"9999-12-31", Date{9999, 12, 31}}, {"0000-01-01", std::nullopt},  {"2024-13-01", std::nullopt},
      {"2024-1-01", std::nullopt},       {"2024-01-01 ", std::nullopt}, {"2024/01/01", std::nullopt},
      {"+024-01-01", std::nullopt},      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Date::parseIso(text), expected) << text;
  // iso() zero-pads the year to four digits.
  EXPECT_EQ((Date{987, 3, 4}).iso(), "0987-03-04");
}

TEST(DateTest, DayNumbersRoundTripAndKnowTheWeekday) {
  // Day numbers count from 1970-01-01 as 0; 2000 is a leap year, so 28 February to 1 March is two
  // days.
  EXPECT_EQ((Date{1970, 1, 1}).toDays(), 0);
  EXPECT_EQ((Date{2000, 3, 1}).toDays() - (Date{2000, 2, 28}).toDays(), 2);
  // A step of 997 days samples about 3,700 dates from year 1 to 9999, and every one must be valid
  // and convert back to the same number.
  for (std::int64_t days = Date{1, 1, 1}.toDays(); days <= Date{9999, 12, 31}.toDays(); days += 997) {
    const Date date = Date::fromDays(days);
    ASSERT_TRUE(date.isValid()) << days;
    ASSERT_EQ(date.toDays(), days);
  }
  // ISO weekdays run from 1 (Monday) to 7 (Sunday); 1970-01-01 was a Thursday, so 4.
  const std::pair<Date, int> weekdays[] = {
      {{1970, 1, 1}, 4}, {{2024, 3, 15}, 5}, {{1753, 1, 1}, 1}, {{9999, 12, 31}, 5}, {{2023, 1, 1}, 7}};
  for (const auto& [date, weekday] : weekdays) EXPECT_EQ(date.isoWeekday(), weekday) << date.iso();
  EXPECT_EQ((Date{2024, 12, 31}).addDays(1), (Date{2025, 1, 1}));
}

TEST(DateRangeTest, ClampsAndBoundsMonths) {
  // Both bounds are inclusive: 9999-12-30 is inside and 9999-12-31 is not.
  const DateRange range({1753, 1, 1}, {9999, 12, 30});
  EXPECT_TRUE(range.contains({1753, 1, 1}));
  EXPECT_TRUE(range.contains({9999, 12, 30}));
  EXPECT_FALSE(range.contains({9999, 12, 31}));
  EXPECT_FALSE(range.contains({1752, 12, 31}));
  // A date that does not exist is never contained, even when it falls between the bounds.
  EXPECT_FALSE(range.contains({2024, 2, 30}));
  // clamp pulls a date outside the range to the nearer bound and returns one inside unchanged.
  EXPECT_EQ(range.clamp({1600, 5, 5}), (Date{1753, 1, 1}));
  EXPECT_EQ(range.clamp({9999, 12, 31}), (Date{9999, 12, 30}));
  EXPECT_EQ(range.clamp({2024, 6, 1}), (Date{2024, 6, 1}));
  EXPECT_TRUE(range.containsMonth({9999, 12}));
  EXPECT_FALSE(range.containsMonth({1752, 12}));
  // A month past either end clamps to the bound's own month, e.g. 10000-01 to 9999-12.
  EXPECT_EQ(range.clampMonth({10000, 1}), (YearMonth{9999, 12}));
  EXPECT_EQ(range.clampMonth({1700, 7}), (YearMonth{1753, 1}));

  // A one-day range contains only its own month; the neighbouring months from previous() and
  // next() are outside.
  const DateRange single({2024, 5, 10}, {2024, 5, 10});
  EXPECT_FALSE(single.containsMonth(YearMonth{2024, 5}.previous()));
  EXPECT_FALSE(single.containsMonth(YearMonth{2024, 5}.next()));

  // The constructor throws std::invalid_argument when start is after end or a bound is not a real
  // date.
  EXPECT_THROW(DateRange({2024, 5, 11}, {2024, 5, 10}), std::invalid_argument);
  EXPECT_THROW(DateRange({2024, 2, 30}, {2024, 5, 10}), std::invalid_argument);
}

TEST(MonthGridTest, PlacesTheFirstDayUnderItsWeekday) {
  struct Case {
    YearMonth month;
    int firstWeekday;
    int offset;
    int days;
  };
  // offset is the number of empty cells before day 1 for the given first weekday (1 Monday, 7
  // Sunday); e.g. a Friday first day with Monday-first weeks leaves four empty cells.
  const Case cases[] = {
      {{2024, 3}, 1, 4, 31},  // 1 March 2024 is a Friday
      {{2024, 3}, 7, 5, 31},  // Sunday-first weeks
      {{2015, 2}, 7, 0, 28},  // 1 February 2015 is a Sunday
      {{2015, 2}, 1, 6, 28},
      {{2024, 2}, 1, 3, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.month.year) + "-" + std::to_string(c.month.month));
    const MonthGrid grid = monthGrid(c.month, c.firstWeekday);
    for (int i = 0; i < 42; ++i) {
      // Cells before offset and after offset + days must be empty; cell i in between holds day i -
      // offset + 1.
      const bool inMonth = i >= c.offset && i < c.offset + c.days;
      ASSERT_EQ(grid[static_cast<std::size_t>(i)].has_value(), inMonth) << i;
      if (inMonth) {
        EXPECT_EQ(*grid[static_cast<std::size_t>(i)], (Date{c.month.year, c.month.month, i - c.offset + 1}));
      }
    }
  }
  EXPECT_EQ((YearMonth{2024, 12}).next(), (YearMonth{2025, 1}));
  EXPECT_EQ((YearMonth{2024, 1}).previous(), (YearMonth{2023, 12}));
}

}  // namespace
}  // namespace vdl::tk
