#pragma once
// The state of the login form and the one sign-in it runs at a time. GTK-free.
//
//   auto controller = std::make_shared<vdl::LoginController>(repository, diagnostic, initial);
//   auto result = co_await controller->submit(username, password);
//   if (result && result->success()) ...

#include <memory>
#include <optional>
#include <string>

#include "core/text/secret_text.h"
#include "model/text/source_text.h"
#include "features/auth/auth_repository.h"
#include "features/auth/auth_result.h"
#include "toolkit/core/listenable.h"
#include "toolkit/core/task.h"

namespace vdl {

class AuthDiagnostic;

// Shown when the repository fails instead of returning a result.
inline constexpr const char* kLoginUnexpectedFailureMessage =
    N_("Não foi possível entrar na demonstração. Tente novamente.");

class LoginController : public tk::ChangeNotifier {
 public:
  LoginController(std::shared_ptr<AuthRepository> repository, std::shared_ptr<AuthDiagnostic> diagnostic,
                  std::optional<AuthResult> initial);

  // The result the page opens with: the given failure, else the refusal of an
  // unavailable endpoint setting, else none.
  static std::optional<AuthResult> initialResult(const AuthRepository& repository,
                                                 std::optional<AuthFailureKind> initialFailure);

  bool disposed() const noexcept { return _disposed; }
  bool submitting() const noexcept { return _submitting; }
  bool rememberUsername() const noexcept { return _rememberUsername; }
  const std::optional<std::string>& usernameError() const noexcept { return _usernameError; }
  const std::optional<std::string>& passwordError() const noexcept { return _passwordError; }
  const std::optional<AuthResult>& result() const noexcept { return _result; }
  // The source text of the message under the form: the result's, or the fixed
  // text of a sign-in that failed unexpectedly; none when nothing is to be shown.
  std::optional<std::string> message() const;

  // Runs one sign-in; none when nothing was attempted (closed, already running,
  // a field blank) or when the repository failed unexpectedly.
  tk::Task<std::optional<AuthResult>> submit(std::string username, text::SecretText password);
  void setRememberUsername(bool remember);
  void clearUsernameError();
  void clearPasswordError();
  void dispose();

 private:
  std::shared_ptr<AuthRepository> _repository;
  std::shared_ptr<AuthDiagnostic> _diagnostic;
  bool _disposed = false;
  bool _submitting = false;
  bool _rememberUsername = false;
  std::optional<std::string> _usernameError;
  std::optional<std::string> _passwordError;
  std::optional<AuthResult> _result;
  bool _unexpectedFailure = false;
};

}  // namespace vdl
