#include "features/auth/unavailable_auth_repository.h"

namespace vdl {

tk::Task<AuthResult> UnavailableAuthRepository::signIn(std::string /*username*/, std::string /*password*/) {
  co_return result();
}

}  // namespace vdl
