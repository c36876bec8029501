/*
 * Builds AuthResult from an interpreted answer or a bare failure kind; the message is filled from
 * the kind's fixed text whenever a kind is present.
 */
#include "features/auth/auth_result.h"

#include <utility>

namespace vdl {

AuthResult::AuthResult(bool success, std::optional<AccessResult> accessResult, std::optional<AuthSession> session,
                       std::optional<AuthFailureKind> failureKind)
    : _success(success),
      _accessResult(std::move(accessResult)),
      _message(failureKind ? std::optional<std::string>(vdl::message(*failureKind)) : std::nullopt),
      _session(std::move(session)),
      _failureKind(failureKind) {}

AuthResult AuthResult::access(const AccessResult& result) {
  std::optional<AuthSession> session;
  // One context gives a session from its sessionId; a success with two companies carries none.
  if (result.success() && result.contexts().size() == 1) session.emplace(result.contexts().front()->sessionId());
  return AuthResult(result.success(), result, std::move(session), result.failureKind());
}

AuthResult AuthResult::failed(AuthFailureKind kind) { return AuthResult(false, std::nullopt, std::nullopt, kind); }

}  // namespace vdl
