#pragma once
// The SOAP 1.1 request document of the `Access` operation.
//
//   const std::string body = vdl::AccessEnvelopeBuilder().build(cellularId, password, username);

#include <string>
#include <string_view>

namespace vdl {

class AccessEnvelopeBuilder {
 public:
  // One line, no indentation: the XML declaration, soap:Envelope, soap:Body and
  // Access in the service namespace holding Username, Password and CelularId in
  // that order. Texts are escaped, never trimmed.
  std::string build(std::string_view cellularId, std::string_view password, std::string_view username) const;
};

}  // namespace vdl
