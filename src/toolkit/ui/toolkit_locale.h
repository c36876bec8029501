#pragma once
// The locale of the toolkit's own texts (date picker, built-in tooltips, text
// field context menus) and ICU names. The application calls setLocale() whenever
// its language changes; everything built-in that listens updates at once, and
// GTK's own texts made from then on (its tooltips, dialogs and accessible
// descriptions) follow too.
// GTK-free header.

#include <array>
#include <string>
#include <string_view>

#include "toolkit/core/listenable.h"

namespace vdl::tk {

// The supported locale codes, in this order.
inline constexpr std::array<std::string_view, 11> kSupportedLocales = {
    "pt-PT", "pt-BR", "gl", "eu", "ca", "es", "fr", "en", "it", "de", "nl"};

// Maps any tag to a supported code: the exact code, else the same language
// ("pt" -> "pt-PT", "en_GB" -> "en", "pt_BR" -> "pt-BR"), else "pt-PT".
std::string_view normalizeLocale(std::string_view tag);

class ToolkitLocale : public Listenable {
 public:
  static ToolkitLocale& instance();

  // Always one of kSupportedLocales; "pt-PT" until set.
  const std::string& code() const { return _code; }
  // Index of code() in kSupportedLocales.
  std::size_t index() const { return _index; }
  // Normalises the tag; notifies listeners only when the locale changes.
  void set(std::string_view tag);

 private:
  ToolkitLocale();
  std::string _code;
  std::size_t _index = 0;
};

inline void setLocale(std::string_view tag) { ToolkitLocale::instance().set(tag); }
inline const std::string& currentLocale() { return ToolkitLocale::instance().code(); }

}  // namespace vdl::tk
