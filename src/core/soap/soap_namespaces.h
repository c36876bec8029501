#pragma once
// Namespaces of the service's SOAP 1.1 operations (`Access` and `Mob`). The
// client, the sandbox and the tests all take them from here.

namespace vdl::soap {

inline constexpr const char* kEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
// The service namespace URI; the SOAPAction header is this URI followed by the
// operation name, in double quotes.
inline constexpr const char* kServiceNamespace = "https://verdalo.app/service/";

}  // namespace vdl::soap
