/*
 * Resolves the sign-in mode by trying to build an AccessConfiguration from the setting texts.
 */
#include "features/auth/auth_mode_configuration.h"

#include <utility>

#include "build_config.h"
#include "features/auth/access_protocol_exception.h"

namespace vdl {

AuthModeConfiguration::AuthModeConfiguration(AuthMode mode, std::optional<AccessConfiguration> accessConfiguration,
                                             std::optional<AuthFailureKind> failureKind)
    : _mode(mode), _accessConfiguration(std::move(accessConfiguration)), _failureKind(failureKind) {}

AuthModeConfiguration AuthModeConfiguration::resolve() { return resolve(build::kApiUrl, build::kExtraCaFile); }

AuthModeConfiguration AuthModeConfiguration::resolve(std::string_view setting, std::string_view extraCaFile) {
  // A refused setting throws AccessProtocolException, giving mode unavailable with that kind;
  // other exceptions are not caught here.
  try {
    return AuthModeConfiguration(AuthMode::real, AccessConfiguration(setting, extraCaFile), std::nullopt);
  } catch (const AccessProtocolException& error) {
    return AuthModeConfiguration(AuthMode::unavailable, std::nullopt, error.kind());
  }
}

}  // namespace vdl
