#pragma once
// The validated service endpoint (build-time VDL_API_URL) and the optional extra
// trust anchor (build-time VDL_EXTRA_CA_FILE). Every component that talks to the
// service makes its own and so validates the same settings the same way.
//
// Usage:
//   vdl::AccessConfiguration configuration;   // throws AccessProtocolException:
//   post(configuration.endpoint(), ...);      //   configurationInvalid, or
//                                             //   configurationMissing when empty

#include <string_view>

#include "core/net/service_endpoint.h"

namespace vdl {

class AccessConfiguration : public net::ServiceEndpoint {
 public:
  // From the build-time settings.
  AccessConfiguration();
  // From given setting texts; the build uses the other constructor, tools and
  // tests use this one. An empty `extraCaFile` means the system trust store alone.
  AccessConfiguration(std::string_view setting, std::string_view extraCaFile);
};

}  // namespace vdl
