/*
 * Holds the fixed table of interface languages and looks them up by exact code. fromCode falls
 * back to the table's first entry when the code is absent or unknown.
 */
#include "core/localization/app_language.h"

#include <array>

namespace vdl {

namespace {

constexpr std::array<AppLanguage, 11> kLanguages{{
    {"pt-PT", "Português de Portugal", {"pt", "PT"}},
    {"pt-BR", "Português do Brasil", {"pt", "BR"}},
    {"gl", "Galego", {"gl", std::nullopt}},
    {"eu", "Euskara", {"eu", std::nullopt}},
    {"ca", "Català", {"ca", std::nullopt}},
    {"es", "Castellano", {"es", std::nullopt}},
    {"fr", "Français", {"fr", std::nullopt}},
    {"en", "English", {"en", std::nullopt}},
    {"it", "Italiano", {"it", std::nullopt}},
    {"de", "Deutsch", {"de", std::nullopt}},
    {"nl", "Nederlands", {"nl", std::nullopt}},
}};

}  // namespace

std::string AppLocale::toLanguageTag() const {
  std::string tag(languageCode);
  // Only a present country adds a hyphen: {"pt","BR"} gives "pt-BR", {"gl", none} gives "gl".
  if (countryCode) tag.append("-").append(*countryCode);
  return tag;
}

std::span<const AppLanguage> AppLanguage::all() { return kLanguages; }

// A linear, case-sensitive scan: "pt-pt" matches nothing.
const AppLanguage* AppLanguage::find(std::string_view code) {
  for (const auto& language : kLanguages) {
    if (language.code == code) return &language;
  }
  return nullptr;
}

const AppLanguage& AppLanguage::fromCode(std::optional<std::string_view> code) {
  if (code) {
    if (const auto* language = find(*code)) return *language;
  }
  return kLanguages.front();
}

}  // namespace vdl
