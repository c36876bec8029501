#include "toolkit/ui/toolkit_locale.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>

#include <algorithm>
#include <cctype>
#include <string>

namespace vdl::tk {

namespace {

// "pt_BR.UTF-8@x" -> "pt-br": separators unified, encoding and modifier dropped.
std::string canonical(std::string_view tag) {
  std::string out;
  for (char c : tag) {
    if (c == '.' || c == '@') break;
    out += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

std::string languageOf(const std::string& canonicalTag) { return canonicalTag.substr(0, canonicalTag.find('-')); }

// GTK's own texts (tooltips, accessible descriptions, dialogs) come from its
// gettext catalogue, which reads the process's message locale, not ours. The
// LANGUAGE list picks the catalogue; gettext ignores it under the plain C
// locale, so that one gives way to C.UTF-8. gettext keeps the translations it
// found until the message catalogues are said to have changed: setting the
// same message locale again does not say so, naming the text domain again does.
void applyToGettext(std::string_view code) {
  std::string list(code);
  std::replace(list.begin(), list.end(), '-', '_');
  if (const std::size_t region = list.find('_'); region != std::string::npos) {
    // Appended piece by piece: gcc 12 at -O3 misreads `":" + std::string` as an oversized copy.
    const std::string language = list.substr(0, region);
    list += ':';
    list += language;
  }
  setenv("LANGUAGE", list.c_str(), 1);
  const char* current = std::setlocale(LC_MESSAGES, nullptr);
  std::string messages = current ? current : "C";
  if (messages == "C" || messages == "POSIX") messages = "C.UTF-8";
  if (!std::setlocale(LC_MESSAGES, messages.c_str())) std::setlocale(LC_MESSAGES, "");
  const std::string domain = textdomain(nullptr);
  textdomain(domain.c_str());
}

}  // namespace

std::string_view normalizeLocale(std::string_view tag) {
  const std::string wanted = canonical(tag);
  for (std::string_view code : kSupportedLocales) {
    if (canonical(code) == wanted) return code;
  }
  const std::string language = languageOf(wanted);
  for (std::string_view code : kSupportedLocales) {
    if (languageOf(canonical(code)) == language) return code;
  }
  return kSupportedLocales.front();
}

ToolkitLocale::ToolkitLocale() : _code(kSupportedLocales.front()) {}

ToolkitLocale& ToolkitLocale::instance() {
  static ToolkitLocale locale;
  return locale;
}

void ToolkitLocale::set(std::string_view tag) {
  const std::string_view code = normalizeLocale(tag);
  // The first call applies even the default: GTK's start-up reset the locale.
  static bool applied = false;
  if (code == _code && applied) return;
  applied = true;
  applyToGettext(code);
  if (code == _code) return;
  _code = std::string(code);
  _index = static_cast<std::size_t>(std::find(kSupportedLocales.begin(), kSupportedLocales.end(), code) -
                                    kSupportedLocales.begin());
  notifyListeners();
}

}  // namespace vdl::tk
