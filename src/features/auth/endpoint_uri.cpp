/*
 * Parses a URI by cutting off the scheme, fragment, query, authority and path, in that order, and
 * checks each part against the URI character classes. It then rebuilds a normalised text from the
 * stored parts. The anonymous helpers are character-class predicates, escape checking,
 * percent-normalisation and dot-segment removal. parse only splits and validates. normalizedText
 * applies the lower-casing, default-port, dot-segment and escape rules, so two spellings of one
 * endpoint produce the same text.
 */
#include "features/auth/endpoint_uri.h"

#include <algorithm>

namespace vdl {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool isSubDelim(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }
bool isPathChar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@' || c == '/'; }
bool isQueryChar(char c) { return isPathChar(c) || c == '?'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// Called only after isHex has accepted c, so any non-digit here is a letter a to f: 'B' gives 11.
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  return lower(c) - 'a' + 10;
}

// True when every "%" starts a complete escape of two hexadecimal digits.
bool wellFormedEscapes(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // i + 2 >= size means fewer than two characters follow the "%". So "%4" at the end fails, and
    // so does "%G1".
    if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
    i += 2;
  }
  return true;
}

// Writes a part in normal form: escapes decoded when they stand for an
// unreserved character, otherwise upper-case; characters the part may not
// hold are escaped byte by byte; `lowerCase` folds the rest to lower case.
std::string normalizePart(std::string_view text, bool (*allowed)(char), bool lowerCase) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A malformed escape falls through to the allowed() branch. '%' is in none of the allowed
    // sets, so it is written as "%25".
    if (c == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
      // Example: "%7E" decodes to '~', which is unreserved, so "~" is written. "%2f" decodes to
      // '/', which is not unreserved, so it stays as "%2F".
      const char decoded = static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      if (isUnreserved(decoded)) {
        out += lowerCase ? lower(decoded) : decoded;
      } else {
        out += '%';
        out += upper(text[i + 1]);
        out += upper(text[i + 2]);
      }
      i += 2;
    } else if (allowed(c)) {
      out += lowerCase ? lower(c) : c;
    } else {
      // The cast to unsigned char keeps bytes above 0x7F from indexing kHex with a negative value.
      // Byte 0xC3 is written as "%C3".
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view input) {
  std::string in(input);
  std::string out;
  // Example: "/a/b/../c/./d" appends "/a" and "/b", then "/../" drops "/b", "/c" is appended,
  // "/./" is skipped, and "/d" is appended, giving "/a/c/d".
  while (!in.empty()) {
    if (in.starts_with("../")) {
      in.erase(0, 3);
    } else if (in.starts_with("./")) {
      in.erase(0, 2);
    } else if (in.starts_with("/./")) {
      in.erase(0, 2);
    } else if (in == "/.") {
      in = "/";
    } else if (in.starts_with("/../")) {
      in.erase(0, 3);
      // Drops the last output segment together with its slash. When there is no slash, the whole
      // output is cleared.
      const auto slash = out.rfind('/');
      out.erase(slash == std::string::npos ? 0 : slash);
    } else if (in == "/..") {
      in = "/";
      const auto slash = out.rfind('/');
      out.erase(slash == std::string::npos ? 0 : slash);
    } else if (in == "." || in == "..") {
      in.clear();
    } else {
      // Moves one segment to the output, with its leading slash if it has one.
      const auto next = in.find('/', in[0] == '/' ? 1 : 0);
      const auto length = next == std::string::npos ? in.size() : next;
      out.append(in, 0, length);
      in.erase(0, length);
    }
  }
  return out;
}

bool validRegName(std::string_view host) {
  return wellFormedEscapes(host) && std::all_of(host.begin(), host.end(), [](char c) {
           return isUnreserved(c) || isSubDelim(c) || c == '%';
         });
}

bool validIpLiteral(std::string_view host) {
  // Needs brackets with at least one character between them. Inside, only hex digits, colons and
  // dots are accepted, and no further structure is checked.
  if (host.size() < 3 || host.front() != '[' || host.back() != ']') return false;
  const auto inner = host.substr(1, host.size() - 2);
  return std::all_of(inner.begin(), inner.end(), [](char c) { return isHex(c) || c == ':' || c == '.'; });
}

// Brackets and ':' are allowed here so that an IP literal passes normalizePart without being
// escaped.
bool allowedInHost(char c) { return isUnreserved(c) || isSubDelim(c) || c == '[' || c == ']' || c == ':'; }

}  // namespace

std::optional<EndpointUri> EndpointUri::parse(std::string_view text) {
  EndpointUri uri;
  // The first colon ends the scheme, and the scheme must start with a letter. So "1http:x" and
  // ":x" are refused.
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !isAlpha(text[0])) return std::nullopt;
  const auto scheme = text.substr(0, colon);
  if (!std::all_of(scheme.begin(), scheme.end(),
                   [](char c) { return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.'; })) {
    return std::nullopt;
  }
  uri.scheme = std::string(scheme);
  std::string_view rest = text.substr(colon + 1);

  // The fragment is cut off before the query, so a '?' after '#' stays in the fragment: "a?b#c?d"
  // gives query "b" and fragment "c?d".
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    uri.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const auto question = rest.find('?'); question != std::string_view::npos) {
    uri.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  if (rest.starts_with("//")) {
    uri.hasAuthority = true;
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    // The last '@' is the one that separates user info from the host.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
      uri.userInfo = std::string(authority.substr(0, at));
      authority = authority.substr(at + 1);
    }
    // The port follows the last colon that is not inside an IP literal.
    const auto bracket = authority.rfind(']');
    const auto portColon = authority.rfind(':');
    // For "[::1]:8080" the last colon follows the bracket, so the port is "8080". For "[::1]" the
    // last colon lies inside the brackets, so there is no port.
    if (portColon != std::string_view::npos && (bracket == std::string_view::npos || portColon > bracket)) {
      const auto port = authority.substr(portColon + 1);
      // An empty port passes this check and is stored as "", which port() later reports as none.
      if (!std::all_of(port.begin(), port.end(), isDigit)) return std::nullopt;
      uri.portText = std::string(port);
      authority = authority.substr(0, portColon);
    }
    if (!authority.empty() && !(authority.front() == '[' ? validIpLiteral(authority) : validRegName(authority))) {
      return std::nullopt;
    }
    uri.host = std::string(authority);
  }
  uri.path = std::string(rest);
  const auto escapesOk = [](const std::optional<std::string>& part) { return !part || wellFormedEscapes(*part); };
  if (!wellFormedEscapes(uri.path) || !escapesOk(uri.query) || !escapesOk(uri.fragment) || !escapesOk(uri.userInfo)) {
    return std::nullopt;
  }
  return uri;
}

std::optional<std::uint32_t> EndpointUri::port() const {
  if (!portText || portText->empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : *portText) {
    // The limit is checked after each digit, so the running value stays at or below 655359 and
    // cannot overflow. "99999" returns 65536, and "0080" returns 80.
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return 65536;
  }
  return value;
}

std::string EndpointUri::normalizedText() const {
  std::string out;
  for (const char c : scheme) out += lower(c);
  out += ':';
  if (hasAuthority) {
    out += "//";
    if (userInfo) {
      out += normalizePart(*userInfo, [](char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; }, false);
      out += '@';
    }
    out += normalizePart(host, allowedInHost, true);
    const auto number = port();
    const std::uint32_t defaultPort = out.starts_with("https:") ? 443 : out.starts_with("http:") ? 80 : 0;
    if (number && *number != defaultPort) out += ':' + std::to_string(*number);
  }
  // Dot segments are removed only when there is an authority. "mailto:./x" keeps its path
  // unchanged.
  out += normalizePart(hasAuthority ? removeDotSegments(path) : path, isPathChar, false);
  if (query) out += '?' + normalizePart(*query, isQueryChar, false);
  if (fragment) out += '#' + normalizePart(*fragment, isQueryChar, false);
  return out;
}

}  // namespace vdl
