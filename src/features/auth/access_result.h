#pragma once
// The interpreted answer of the `Access` operation: the refusal of the
// credentials, or the company accesses in the order of their first appearance.

#include <optional>
#include <vector>

#include "model/session/access_context.h"
#include "features/auth/auth_failure_kind.h"

namespace vdl {

inline constexpr const char* kInvalidAccessResultMessage = "Resultado de acesso inválido.";

class AccessResult {
 public:
  // A successful result; throws FormatError "Resultado de acesso inválido."
  // when there is no context.
  static AccessResult succeeded(std::vector<AccessContextPtr> contexts);
  // The one refusal value: no contexts, kind credentialsRejected.
  static const AccessResult& rejected();

  bool success() const noexcept { return _success; }
  const std::vector<AccessContextPtr>& contexts() const noexcept { return _contexts; }
  const std::optional<AuthFailureKind>& failureKind() const noexcept { return _failureKind; }

 private:
  AccessResult(bool success, std::vector<AccessContextPtr> contexts,
               std::optional<AuthFailureKind> failureKind);

  bool _success;
  std::vector<AccessContextPtr> _contexts;
  std::optional<AuthFailureKind> _failureKind;
};

}  // namespace vdl
