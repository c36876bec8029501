#pragma once
// Calendar names and date formats from CLDR (through ICU) for the toolkit's
// locale codes ("pt-PT", "pt-BR", "gl", "eu", "ca", "es", "fr", "en", "it",
// "de", "nl"; any BCP 47 tag works). ICU stays inside the toolkit's module
// libtoolkit_icu.so, loaded on first use (locale_backend.h).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/date.h"

namespace vdl::tk {

enum class NameWidth { wide, abbreviated, narrow };
// Standalone names suit headings and lists ("março"); format names sit inside a
// date ("15 de março").
enum class NameContext { standalone, format };

// 12 names, January first.
std::vector<std::string> monthNames(std::string_view locale, NameWidth width,
                                    NameContext context = NameContext::standalone);
// 7 names, Monday first.
std::vector<std::string> weekdayNames(std::string_view locale, NameWidth width,
                                      NameContext context = NameContext::standalone);
// The locale's first day of the week, ISO numbering (1 = Monday ... 7 = Sunday).
int firstDayOfWeek(std::string_view locale);

// Formats a date with an ICU skeleton, e.g. "yMMMMd" (15 de março de 2024),
// "yMMMM" (março de 2024), "yMMMEd" (sex., 15/03/2024 style), "yMd". The first
// letter is capitalised the way the locale capitalises a text on its own.
std::string formatDate(std::string_view locale, const Date& date, std::string_view skeleton);

// The same, prepared once for many dates (a month of day buttons).
class DateFormatter {
 public:
  DateFormatter(std::string_view locale, std::string_view skeleton);
  ~DateFormatter();
  DateFormatter(DateFormatter&&) noexcept;
  DateFormatter& operator=(DateFormatter&&) noexcept;
  std::string format(const Date& date) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// The text with its first letter upper-cased by the locale's rules ("março" ->
// "Março"), for names that head a list entry or a title.
std::string capitalizeFirst(std::string_view text, std::string_view locale);

}  // namespace vdl::tk
