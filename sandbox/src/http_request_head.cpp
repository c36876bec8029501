/*
 * Parses the head of one HTTP/1.1 request from the bytes received so far and says whether to wait
 * for more, read a body of known length, or refuse with a status. readRequestHead finds the blank
 * line within kHeadLimit bytes, gives the first line to readRequestLine, then checks header lines
 * one by one, lowering names and tracking Content-Length. No state is kept between calls, so it
 * can be called again on the growing buffer.
 */
#include "http_request_head.h"

#include <cctype>
#include <string>

namespace vdl::sandbox {

namespace {

// True for the characters of an HTTP token (method and header names); the cast keeps bytes above
// 0x7F from reaching isalnum as negative values.
bool isTokenChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (std::isalnum(u)) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string_view trimmedBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A Content-Length value: digits only, at most 18 of them.
std::optional<std::size_t> lengthValue(std::string_view text) {
  // The 18-digit cap keeps the value below 10^18, so the multiply-and-add cannot wrap; an empty
  // value, a sign or an inner space is refused.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

HeadOutcome refusal(unsigned status) {
  HeadOutcome outcome;
  outcome.kind = HeadOutcome::Kind::refused;
  outcome.status = status;
  return outcome;
}

// Splits at the first two spaces: "GET /a?b=1 HTTP/1.1" gives method GET, path /a, query b=1. A
// third space lands in the version, which then fails the 8-character check.
bool readRequestLine(std::string_view line, HttpRequest& request) {
  const auto firstSpace = line.find(' ');
  if (firstSpace == std::string_view::npos || firstSpace == 0) return false;
  const auto secondSpace = line.find(' ', firstSpace + 1);
  if (secondSpace == std::string_view::npos || secondSpace == firstSpace + 1) return false;
  const std::string_view method = line.substr(0, firstSpace);
  const std::string_view target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  const std::string_view version = line.substr(secondSpace + 1);
  for (char c : method) {
    if (!isTokenChar(c)) return false;
  }
  // The checks above make the target non-empty, so front() is safe; the version must be "HTTP/1."
  // plus one character.
  if (target.front() != '/' || version.size() != 8 || version.substr(0, 7) != "HTTP/1.") return false;
  for (char c : target) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  }
  request.method = std::string(method);
  const auto question = target.find('?');
  request.path = std::string(target.substr(0, question));
  if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
  return true;
}

}  // namespace

std::optional<std::string> HttpRequest::header(std::string_view lowerName) const {
  for (const auto& [name, value] : headers) {
    if (name == lowerName) return value;
  }
  return std::nullopt;
}

HeadOutcome readRequestHead(std::string_view received, std::size_t bodyLimit) {
  const auto end = received.substr(0, kHeadLimit).find("\r\n\r\n");
  if (end == std::string_view::npos) {
    // Lines are counted as they come, so that a flood of short headers is
    // refused before the size limit is even reached.
    std::size_t lines = 0;
    // Up to 101 CRLFs are allowed, the request line plus kHeaderCountLimit headers; the 102nd
    // refuses with 431.
    for (std::size_t at = received.find("\r\n"); at != std::string_view::npos; at = received.find("\r\n", at + 2)) {
      if (++lines > kHeaderCountLimit + 1) return refusal(431);
    }
    // Without a blank line in the first kHeadLimit bytes the head can never fit, so 431; otherwise
    // wait for more.
    return received.size() >= kHeadLimit ? refusal(431) : HeadOutcome{};
  }
  HeadOutcome outcome;
  outcome.headLength = end + 4;
  std::string_view head = received.substr(0, end + 2);  // every line ends with CRLF
  const auto lineEnd = head.find("\r\n");
  if (!readRequestLine(head.substr(0, lineEnd), outcome.request)) return refusal(400);
  head.remove_prefix(lineEnd + 2);

  std::optional<std::size_t> length;
  while (!head.empty()) {
    const auto eol = head.find("\r\n");
    const std::string_view line = head.substr(0, eol);
    head.remove_prefix(eol + 2);
    // Checked before adding, so the 101st header line is refused.
    if (outcome.request.headers.size() >= kHeaderCountLimit) return refusal(431);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return refusal(400);  // also folded lines
    const std::string_view name = line.substr(0, colon);
    for (char c : name) {
      if (!isTokenChar(c)) return refusal(400);
    }
    const std::string_view value = trimmedBlanks(line.substr(colon + 1));
    for (char c : value) {
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return refusal(400);
    }
    std::string lowerName = lowered(name);
    if (lowerName == "transfer-encoding") return refusal(411);  // only declared lengths are read
    if (lowerName == "content-length") {
      const auto declared = lengthValue(value);
      // Repeated Content-Length headers pass only when they agree: 12 and 12 pass, 12 and 13 give
      // 400.
      if (!declared || (length && *length != *declared)) return refusal(400);
      length = declared;
    }
    outcome.request.headers.emplace_back(std::move(lowerName), std::string(value));
  }
  // Refused from the head alone, so an oversized body is never waited for; no Content-Length means
  // an empty body.
  if (length && *length > bodyLimit) return refusal(413);
  outcome.bodyLength = length.value_or(0);
  outcome.kind = HeadOutcome::Kind::complete;
  return outcome;
}

}  // namespace vdl::sandbox
