#pragma once
// Where the service is and which extra trust anchor it is reached with. Only a
// configuration that validated both makes one (see AccessConfiguration); the
// protocol code takes it as it is.

#include <optional>
#include <string>

namespace vdl::net {

class ServiceEndpoint {
 public:
  // The accepted endpoint, exactly as written in the setting.
  const std::string& endpoint() const noexcept { return _endpoint; }
  // Absolute path of a PEM file trusted beside the system anchors; none when unset.
  const std::optional<std::string>& extraCaFile() const noexcept { return _extraCaFile; }

 protected:
  ServiceEndpoint() = default;

  std::string _endpoint;
  std::optional<std::string> _extraCaFile;
};

}  // namespace vdl::net
