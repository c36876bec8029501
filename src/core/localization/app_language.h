#pragma once
// The eleven interface languages, in the order of the menus and of the
// supported locales. The table is constant; the current language lives in the
// settings, which normalise every code through AppLanguage::fromCode.
//
// Usage:
//   const auto& language = vdl::AppLanguage::fromCode(storedCode);  // "pt-PT" when unknown
//   for (const auto& l : vdl::AppLanguage::all()) menu.add(l.name, l.code);

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vdl {

// Language and optional country of an interface language.
struct AppLocale {
  std::string_view languageCode;                // "pt", "gl", ...
  std::optional<std::string_view> countryCode;  // "PT", "BR" or none

  // "pt-PT", "gl" (BCP 47 form).
  std::string toLanguageTag() const;

  friend bool operator==(const AppLocale&, const AppLocale&) = default;
};

struct AppLanguage {
  std::string_view code;  // "pt-PT", "en", ...: the code stored in the settings
  std::string_view name;  // the language's own name, shown untranslated
  AppLocale locale;

  // Every language, in table order ("pt-PT" first).
  static std::span<const AppLanguage> all();
  // The language whose code equals `code` exactly; "pt-PT" when none does or
  // no code is given.
  static const AppLanguage& fromCode(std::optional<std::string_view> code);
  // The language whose code equals `code` exactly, or nullptr.
  static const AppLanguage* find(std::string_view code);
};

}  // namespace vdl
