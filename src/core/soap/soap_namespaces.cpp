/*
 * Decides whether a string can be the service namespace, using plain ASCII comparisons that no
 * locale setting changes.
 */
#include "core/soap/soap_namespaces.h"

namespace vdl::soap {

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The scheme before the first colon starts with a letter, then letters, digits, '+', '-' or '.':
// "urn:x" passes, while ":x", "urn:" and "1a:x" fail.
bool isServiceNamespace(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == uri.size()) return false;
  if (!isAsciiLetter(uri.front())) return false;
  for (const char c : uri.substr(0, colon)) {
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  for (const char c : uri) {
    // Bytes above 0x7F are refused whether char is signed (negative, so at most ' ') or unsigned
    // (above '~'); '~' rejects DEL.
    if (c <= ' ' || c > '~') return false;  // controls, space and anything beyond ASCII
    if (c == '"' || c == '<' || c == '>' || c == '\\') return false;
  }
  return true;
}

}  // namespace vdl::soap
