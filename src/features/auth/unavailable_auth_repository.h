#pragma once
// Sign-in when the endpoint setting was refused: every attempt fails with the
// stored kind, without touching the store, the trace or the network.

#include "features/auth/auth_repository.h"

namespace vdl {

class UnavailableAuthRepository final : public AuthRepository {
 public:
  explicit UnavailableAuthRepository(AuthFailureKind kind) : _kind(kind) {}

  // The failed result, which the login screen shows as soon as it opens.
  AuthResult result() const { return AuthResult::failed(_kind); }
  tk::Task<AuthResult> signIn(std::string username, std::string password) override;

 private:
  AuthFailureKind _kind;
};

}  // namespace vdl
