#pragma once
// Where sign-in gets the device identifier that it sends as CelularId.

#include <string>

#include "toolkit/core/task.h"

namespace vdl {

class DeviceIdentityProvider {
 public:
  virtual ~DeviceIdentityProvider() = default;
  // Completes with a non-blank identifier, as received (untrimmed), or fails
  // with AccessProtocolException of kind deviceIdentity.
  virtual tk::Task<std::string> getCellularId() = 0;
};

}  // namespace vdl
