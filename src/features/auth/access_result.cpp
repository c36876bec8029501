/*
 * Builds AccessResult values: `succeeded` checks its contexts, and `rejected` returns one shared
 * refusal.
 */
#include "features/auth/access_result.h"

#include "model/common/format_error.h"

namespace vdl {

AccessResult::AccessResult(bool success, std::vector<AccessContextPtr> contexts,
                           std::optional<AuthFailureKind> failureKind)
    : _success(success), _contexts(std::move(contexts)), _failureKind(failureKind) {}

AccessResult AccessResult::succeeded(std::vector<AccessContextPtr> contexts) {
  // An empty list or any null context throws, so a success carries at least one non-null context.
  if (contexts.empty()) throw FormatError(kInvalidAccessResultMessage);
  for (const auto& context : contexts)
    if (!context) throw FormatError(kInvalidAccessResultMessage);
  return AccessResult(true, std::move(contexts), std::nullopt);
}

const AccessResult& AccessResult::rejected() {
  // A function-local static built on first call; every caller gets the same object.
  static const AccessResult refusal(false, {}, AuthFailureKind::credentialsRejected);
  return refusal;
}

}  // namespace vdl
