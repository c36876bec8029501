#pragma once
// Desktop answer of a device-identity channel: a stable, application-specific
// identifier derived from the machine id (HMAC-SHA256 under the application's
// key), so the raw machine id never leaves the machine. The application names
// the channel, the method and the key when it registers the handler.

#include <optional>
#include <string>
#include <vector>

namespace vdl::tk {

class MethodChannelRegistry;

struct DeviceIdentityChannel {
  std::string channel;
  std::string method;
  // Keys the derivation to one application: programs that derive an id from
  // the same machine id under other keys get unrelated values.
  std::string key;
};

inline const std::vector<std::string> kMachineIdFiles = {"/etc/machine-id", "/var/lib/dbus/machine-id"};

// Reads the first machine-id file that holds one and derives the identifier from
// it; nothing when no file holds a usable machine id.
std::optional<std::string> deriveDeviceIdentifier(const std::string& key,
                                                  const std::vector<std::string>& machineIdFiles = kMachineIdFiles);

// The derivation itself: lower-case hex HMAC-SHA256 of the trimmed machine id.
std::string applicationSpecificId(const std::string& machineId, const std::string& key);

// Answers `identity.method` on `identity.channel`; other methods are missing.
void registerDeviceIdentityHandler(MethodChannelRegistry& registry, DeviceIdentityChannel identity,
                                   std::vector<std::string> machineIdFiles = kMachineIdFiles);

}  // namespace vdl::tk
