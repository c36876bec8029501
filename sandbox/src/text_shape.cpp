/*
 * Checks text against fixed shapes byte by byte with GLib's ASCII classifiers, so the result never
 * depends on the locale; isUuid is hasShape over a fixed pattern, and holdsDeclaration scans for
 * each "<!" opener.
 */
#include "text_shape.h"

#include <glib.h>

namespace vdl::sandbox {

bool hasShape(std::string_view text, std::string_view pattern) {
  // A length mismatch fails before any scan, so pattern "dx" refuses "1" and "123"; "2a" passes,
  // and "2g" fails at 'g'.
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool ok = pattern[i] == 'd'   ? g_ascii_isdigit(c)
                    : pattern[i] == 'x' ? g_ascii_isxdigit(c)
                                        : c == pattern[i];
    if (!ok) return false;
  }
  return true;
}

bool isDigits(std::string_view text, std::size_t maxDigits) {
  // Empty text is refused; with maxDigits 3, "0123" fails on its length alone.
  if (text.empty() || text.size() > maxDigits) return false;
  for (char c : text) {
    if (!g_ascii_isdigit(c)) return false;
  }
  return true;
}

bool isUuid(std::string_view text) { return hasShape(text, "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"); }

bool holdsDeclaration(std::string_view text) {
  // The search resumes two bytes past each "<!", so in "<!<!DOCTYPE" the first opener fails and
  // the second is found.
  for (std::size_t at = text.find("<!"); at != std::string_view::npos; at = text.find("<!", at + 2)) {
    std::size_t word = at + 2;
    while (word < text.size() && g_ascii_isspace(text[word])) ++word;
    for (std::string_view keyword : {std::string_view("DOCTYPE"), std::string_view("ENTITY")}) {
      // The remaining-length test keeps the compare inside the view; when white space runs to the
      // end, word equals the size and the room left is zero.
      if (text.size() - word >= keyword.size() &&
          g_ascii_strncasecmp(text.data() + word, keyword.data(), keyword.size()) == 0) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace vdl::sandbox
