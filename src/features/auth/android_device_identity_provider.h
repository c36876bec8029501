#pragma once
// Asks the platform's device-identity channel for the identifier. On this
// desktop build the toolkit's handler answers it, registered under this
// application's channel and key, with an identifier derived from the machine
// id; without a handler sign-in cannot work.

#include <string>

#include "features/auth/device_identity_provider.h"
#include "toolkit/core/device_identity_handler.h"

namespace vdl {

namespace tk {
class MethodChannelRegistry;
}

// The channel, the method and the derivation key (build setting VDL_DEVICE_ID_KEY).
tk::DeviceIdentityChannel deviceIdentityChannel();

class AndroidDeviceIdentityProvider final : public DeviceIdentityProvider {
 public:
  // The platform's registry of this build, with the desktop handler registered.
  AndroidDeviceIdentityProvider();
  // A given registry, which must outlive the provider (tests, tools).
  explicit AndroidDeviceIdentityProvider(const tk::MethodChannelRegistry& registry);

  tk::Task<std::string> getCellularId() override;

 private:
  const tk::MethodChannelRegistry& _registry;
};

}  // namespace vdl
