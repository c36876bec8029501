#pragma once
// The business result codes of a `Mob` answer that say why the service refused
// the request: the session (sign in again) or the operational context.

#include <string_view>

namespace vdl {

// "SESSION_NOT_FOUND", "SESSION_INACTIVE", "SESSION_EXPIRED".
bool isSessionRejectionCode(std::string_view code);
// "CONTEXT_REQUIRED", "CONTEXT_NOT_AUTHORIZED".
bool isContextRejectionCode(std::string_view code);

}  // namespace vdl
