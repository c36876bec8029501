#pragma once
// The calendar names and date formats of locale_names.h come from ICU through
// a module of their own (libtoolkit_icu.so beside libtoolkit.so), loaded the
// first time a name or format is asked for: ICU's C++ library is large, and
// no screen before the first date needs it. Only the toolkit uses this.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/locale_names.h"

namespace vdl::tk::detail {

struct LocaleBackend {
  std::vector<std::string> (*monthNames)(std::string_view locale, NameWidth width, NameContext context);
  std::vector<std::string> (*weekdayNames)(std::string_view locale, NameWidth width, NameContext context);
  int (*firstDayOfWeek)(std::string_view locale);
  // A prepared format (nullptr when ICU has none for the skeleton), released with deleteFormatter.
  void* (*newFormatter)(std::string_view locale, std::string_view skeleton);
  std::string (*format)(const void* formatter, std::int64_t daysSinceEpoch);
  void (*deleteFormatter)(void* formatter);
  std::string (*capitalizeFirst)(std::string_view text, std::string_view locale);
};

}  // namespace vdl::tk::detail

// The module's one export.
extern "C" const vdl::tk::detail::LocaleBackend* vdl_tk_locale_backend();
