#pragma once
// Turns the sign-in mode into the repository the application uses for its
// whole run.

#include <memory>

#include "features/auth/auth_mode_configuration.h"
#include "features/auth/auth_repository.h"
#include "features/auth/device_identity_provider.h"
#include "model/session/auth_diagnostic.h"
#include "model/session/memory_session_store.h"

namespace vdl {

class AuthRepositoryFactory {
 public:
  // Mode unavailable: an UnavailableAuthRepository of the stored kind. Mode
  // real: a RealAuthRepository asking `deviceIdentity` (by default the platform's
  // device-identity channel).
  static std::shared_ptr<AuthRepository> create(const AuthModeConfiguration& configuration,
                                                std::shared_ptr<AuthDiagnostic> diagnostic,
                                                std::shared_ptr<MemorySessionStore> sessions,
                                                std::shared_ptr<DeviceIdentityProvider> deviceIdentity = nullptr);
};

}  // namespace vdl
