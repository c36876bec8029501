#pragma once
// Desktop answer of the device-identity channel: a stable, application-specific
// identifier derived from the machine id (HMAC-SHA256 keyed for this
// application), so the raw machine id never leaves the machine.

#include <optional>
#include <string>
#include <vector>

namespace vdl::tk {

class MethodChannelRegistry;

inline constexpr const char* kDeviceIdentityChannel = "com.tarnix.verdalo/device_identity";
inline constexpr const char* kDeviceIdentityMethod = "getAndroidId";

// Reads the first machine-id file that holds one and derives the identifier from
// it; nothing when no file holds a usable machine id.
std::optional<std::string> deriveDeviceIdentifier(
    const std::vector<std::string>& machineIdFiles = {"/etc/machine-id", "/var/lib/dbus/machine-id"});

// The derivation itself: lower-case hex HMAC-SHA256 of the trimmed machine id.
std::string applicationSpecificId(const std::string& machineId);

void registerDeviceIdentityHandler(MethodChannelRegistry& registry,
                                   std::vector<std::string> machineIdFiles = {"/etc/machine-id",
                                                                              "/var/lib/dbus/machine-id"});

}  // namespace vdl::tk
