#include "features/auth/access_configuration.h"

#include <gio/gio.h>

#include "build_config.h"
#include "core/soap/soap_namespaces.h"
#include "model/text/text_rules.h"
#include "features/auth/access_protocol_exception.h"
#include "features/auth/endpoint_uri.h"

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

// A trust anchor that cannot be loaded must stop sign-in rather than leave the
// client trusting less (or other) than the build intended.
bool loadableCaFile(const std::string& path) {
  if (!g_path_is_absolute(path.c_str())) return false;
  GError* error = nullptr;
  GList* certificates = g_tls_certificate_list_new_from_file(path.c_str(), &error);
  const bool loaded = error == nullptr && certificates != nullptr;
  if (error) g_error_free(error);
  g_list_free_full(certificates, g_object_unref);
  return loaded;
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
