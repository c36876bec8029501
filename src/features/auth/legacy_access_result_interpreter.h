#pragma once
// Reads the payload of the `Access` answer, a `Message` element in the
// service's older format with one `Session` element per company, into an
// AccessResult. Nothing is repaired: any deviation is a contract failure.
//
// Usage:
//   vdl::AccessResult result = vdl::LegacyAccessResultInterpreter().interpret(payloadRoot);
//     // throws AccessProtocolException(AuthFailureKind::contract)

#include <libxml/tree.h>

#include "features/auth/access_result.h"

namespace vdl {

class LegacyAccessResultInterpreter {
 public:
  AccessResult interpret(const xmlNode* payload) const;
};

}  // namespace vdl
