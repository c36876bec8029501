#pragma once
// Namespaces of the service's SOAP 1.1 operations (`Access` and `Mob`). The
// client and the tests take them from here; the service namespace is the
// build-time setting VDL_SERVICE_NAMESPACE.

#include <string_view>

#include "build_config.h"

namespace vdl::soap {

inline constexpr const char* kEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
// The service namespace URI; the SOAPAction header is this URI followed by the
// operation name, in double quotes.
inline constexpr const char* kServiceNamespace = build::kServiceNamespace;

// Whether `uri` can serve as the service namespace: an absolute URI (a scheme,
// a colon and more) of printable ASCII without spaces, quotes, angle brackets or
// backslashes, so that it goes unchanged into an attribute and a quoted header.
bool isServiceNamespace(std::string_view uri);

}  // namespace vdl::soap
