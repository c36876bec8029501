#pragma once
// The one failure of the sign-in path: one AuthFailureKind, whose fixed message
// is also the exception's text.

#include <stdexcept>

#include "features/auth/auth_failure_kind.h"

namespace vdl {

class AccessProtocolException : public std::runtime_error {
 public:
  explicit AccessProtocolException(AuthFailureKind kind);
  AuthFailureKind kind() const noexcept { return _kind; }

 private:
  AuthFailureKind _kind;
};

}  // namespace vdl
