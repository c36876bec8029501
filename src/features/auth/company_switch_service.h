#pragma once
// Moves the signed-in user to another company of the same sign-in, after the
// service has confirmed that company's session. When the new company is
// refused the current one is checked again and kept (restored) or dropped
// (signed out). GTK-free.
//
//   CompanySwitchService service;
//   switch (co_await service.switchTo(*sessions, target, validate)) { ... }

#include <functional>
#include <stdexcept>

#include "model/session/access_context.h"
#include "model/session/memory_session_store.h"
#include "toolkit/core/task.h"

namespace vdl {

enum class CompanySwitchOutcome {
  switched,   // the new company is in use, or it already was
  restored,   // the new company was refused; the previous one stays
  signedOut,  // neither company could be validated; the store was emptied
  cancelled,  // the store changed under the switch; nothing was done
};

enum class CompanySwitchErrorKind { inProgress, notAuthorized };

// A switch that cannot start; what() is the fixed message of the kind.
class CompanySwitchError : public std::logic_error {
 public:
  explicit CompanySwitchError(CompanySwitchErrorKind kind);
  CompanySwitchErrorKind kind() const noexcept { return _kind; }

 private:
  CompanySwitchErrorKind _kind;
};

class CompanySwitchService {
 public:
  using Validator = std::function<tk::Task<bool>(AccessContextPtr access)>;

  bool inProgress() const noexcept { return _inProgress; }

  // Fails with CompanySwitchError before any wait; a validator failure counts
  // as an invalid company. The store must outlive the task.
  tk::Task<CompanySwitchOutcome> switchTo(MemorySessionStore& sessions, AccessContextPtr target, Validator validate);

 private:
  bool _inProgress = false;
};

}  // namespace vdl
