#pragma once
// The escape sequences of C and C++ string literals, which PO files use as
// well: one decoder for po2cpp and for the scan of marked texts in the sources,
// so that both read a text the same way.

#include <cstddef>
#include <string>
#include <string_view>

#include "model/text/text_rules.h"

namespace vdl::escapes {

struct Decoded {
  std::string bytes;
  // Why the sequence is not one C defines; empty when it is.
  std::string error;
};

inline int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the sequence that starts at text[at], just after a backslash, and
// moves `at` past it. \u and \U (C++ universal character names, as UTF-8) are
// read only when `universalNames` is set: PO files have none.
inline Decoded decode(std::string_view text, std::size_t& at, bool universalNames) {
  if (at >= text.size()) return {{}, "unterminated string"};
  const char e = text[at++];
  switch (e) {
    case 'n': return {"\n", {}};
    case 't': return {"\t", {}};
    case 'r': return {"\r", {}};
    case 'a': return {"\a", {}};
    case 'b': return {"\b", {}};
    case 'f': return {"\f", {}};
    case 'v': return {"\v", {}};
    case '\\':
    case '"':
    case '\'':
    case '?':
      return {std::string(1, e), {}};
    case 'x': {
      unsigned code = 0;
      std::size_t digits = 0;
      for (; at < text.size() && hexDigit(text[at]) >= 0; ++digits) {
        code = code * 16 + static_cast<unsigned>(hexDigit(text[at++]));
        if (code > 0xFF) return {{}, "hexadecimal escape out of range"};
      }
      if (digits == 0) return {{}, "\\x without hexadecimal digits"};
      return {std::string(1, static_cast<char>(code)), {}};
    }
    case 'u':
    case 'U': {
      if (!universalNames) break;
      const int length = e == 'u' ? 4 : 8;
      char32_t code = 0;
      for (int k = 0; k < length; ++k) {
        if (at >= text.size() || hexDigit(text[at]) < 0) return {{}, "incomplete universal character name"};
        code = code * 16 + static_cast<char32_t>(hexDigit(text[at++]));
      }
      if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {{}, "universal character name out of range"};
      std::string bytes;
      text::appendUtf8(bytes, code);
      return {bytes, {}};
    }
    default:
      if (e >= '0' && e <= '7') {
        unsigned code = static_cast<unsigned>(e - '0');
        for (int k = 0; k < 2 && at < text.size() && text[at] >= '0' && text[at] <= '7'; ++k) {
          code = code * 8 + static_cast<unsigned>(text[at++] - '0');
        }
        if (code > 0xFF) return {{}, "octal escape out of range"};
        return {std::string(1, static_cast<char>(code)), {}};
      }
      break;
  }
  return {{}, std::string("unknown escape \\") + e};
}

}  // namespace vdl::escapes
