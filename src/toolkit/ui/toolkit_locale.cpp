#include "toolkit/ui/toolkit_locale.h"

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
  if (code == _code) return;
  _code = std::string(code);
  _index = static_cast<std::size_t>(std::find(kSupportedLocales.begin(), kSupportedLocales.end(), code) -
                                    kSupportedLocales.begin());
  notifyListeners();
}

}  // namespace vdl::tk
