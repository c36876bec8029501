#pragma once
// The sign-in interface: one asynchronous operation that never fails; every
// failure is an AuthResult.

#include <string>

#include "core/text/secret_text.h"
#include "features/auth/auth_result.h"
#include "toolkit/core/task.h"

namespace vdl {

class AuthRepository {
 public:
  virtual ~AuthRepository() = default;
  // `username` arrives trimmed by the login screen; the password is sent as typed.
  virtual tk::Task<AuthResult> signIn(std::string username, text::SecretText password) = 0;
};

}  // namespace vdl
