#pragma once
// The outcome of one sign-in, as the login screen shows and acts on it. Its
// message is the fixed text of the failure kind (translated when shown).

#include <optional>
#include <string>

#include "features/auth/access_result.h"
#include "features/auth/auth_failure_kind.h"
#include "model/session/auth_session.h"

namespace vdl {

class AuthResult {
 public:
  // From the service's interpreted answer: a session only when it succeeded
  // with exactly one company.
  static AuthResult access(const AccessResult& result);
  // A sign-in that failed with this kind; no answer, no session.
  static AuthResult failed(AuthFailureKind kind);

  bool success() const noexcept { return _success; }
  const std::optional<AccessResult>& accessResult() const noexcept { return _accessResult; }
  const std::optional<std::string>& message() const noexcept { return _message; }
  const std::optional<AuthSession>& session() const noexcept { return _session; }
  const std::optional<AuthFailureKind>& failureKind() const noexcept { return _failureKind; }

 private:
  AuthResult(bool success, std::optional<AccessResult> accessResult, std::optional<AuthSession> session,
             std::optional<AuthFailureKind> failureKind);

  bool _success;
  std::optional<AccessResult> _accessResult;
  std::optional<std::string> _message;
  std::optional<AuthSession> _session;
  std::optional<AuthFailureKind> _failureKind;
};

}  // namespace vdl
