#pragma once
// The SOAP 1.1 request document of the `Access` operation. It carries the
// password, so it is written into one secret buffer and nowhere else.
//
//   const text::SecretText body = vdl::AccessEnvelopeBuilder().build(cellularId, password, username);

#include <string_view>

#include "core/text/secret_text.h"

namespace vdl {

class AccessEnvelopeBuilder {
 public:
  // One line, no indentation: the XML declaration, soap:Envelope, soap:Body and
  // Access in the service namespace holding Username, Password and CelularId in
  // that order. Texts are escaped, never trimmed.
  text::SecretText build(std::string_view cellularId, std::string_view password, std::string_view username) const;
};

}  // namespace vdl
