#pragma once
// Decides once, at start-up, whether signing in is possible: the endpoint
// setting is checked and the mode chosen.
//
//   const auto configuration = vdl::AuthModeConfiguration::resolve();
//   auto repository = vdl::AuthRepositoryFactory::create(configuration, diagnostic, sessions);

#include <optional>
#include <string_view>

#include "features/auth/access_configuration.h"
#include "features/auth/auth_failure_kind.h"

namespace vdl {

enum class AuthMode {
  real,         // the service is called
  unavailable,  // the setting was refused; every sign-in fails with the stored kind
};

class AuthModeConfiguration {
 public:
  // From the build-time settings.
  static AuthModeConfiguration resolve();
  // From given setting texts (tools and tests).
  static AuthModeConfiguration resolve(std::string_view setting, std::string_view extraCaFile);

  AuthMode mode() const noexcept { return _mode; }
  // Present in mode real.
  const std::optional<AccessConfiguration>& accessConfiguration() const noexcept { return _accessConfiguration; }
  // Present in mode unavailable.
  const std::optional<AuthFailureKind>& failureKind() const noexcept { return _failureKind; }

 private:
  AuthModeConfiguration(AuthMode mode, std::optional<AccessConfiguration> accessConfiguration,
                        std::optional<AuthFailureKind> failureKind);

  AuthMode _mode;
  std::optional<AccessConfiguration> _accessConfiguration;
  std::optional<AuthFailureKind> _failureKind;
};

}  // namespace vdl
