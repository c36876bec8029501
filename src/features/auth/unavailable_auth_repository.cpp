/*
 * Ignores the user name and password and returns the stored failed result.
 */
#include "features/auth/unavailable_auth_repository.h"

namespace vdl {

tk::Task<AuthResult> UnavailableAuthRepository::signIn(std::string /*username*/, text::SecretText /*password*/) {
  co_return result();
}

}  // namespace vdl
