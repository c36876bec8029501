/*
 * Tests the calendar names and date formatting for each toolkit locale: full sets of month and
 * weekday names at each width, the first day of the week, grammatical forms inside dates,
 * CLDR-style date skeletons and locale-aware capitalisation of the first letter. The locales come
 * from the same kSupportedLocales list as the built-in texts, so both tables must cover the same
 * set.
 */
#include "toolkit/core/locale_names.h"

#include <gtest/gtest.h>

#include <set>

#include "toolkit/ui/toolkit_locale.h"

namespace vdl::tk {
namespace {

TEST(LocaleNamesTest, EveryToolkitLocaleHasFullCalendarNames) {
  for (std::string_view locale : kSupportedLocales) {
    SCOPED_TRACE(locale);
    for (NameWidth width : {NameWidth::wide, NameWidth::abbreviated}) {
      const auto months = monthNames(locale, width);
      ASSERT_EQ(months.size(), 12u);
      // Putting the names into a set proves all twelve are distinct.
      EXPECT_EQ(std::set<std::string>(months.begin(), months.end()).size(), 12u);
      const auto days = weekdayNames(locale, width);
      ASSERT_EQ(days.size(), 7u);
      EXPECT_EQ(std::set<std::string>(days.begin(), days.end()).size(), 7u);
    }
    // Narrow weekday names are only counted, not checked for distinctness.
    EXPECT_EQ(weekdayNames(locale, NameWidth::narrow).size(), 7u);
    const int first = firstDayOfWeek(locale);
    // The first day uses ISO numbering: only Monday (1) or Sunday (7) is accepted.
    EXPECT_TRUE(first == 1 || first == 7) << first;
  }
}

TEST(LocaleNamesTest, NamesComeFromTheRightLocaleAndStartOnMonday) {
  struct Case {
    const char* locale;
    const char* march;
    const char* monday;
    int firstDay;
  };
  const Case cases[] = {
      {"pt-PT", "março", "segunda-feira", 7}, {"pt-BR", "março", "segunda-feira", 7},
      {"gl", "Marzo", "Luns", 1},             {"eu", "martxoa", "astelehena", 1},
      {"ca", "març", "dilluns", 1},           {"es", "marzo", "lunes", 1},
      {"fr", "mars", "lundi", 1},             {"en", "March", "Monday", 7},
      {"it", "marzo", "lunedì", 1},           {"de", "März", "Montag", 1},
      {"nl", "maart", "maandag", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // Months are indexed from January as 0, so index 2 is March.
    EXPECT_EQ(monthNames(c.locale, NameWidth::wide).at(2), c.march);
    // Weekday lists start on Monday whatever the locale's first day, as the "Sunday" at index 6
    // confirms.
    EXPECT_EQ(weekdayNames(c.locale, NameWidth::wide).at(0), c.monday);
    EXPECT_EQ(firstDayOfWeek(c.locale), c.firstDay);
  }
  EXPECT_EQ(weekdayNames("en", NameWidth::wide).at(6), "Sunday");
  // Catalan writes the month inside a date with its preposition.
  EXPECT_EQ(monthNames("ca", NameWidth::wide, NameContext::format).at(2), "de març");
}

TEST(LocaleNamesTest, FormatsDatesWithSkeletonsAndCapitalises) {
  const Date date{2024, 3, 15};
  // Skeleton letters name fields, not their order: y year, MMMM wide month, MMM abbreviated month,
  // M numeric month, E weekday, d day; each locale arranges them, as pt-PT and de show.
  EXPECT_EQ(formatDate("en", date, "yMMMMd"), "March 15, 2024");
  EXPECT_EQ(formatDate("pt-PT", date, "yMMMMd"), "15 de março de 2024");
  EXPECT_EQ(formatDate("de", date, "yMMMMd"), "15. März 2024");
  // A month-year heading starts with a capital in pt-PT although the month name alone is
  // lowercase.
  EXPECT_EQ(formatDate("pt-PT", date, "yMMMM"), "Março de 2024");
  EXPECT_EQ(formatDate("en", date, "yMMMEd"), "Fri, Mar 15, 2024");
  EXPECT_EQ(formatDate("en", {1753, 1, 1}, "yMd"), "1/1/1753");
  EXPECT_EQ(formatDate("en", {9999, 12, 31}, "yMd"), "12/31/9999");
  EXPECT_EQ(capitalizeFirst("março", "pt-PT"), "Março");
  // capitalizeFirst handles a multi-byte first letter (é to É) and returns an empty string
  // unchanged.
  EXPECT_EQ(capitalizeFirst("état", "fr"), "État");
  EXPECT_EQ(capitalizeFirst("", "fr"), "");
}

}  // namespace
}  // namespace vdl::tk
