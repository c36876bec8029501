// The ICU side of the calendar names and date formats, built as the module
// libtoolkit_icu.so (see locale_backend.h).
#include "toolkit/core/locale_backend.h"

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

namespace vdl::tk {

namespace {

// The tag is parsed as BCP 47; if parsing fails the root locale is used, so callers get
// root-locale names instead of an error.
icu::Locale icuLocale(std::string_view tag) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(icu::StringPiece(tag.data(), static_cast<int32_t>(tag.size())), status);
  return U_SUCCESS(status) ? locale : icu::Locale::getRoot();
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Upper-cases the first letter, the way a name standing alone at the start of a
// heading or list entry is written.
std::string capitalized(icu::UnicodeString text, const icu::Locale& locale) {
  if (text.isEmpty()) return {};
  const UChar32 first = text.char32At(0);
  // The first code point may be a surrogate pair, so its UTF-16 length (1 or 2) sets how many
  // units are upper-cased.
  const int32_t length = U16_LENGTH(first);
  icu::UnicodeString head(text, 0, length);
  // Locale-aware full case mapping, so the head can grow: "ß" becomes "SS".
  head.toUpper(locale);
  text.replace(0, length, head);
  return utf8(text);
}

icu::DateFormatSymbols::DtWidthType widthType(NameWidth width) {
  switch (width) {
    case NameWidth::wide: return icu::DateFormatSymbols::WIDE;
    case NameWidth::abbreviated: return icu::DateFormatSymbols::ABBREVIATED;
    case NameWidth::narrow: return icu::DateFormatSymbols::NARROW;
  }
  // Reached only for a value outside the enum; it falls back to wide.
  return icu::DateFormatSymbols::WIDE;
}

icu::DateFormatSymbols::DtContextType contextType(NameContext context) {
  return context == NameContext::standalone ? icu::DateFormatSymbols::STANDALONE : icu::DateFormatSymbols::FORMAT;
}

// The names one DateFormatSymbols getter gives, as UTF-8.
template <typename Fetch>
std::vector<std::string> symbolNames(std::string_view locale, Fetch fetch) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::DateFormatSymbols symbols(icuLocale(locale), status);
  std::vector<std::string> names;
  // If ICU cannot build the symbols the list is empty, so callers must check its size.
  if (U_FAILURE(status)) return names;
  int32_t count = 0;
  // The returned array belongs to symbols, which stays alive until the loop has copied it.
  const icu::UnicodeString* list = fetch(symbols, count);
  for (int32_t i = 0; i < count; ++i) names.push_back(utf8(list[i]));
  return names;
}

std::vector<std::string> monthNames(std::string_view locale, NameWidth width, NameContext context) {
  auto names = symbolNames(locale, [&](const icu::DateFormatSymbols& symbols, int32_t& count) {
    return symbols.getMonths(count, contextType(context), widthType(width));
  });
  if (names.size() > 12) names.resize(12);  // some calendars add a leap month
  return names;
}

std::vector<std::string> weekdayNames(std::string_view locale, NameWidth width, NameContext context) {
  // ICU's list is 1-based from Sunday (UCAL_SUNDAY = 1); ours starts on Monday.
  const auto days = symbolNames(locale, [&](const icu::DateFormatSymbols& symbols, int32_t& count) {
    return symbols.getWeekdays(count, contextType(context), widthType(width));
  });
  std::vector<std::string> names;
  // Index 0 plus Sunday..Saturday at 1..7 are needed; a shorter list gives an empty result.
  if (days.size() < 8) return names;
  // Indices UCAL_MONDAY (2) through UCAL_SATURDAY (7) give Monday..Saturday; Sunday at index 1 is
  // appended last.
  for (int i = UCAL_MONDAY; i <= UCAL_SATURDAY; ++i) names.push_back(days[static_cast<std::size_t>(i)]);
  names.push_back(days[UCAL_SUNDAY]);
  return names;
}

int firstDayOfWeek(std::string_view locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icuLocale(locale), status));
  // Any failure gives Monday (ISO 1).
  if (U_FAILURE(status) || !calendar) return 1;
  const UCalendarDaysOfWeek first = calendar->getFirstDayOfWeek(status);
  if (U_FAILURE(status)) return 1;
  // ICU counts Sunday = 1 ... Saturday = 7: Monday 2 becomes 1, Saturday 7 becomes 6, and Sunday
  // becomes 7.
  return first == UCAL_SUNDAY ? 7 : static_cast<int>(first) - 1;
}

// State behind the opaque handle made by newFormatter; only deleteFormatter frees it.
struct Formatter {
  icu::Locale locale;
  std::unique_ptr<icu::SimpleDateFormat> format;
};

// Returns null on any ICU failure; the unique_ptr then frees the partly built formatter.
void* newFormatter(std::string_view locale, std::string_view skeleton) {
  auto formatter = std::make_unique<Formatter>();
  formatter->locale = icuLocale(locale);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(formatter->locale, status));
  if (U_FAILURE(status) || !generator) return nullptr;
  // The skeleton names the fields; the generator picks this locale's order and punctuation for
  // them.
  const icu::UnicodeString pattern = generator->getBestPattern(
      icu::UnicodeString::fromUTF8(icu::StringPiece(skeleton.data(), static_cast<int32_t>(skeleton.size()))), status);
  if (U_FAILURE(status)) return nullptr;
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, formatter->locale, status);
  if (U_FAILURE(status)) return nullptr;
  // GMT makes each midnight-UTC instant from format below show the same calendar day, whatever the
  // local zone.
  format->adoptTimeZone(icu::TimeZone::createTimeZone("GMT"));
  format->setContext(UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, status);
  formatter->format = std::move(format);
  return formatter.release();
}

std::string format(const void* handle, std::int64_t daysSinceEpoch) {
  const auto& formatter = *static_cast<const Formatter*>(handle);
  icu::UnicodeString text;
  // Days become milliseconds at midnight UTC: day 1 is 86,400,000 ms.
  formatter.format->format(static_cast<UDate>(daysSinceEpoch) * U_MILLIS_PER_DAY, text);
  // The first letter is upper-cased in addition to ICU's sentence-start context.
  return capitalized(text, formatter.locale);
}

void deleteFormatter(void* handle) { delete static_cast<Formatter*>(handle); }

std::string capitalizeFirst(std::string_view text, std::string_view locale) {
  return capitalized(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))),
                     icuLocale(locale));
}

// Positional aggregate: the functions must follow the declaration order of LocaleBackend's
// members.
constexpr detail::LocaleBackend kBackend{
    monthNames, weekdayNames, firstDayOfWeek, newFormatter, format, deleteFormatter, capitalizeFirst};

}  // namespace
}  // namespace vdl::tk

// C linkage and default visibility export an unmangled name that can be looked up in the module;
// the table it points to is static and outlives every call.
extern "C" __attribute__((visibility("default"))) const vdl::tk::detail::LocaleBackend* vdl_tk_locale_backend() {
  return &vdl::tk::kBackend;
}
