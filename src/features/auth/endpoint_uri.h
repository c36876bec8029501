#pragma once
// A small, strict RFC 3986 reader for the service endpoint setting. It splits a
// URI into its parts and writes back the normalised text form, so the caller can
// refuse any setting that is not already written in that form (upper-case
// scheme or host, a default port, dot segments, needless percent-encoding...).
//
// Usage:
//   auto uri = vdl::EndpointUri::parse("https://localhost:8443/service.asmx");
//   if (uri && uri->normalizedText() == text) ...

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vdl {

struct EndpointUri {
  std::string scheme;                   // as written
  bool hasAuthority = false;            // "//" followed the scheme
  std::optional<std::string> userInfo;  // text before "@", when written
  std::string host;                     // as written (IP literals keep their brackets)
  std::optional<std::string> portText;  // digits after ":", when a colon was written (may be empty)
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  // None on a syntax error: no scheme, a malformed percent-encoding, a host
  // with characters outside the URI grammar, or a port that is not digits.
  static std::optional<EndpointUri> parse(std::string_view text);

  // The port as a number; none when not written or empty, and a value above
  // 65535 (however many digits) reads as 65536.
  std::optional<std::uint32_t> port() const;

  // The text form after normalisation: lower-case scheme and host, no empty or
  // default port, no leading zeros in the port, dot segments removed, percent
  // escapes in upper case, unreserved characters decoded, and every character
  // that a part may not hold written as a percent escape.
  std::string normalizedText() const;
};

}  // namespace vdl
