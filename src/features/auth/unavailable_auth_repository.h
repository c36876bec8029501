#pragma once
// Sign-in when the endpoint setting was refused: every attempt fails with the
// stored kind, without touching the store, the trace or the network.

#include "core/text/secret_text.h"
#include "features/auth/auth_repository.h"

namespace vdl {

class UnavailableAuthRepository final : public AuthRepository {
 public:
  explicit UnavailableAuthRepository(AuthFailureKind kind) : _kind(kind) {}

  // The failed result, which the login screen shows as soon as it opens.
  AuthResult result() const { return AuthResult::failed(_kind); }
  tk::Task<AuthResult> signIn(std::string username, text::SecretText password) override;

 private:
  AuthFailureKind _kind;
};

}  // namespace vdl
