#include "features/auth/access_configuration.h"

#include <gio/gio.h>

#include <string>
#include <string_view>

#include "build_config.h"
#include "core/soap/soap_namespaces.h"
#include "model/text/text_rules.h"
#include "features/auth/access_protocol_exception.h"
#include "features/auth/endpoint_uri.h"
#include "toolkit/core/gobject_ptr.h"

namespace vdl {

namespace {

bool acceptableEndpoint(std::string_view setting) {
  if (text::trim(setting) != setting) return false;
  const auto uri = EndpointUri::parse(setting);
  if (!uri) return false;
  if (uri->scheme != "https") return false;
  if (uri->host.empty()) return false;
  if (uri->userInfo) return false;
  if (uri->fragment) return false;
  if (const auto port = uri->port(); port && (*port < 1 || *port > 65535)) return false;
  return uri->normalizedText() == setting;
}

// Whether DER is one whole DER SEQUENCE, as a certificate is: its tag, then
// a length (short or long form) that covers exactly the rest.
bool isWholeDerSequence(const guchar* der, gsize size) {
  if (size < 2 || der[0] != 0x30) return false;
  gsize header = 2;
  gsize length = der[1];
  if (length & 0x80) {
    const gsize octets = length & 0x7f;
    if (octets == 0 || octets > 4 || size < 2 + octets) return false;
    length = 0;
    for (gsize i = 0; i < octets; ++i) length = (length << 8) | der[2 + i];
    header += octets;
  }
  return header + length == size;
}

// A trust anchor that cannot be loaded must stop sign-in rather than leave the
// client trusting less (or other) than the build intended. The start checks
// that the file holds a PEM certificate without loading the TLS library (about
// 2 MiB that the login screen does not need); every exchange parses the file
// fully and fails as a configuration fault when it cannot.
bool loadableCaFile(const std::string& path) {
  if (!g_path_is_absolute(path.c_str())) return false;
  tk::GCharPtr contents;
  gsize size = 0;
  if (!g_file_get_contents(path.c_str(), contents.out(), &size, nullptr)) return false;
  const std::string_view text(contents.get(), size);
  constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  const std::size_t begin = text.find(kBegin);
  if (begin == std::string_view::npos) return false;
  const std::size_t end = text.find(kEnd, begin + kBegin.size());
  if (end == std::string_view::npos) return false;
  const std::string body(text.substr(begin + kBegin.size(), end - begin - kBegin.size()));
  gsize derSize = 0;
  const tk::GCharPtr der(reinterpret_cast<gchar*>(g_base64_decode(body.c_str(), &derSize)));
  return der.get() != nullptr && isWholeDerSequence(reinterpret_cast<const guchar*>(der.get()), derSize);
}

}  // namespace

AccessConfiguration::AccessConfiguration() : AccessConfiguration(build::kApiUrl, build::kExtraCaFile) {
  // The namespace is compiled in beside the endpoint; a broken one would turn
  // every answer into a contract failure, so it stops sign-in as configuration.
  if (!soap::isServiceNamespace(soap::kServiceNamespace))
    throw AccessProtocolException(AuthFailureKind::configurationInvalid);
}

AccessConfiguration::AccessConfiguration(std::string_view setting, std::string_view extraCaFile) {
  if (setting.empty()) throw AccessProtocolException(AuthFailureKind::configurationMissing);
  if (!acceptableEndpoint(setting)) throw AccessProtocolException(AuthFailureKind::configurationInvalid);
  if (!extraCaFile.empty()) {
    std::string path(extraCaFile);
    if (!loadableCaFile(path)) throw AccessProtocolException(AuthFailureKind::configurationInvalid);
    _extraCaFile = std::move(path);
  }
  _endpoint = std::string(setting);
}

}  // namespace vdl
