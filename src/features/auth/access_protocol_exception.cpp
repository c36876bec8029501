/*
 * Builds the exception with its kind's fixed message as the runtime_error text.
 */
#include "features/auth/access_protocol_exception.h"

#include <string>

namespace vdl {

AccessProtocolException::AccessProtocolException(AuthFailureKind kind)
    : std::runtime_error(std::string(message(kind))), _kind(kind) {}

}  // namespace vdl
