/*
 * Keeps the login form state and runs at most one sign-in through the repository at a time. Each
 * state change ends with notifyListeners. submit checks both fields, clears the previous result
 * and the diagnostic, marks the controller as submitting, and awaits the repository. It then
 * stores either the result or an unexpected-failure flag. Clearing a field error also drops the
 * shown result and the failure flag.
 */
#include "features/auth/login_controller.h"

#include "model/text/source_text.h"
#include "model/text/text_rules.h"
#include "features/auth/unavailable_auth_repository.h"
#include "model/session/auth_diagnostic.h"

namespace vdl {

LoginController::LoginController(std::shared_ptr<AuthRepository> repository,
                                 std::shared_ptr<AuthDiagnostic> diagnostic, std::optional<AuthResult> initial)
    : _repository(std::move(repository)), _diagnostic(std::move(diagnostic)), _result(std::move(initial)) {}

std::optional<AuthResult> LoginController::initialResult(const AuthRepository& repository,
                                                         std::optional<AuthFailureKind> initialFailure) {
  if (initialFailure) return AuthResult::failed(*initialFailure);
  // An unavailable repository carries its own refusal, which the page shows before any submit.
  if (const auto* unavailable = dynamic_cast<const UnavailableAuthRepository*>(&repository)) {
    return unavailable->result();
  }
  return std::nullopt;
}

std::optional<std::string> LoginController::message() const {
  if (_result) return _result->message();
  if (_unexpectedFailure) return std::string(kLoginUnexpectedFailureMessage);
  return std::nullopt;
}

tk::Task<std::optional<AuthResult>> LoginController::submit(std::string username, text::SecretText password) {
  // A second submit while one is running, or any submit after dispose, changes nothing and returns
  // none.
  if (_disposed || _submitting) co_return std::nullopt;
  _diagnostic->clear();
  _usernameError = text::isBlank(username) ? std::optional<std::string>(N_("Informe o utilizador.")) : std::nullopt;
  _passwordError = text::isBlank(password.view()) ? std::optional<std::string>(N_("Informe a senha.")) : std::nullopt;
  _result.reset();
  _unexpectedFailure = false;
  if (_usernameError || _passwordError) {
    notifyListeners();
    co_return std::nullopt;
  }
  _submitting = true;
  notifyListeners();

  // Keeps the controller alive across the wait even if the page lets go of it.
  auto repository = _repository;
  std::optional<AuthResult> result;
  try {
    // The username is trimmed before sending. The password is passed exactly as typed.
    result = co_await repository->signIn(std::string(text::trim(username)), std::move(password));
  } catch (...) {
    result.reset();
  }
  // After dispose, the outcome is dropped without touching state or notifying, and _submitting
  // stays true.
  if (_disposed) co_return std::nullopt;

  _submitting = false;
  _result = result;
  _unexpectedFailure = !result;
  // With two or more companies the sign-in goes on to company choice, so the diagnostic stays
  // open. A single company, a refusal or a failure finishes it here.
  const bool continuesToCompanies =
      result && result->success() && result->accessResult() && result->accessResult()->contexts().size() >= 2;
  if (!continuesToCompanies) _diagnostic->finish();
  notifyListeners();
  co_return result;
}

void LoginController::setRememberUsername(bool remember) {
  _rememberUsername = remember;
  notifyListeners();
}

void LoginController::clearUsernameError() {
  _usernameError.reset();
  _result.reset();
  _unexpectedFailure = false;
  notifyListeners();
}

void LoginController::clearPasswordError() {
  _passwordError.reset();
  _result.reset();
  _unexpectedFailure = false;
  notifyListeners();
}

void LoginController::dispose() {
  _disposed = true;
  tk::ChangeNotifier::dispose();
}

}  // namespace vdl
