/*
 * Chooses the repository. Mode unavailable gives an UnavailableAuthRepository of a stored kind.
 * Mode real gives a RealAuthRepository fed by the endpoint, device identity, sessions and
 * diagnostic.
 */
#include "features/auth/auth_repository_factory.h"

#include <utility>

#include "features/auth/access_protocol_exception.h"
#include "features/auth/android_device_identity_provider.h"
#include "features/auth/real_auth_repository.h"
#include "features/auth/unavailable_auth_repository.h"

namespace vdl {

std::shared_ptr<AuthRepository> AuthRepositoryFactory::create(const AuthModeConfiguration& configuration,
                                                              std::shared_ptr<AuthDiagnostic> diagnostic,
                                                              std::shared_ptr<MemorySessionStore> sessions,
                                                              std::shared_ptr<DeviceIdentityProvider> deviceIdentity) {
  // Also falls back when the mode is real but no configuration is stored; failureKind is then
  // empty and configurationInvalid is used.
  if (configuration.mode() == AuthMode::unavailable || !configuration.accessConfiguration()) {
    return std::make_shared<UnavailableAuthRepository>(
        configuration.failureKind().value_or(AuthFailureKind::configurationInvalid));
  }
  // Making the default provider or the real repository can throw AccessProtocolException; its kind
  // becomes an unavailable repository instead of escaping.
  try {
    if (!deviceIdentity) deviceIdentity = std::make_shared<AndroidDeviceIdentityProvider>();
    return std::make_shared<RealAuthRepository>(*configuration.accessConfiguration(), std::move(deviceIdentity),
                                                std::move(sessions), std::move(diagnostic));
  } catch (const AccessProtocolException& error) {
    return std::make_shared<UnavailableAuthRepository>(error.kind());
  }
}

}  // namespace vdl
