#pragma once
// Translation of the Portuguese source texts at the moment they are shown.
//
// Usage:
//   label.set_text(vdl::AppTranslations::text(settings.languageCode(), N_("Guardar")));
//   vdl::AppTranslations::text("en", "Versão 1.1.2+4");   // "Version 1.1.2+4"
//
// Never fails: an unknown language code uses the "pt-PT" map and a text without
// an entry is shown unchanged. The caller passes the current language code (the
// settings' languageCode), so nothing here keeps a copy of it.

#include <optional>
#include <string>
#include <string_view>

namespace vdl {

class AppTranslations {
 public:
  // The text to show for `source` in the language `languageCode`.
  static std::string text(std::string_view languageCode, std::string_view source);
  // None for none, otherwise text(languageCode, *source).
  static std::optional<std::string> maybe(std::string_view languageCode,
                                          const std::optional<std::string>& source);
};

}  // namespace vdl
