#pragma once
// The sign-in screen (route "/"): user name, password with a show/hide button,
// "Lembrar utilizador", the result message (a live region) and "Entrar". On
// success it replaces itself with the company choice ("/companies", two or more
// companies) or the authorized context choice ("/authorization/contexts").
//
// Keys: "login_settings", "login_username", "login_password",
// "login_password_visibility", "login_remember", "login_message",
// "login_submit", "login_progress".

#include <memory>
#include <optional>

#include "core/localization/settings_listener.h"
#include "features/auth/auth_failure_kind.h"
#include "toolkit/ui/page.h"

namespace Gtk {
class Button;
class CheckButton;
class Image;
class Label;
class Spinner;
}  // namespace Gtk

namespace vdl {

class ProgressSpinner;

class AuthDiagnostic;
class AuthRepository;
class LiveRegionLabel;
class LocalizedText;
class LoginController;
namespace tk {
class FormField;
}

class LoginPage : public tk::Page, private SettingsListener {
 public:
  LoginPage(std::shared_ptr<AuthRepository> repository, std::optional<AuthFailureKind> initialFailure,
            std::shared_ptr<AuthDiagnostic> diagnostic);
  ~LoginPage() override;

 private:
  void settingsChanged() override;
  // Brings every control in line with the controller and the language.
  void update();
  void updateVisibilityButton();
  static tk::Task<void> submit(LoginPage* page);

  std::shared_ptr<LoginController> _controller;
  tk::FormField* _username = nullptr;
  tk::FormField* _password = nullptr;
  Gtk::Button* _visibility = nullptr;
  Gtk::Image* _visibilityIcon = nullptr;
  Gtk::CheckButton* _remember = nullptr;
  Gtk::Label* _rememberLabel = nullptr;
  LiveRegionLabel* _message = nullptr;
  Gtk::Button* _submit = nullptr;
  Gtk::Button* _settings = nullptr;
  ProgressSpinner* _spinner = nullptr;
  LocalizedText* _submitLabel = nullptr;
  Gtk::Label* _version = nullptr;
  bool _obscurePassword = true;
};

}  // namespace vdl
