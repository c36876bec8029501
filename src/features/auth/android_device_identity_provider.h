#pragma once
// Asks the platform's device-identity channel for the identifier. On this
// desktop build the toolkit layer answers it with an application-specific
// identifier derived from the machine id; without a handler sign-in cannot work.

#include <string>

#include "features/auth/device_identity_provider.h"

namespace vdl {

namespace tk {
class MethodChannelRegistry;
}

class AndroidDeviceIdentityProvider final : public DeviceIdentityProvider {
 public:
  // The platform's registry of this build.
  AndroidDeviceIdentityProvider();
  // A given registry, which must outlive the provider (tests, tools).
  explicit AndroidDeviceIdentityProvider(const tk::MethodChannelRegistry& registry);

  tk::Task<std::string> getCellularId() override;

 private:
  const tk::MethodChannelRegistry& _registry;
};

}  // namespace vdl
