#pragma once
// The failure kinds of sign-in with their fixed user messages. The same table
// serves AuthResult and the text of AccessProtocolException.
//
// Usage:
//   std::string_view text = vdl::message(vdl::AuthFailureKind::timeout);
//   std::string_view name = vdl::valueName(vdl::AuthFailureKind::soapFault);  // "soapFault"

#include <cstddef>
#include <string_view>

namespace vdl {

enum class AuthFailureKind {
  configurationMissing,
  demoReleaseBlocked,
  configurationInvalid,
  deviceIdentity,
  http,
  timeout,
  certificate,
  transport,
  soapFault,
  xml,
  contract,
  mobHttp,
  mobTimeout,
  mobCertificate,
  mobTransport,
  mobSoapFault,
  mobXml,
  mobContract,
  mobUnexpected,
  credentialsRejected,
  sessionInvalid,
  sessionFormatUnconfirmed,
};

inline constexpr std::size_t kAuthFailureKindCount = 22;

// The fixed Portuguese source message of the kind (translated when shown).
std::string_view message(AuthFailureKind kind);
// The lower-camel value name ("credentialsRejected").
std::string_view valueName(AuthFailureKind kind);

}  // namespace vdl
