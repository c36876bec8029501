#pragma once
// The business result codes of a `Mob` answer that say why the service refused
// the request: the session (sign in again), the operational context, or the
// guide asked for.

#include <string_view>

namespace vdl {

// "SESSION_NOT_FOUND", "SESSION_INACTIVE", "SESSION_EXPIRED".
bool isSessionRejectionCode(std::string_view code);
// "CONTEXT_REQUIRED", "CONTEXT_NOT_AUTHORIZED".
bool isContextRejectionCode(std::string_view code);
inline constexpr std::string_view kGuideNotFoundCode = "GUIDE_NOT_FOUND";

}  // namespace vdl
