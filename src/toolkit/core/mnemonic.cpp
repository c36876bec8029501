/*
 * Walks the text one UTF-8 character at a time. It doubles each underscore and puts one marker
 * underscore before the first valid letter or digit.
 */
#include "toolkit/core/mnemonic.h"

#include <glib.h>

namespace vdl::tk {

std::string withMnemonic(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 2);
  bool marked = false;
  const char* end = text.data() + text.size();
  for (const char* at = text.data(); at < end;) {
    const char* next = g_utf8_find_next_char(at, end);
    if (!next) next = end;
    const gunichar character = g_utf8_get_char_validated(at, next - at);
    if (!marked && character != static_cast<gunichar>(-1) && character != static_cast<gunichar>(-2) &&
        g_unichar_isalnum(character)) {
      result += '_';
      marked = true;
    }
    // Traced example: "a_b" gives "_a__b".
    if (*at == '_') result += '_';
    result.append(at, next);
    at = next;
  }
  return result;
}

}  // namespace vdl::tk
