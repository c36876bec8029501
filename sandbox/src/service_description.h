#pragma once
// The WSDL of the service as the client speaks it: document/literal SOAP 1.1,
// the two operations with the SOAPAction values the client sends, and results
// typed loosely (they travel as escaped text or as embedded elements).

#include <string>

namespace vdl::sandbox {

std::string serviceDescription(const std::string& endpoint);

}  // namespace vdl::sandbox
