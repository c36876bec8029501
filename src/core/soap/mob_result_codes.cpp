/*
 * Classifies a business result code by exact, case-sensitive comparison against two fixed lists.
 */
#include "core/soap/mob_result_codes.h"

#include <algorithm>
#include <array>

namespace vdl {

namespace {

constexpr std::array<std::string_view, 3> kSessionCodes{"SESSION_NOT_FOUND", "SESSION_INACTIVE", "SESSION_EXPIRED"};
constexpr std::array<std::string_view, 2> kContextCodes{"CONTEXT_REQUIRED", "CONTEXT_NOT_AUTHORIZED"};

}  // namespace

// An empty code, or one in neither list, gives false; "session_expired" does not match.
bool isSessionRejectionCode(std::string_view code) {
  return std::find(kSessionCodes.begin(), kSessionCodes.end(), code) != kSessionCodes.end();
}

bool isContextRejectionCode(std::string_view code) {
  return std::find(kContextCodes.begin(), kContextCodes.end(), code) != kContextCodes.end();
}

}  // namespace vdl
