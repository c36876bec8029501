/*
 * Builds the sign-in form and keeps it in step with a LoginController that owns the state: field
 * errors, the message, the submitting flag and the remember choice. The controller's listener
 * calls update, which copies that state into the widgets. Field edits and the remember toggle go
 * back through the controller. submit reads the username and a secret copy of the password, awaits
 * the controller, then either clears and refocuses the fields or replaces the page. Fewer than two
 * contexts lead to the authorized contexts, and more lead to the company list. The leave action
 * empties both fields.
 */
#include "features/auth/ui/login_page.h"

#include <atk/atk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include "core/navigation/route_names.h"
#include "build_config.h"
#include "shared/widgets/language_menu_button.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/translate.h"
#include "core/text/secret_text.h"
#include "shared/widgets/provisional_logo.h"
#include "features/auth/login_controller.h"
#include "shared/widgets/live_region_label.h"
#include "shared/widgets/max_width_box.h"
#include "shared/widgets/progress_spinner.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/form.h"
#include "toolkit/ui/navigator.h"
#include "toolkit/ui/scaffold.h"

namespace vdl {

namespace {

constexpr int kContentWidth = 480;

// The "{value}" placeholder (7 characters long) is filled with the build version before tr, so tr
// receives the completed text.
std::string versionLine() {
  std::string line = N_("Versão {value}");
  line.replace(line.find("{value}"), 7, build::kVersion);
  return tr(line);
}

// Creates managed text that is centre-justified, with horizontal alignment 0.5 unless a value is
// given.
LocalizedText& centredText(const char* source, std::vector<std::string> classes, float xalign = 0.5F) {
  return *Gtk::make_managed<LocalizedText>(
      source, LocalizedText::Options{.styleClasses = std::move(classes), .xalign = xalign, .justify = Gtk::JUSTIFY_CENTER});
}

}  // namespace

LoginPage::LoginPage(std::shared_ptr<AuthRepository> repository, std::optional<AuthFailureKind> initialFailure,
                     std::shared_ptr<AuthDiagnostic> diagnostic) {
  // The initial result is read from the repository before the next line moves the repository into
  // the controller.
  auto initial = LoginController::initialResult(*repository, initialFailure);
  _controller = own(std::make_shared<LoginController>(std::move(repository), std::move(diagnostic), std::move(initial)));

  auto* scaffold = Gtk::make_managed<tk::Scaffold>();
  scaffold->appBar().addAction(*Gtk::make_managed<LanguageMenuButton>());
  _settings = Gtk::make_managed<Gtk::Button>();
  _settings->set_name("login_settings");
  _settings->get_style_context()->add_class(tk::css::kIconButton);
  _settings->set_image_from_icon_name("emblem-system-symbolic", Gtk::ICON_SIZE_BUTTON);
  _settings->signal_clicked().connect([this] {
    // Settings is pushed on top of this page rather than replacing it.
    auto done = tk::Navigator::of(*this).pushNamed(route_names::kSettings);
    (void)done;  // the login page stays as it was underneath
  });
  scaffold->appBar().addAction(*_settings);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->set_valign(Gtk::ALIGN_CENTER);
  column->set_margin_top(24);
  column->set_margin_bottom(24);
  column->set_margin_start(24);
  column->set_margin_end(24);
  auto* logo = Gtk::make_managed<ProvisionalLogo>();
  logo->set_halign(Gtk::ALIGN_CENTER);
  column->pack_start(*logo, Gtk::PACK_SHRINK);
  auto& title = centredText(N_("Verdalo"), {tk::css::kHeadlineMedium, tk::css::kBold, tk::css::kPrimaryText});
  title.set_margin_top(12);
  tk::setAccessibleRole(title, ATK_ROLE_HEADING);
  column->pack_start(title, Gtk::PACK_SHRINK);
  auto& subtitle = centredText(N_("Acesso ao sistema"), {tk::css::kBodyLarge, tk::css::kOnSurfaceVariant});
  subtitle.set_margin_bottom(12);
  column->pack_start(subtitle, Gtk::PACK_SHRINK);

  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  card->get_style_context()->add_class(tk::css::kCard);
  auto* form = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
  form->set_margin_top(20);
  form->set_margin_bottom(20);
  form->set_margin_start(20);
  form->set_margin_end(20);
  card->pack_start(*form, Gtk::PACK_SHRINK);
  column->pack_start(*card, Gtk::PACK_SHRINK);

  _username = Gtk::make_managed<tk::FormField>();
  _username->setKey("login_username");
  _username->setIcon("avatar-default-symbolic");
  _username->entry().set_input_hints(Gtk::INPUT_HINT_NO_SPELLCHECK | Gtk::INPUT_HINT_NO_EMOJI);
  // Typing clears that field's error through the controller, whose listener then runs update.
  _username->onChanged([this](const std::string&) { _controller->clearUsernameError(); });
  // Enter in the username moves focus to the password. Enter in the password submits.
  _username->entry().signal_activate().connect([this] { _password->entry().grab_focus(); });
  form->pack_start(*_username, Gtk::PACK_SHRINK);

  _password = Gtk::make_managed<tk::FormField>();
  _password->setKey("login_password");
  _password->setIcon("changes-prevent-symbolic");
  _password->setObscured(true);
  _password->setSecret(true);
  _password->entry().set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
  _password->entry().set_input_hints(Gtk::INPUT_HINT_NO_SPELLCHECK | Gtk::INPUT_HINT_NO_EMOJI);
  _password->onChanged([this](const std::string&) { _controller->clearPasswordError(); });
  _password->entry().signal_activate().connect([this] { tk::spawn(submit(this)); });
  _visibility = Gtk::make_managed<Gtk::Button>();
  _visibility->set_name("login_password_visibility");
  _visibility->get_style_context()->add_class(tk::css::kIconButton);
  _visibility->set_valign(Gtk::ALIGN_CENTER);
  _visibilityIcon = Gtk::make_managed<Gtk::Image>();
  _visibility->add(*_visibilityIcon);
  _visibility->signal_clicked().connect([this] {
    // The flag drives both the obscuring and, through updateVisibilityButton, the icon and
    // accessible text.
    _obscurePassword = !_obscurePassword;
    _password->setObscured(_obscurePassword);
    updateVisibilityButton();
  });
  _password->setTrailing(*_visibility);
  form->pack_start(*_password, Gtk::PACK_SHRINK);

  _remember = Gtk::make_managed<Gtk::CheckButton>();
  _remember->set_name("login_remember");
  _rememberLabel = Gtk::make_managed<LocalizedText>(N_("Lembrar utilizador"), LocalizedText::Options{.styleClasses = {}, .mnemonic = true});
  _remember->add(*_rememberLabel);
  _remember->signal_toggled().connect([this] {
    // update sets the check box from the controller, which fires this handler; the comparison
    // stops that echo from writing the same value back.
    if (_remember->get_active() != _controller->rememberUsername()) {
      _controller->setRememberUsername(_remember->get_active());
    }
  });
  form->pack_start(*_remember, Gtk::PACK_SHRINK);

  _message = Gtk::make_managed<LiveRegionLabel>();
  _message->set_name("login_message");
  _message->get_style_context()->add_class(tk::css::kBodyMedium);
  _message->get_style_context()->add_class(tk::css::kErrorText);
  // Room for two lines is kept whether or not a message shows, so that the
  // centred column does not jump when one appears.
  auto* messageRoom = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // 40 pixels of reserved height, room for two lines of message.
  messageRoom->set_size_request(-1, 40);
  messageRoom->pack_start(*_message, Gtk::PACK_SHRINK);
  form->pack_start(*messageRoom, Gtk::PACK_SHRINK);

  _submit = Gtk::make_managed<Gtk::Button>();
  _submit->set_name("login_submit");
  _submit->get_style_context()->add_class(tk::css::kFilledButton);
  auto* submitContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  submitContent->set_halign(Gtk::ALIGN_CENTER);
  _spinner = Gtk::make_managed<ProgressSpinner>("login_progress", N_("A iniciar sessão"), 16);
  _submitLabel = &controlLabel(N_("Entrar"));
  submitContent->pack_start(*_spinner, Gtk::PACK_SHRINK);
  submitContent->pack_start(*_submitLabel, Gtk::PACK_SHRINK);
  _submit->add(*submitContent);
  _submit->signal_clicked().connect([this] { tk::spawn(submit(this)); });
  form->pack_start(*_submit, Gtk::PACK_SHRINK);

  auto& environment = centredText(N_("Ambiente de teste"), {tk::css::kBodySmall, tk::css::kOnSurfaceVariant});
  environment.set_margin_top(12);
  column->pack_start(environment, Gtk::PACK_SHRINK);
  _version = Gtk::make_managed<Gtk::Label>();
  _version->set_name("login_version");
  _version->get_style_context()->add_class(tk::css::kBodySmall);
  column->pack_start(*_version, Gtk::PACK_SHRINK);

  scaffold->setBody(scrollingColumn(*column, kContentWidth, /*centred=*/true));
  add(*scaffold);
  show_all();

  // Closing the page leaves nothing typed behind.
  // The fields, not the page: a leave action may run from ~Page, when the
  // page's own members are gone but its child widgets are not yet.
  onLeave([username = _username, password = _password] {
    // Both fields are emptied whenever the page leaves, whatever the sign-in result was.
    username->setText("");
    password->setText("");
  });
  // The listener keeps the widgets in step from now on, and the direct call shows the initial
  // result.
  _controller->addListener([this] { update(); });
  update();
}

LoginPage::~LoginPage() = default;

void LoginPage::settingsChanged() {
  // Settings changes are ignored once the page has left.
  if (!hasLeft()) update();
}

void LoginPage::updateVisibilityButton() {
  _visibilityIcon->set_from_icon_name(_obscurePassword ? "view-reveal-symbolic" : "view-conceal-symbolic",
                                      Gtk::ICON_SIZE_BUTTON);
  tk::setIconControlText(*_visibility, tr(_obscurePassword ? N_("Mostrar senha") : N_("Ocultar senha")));
}

void LoginPage::update() {
  const LoginController& state = *_controller;
  const bool busy = state.submitting();
  // Labels are re-translated on every update, so they follow a language change.
  tk::setIconControlText(*_settings, tr(N_("Configurações")));
  _username->setLabel(tr(N_("Utilizador")));
  _password->setLabel(tr(N_("Senha")));
  const auto translated = [](const std::optional<std::string>& source) {
    return source ? std::optional<std::string>(tr(*source)) : std::nullopt;
  };
  // The translated error is compared with the shown one, and setError runs only when they differ.
  if (_username->error() != translated(state.usernameError())) _username->setError(translated(state.usernameError()));
  if (_password->error() != translated(state.passwordError())) _password->setError(translated(state.passwordError()));
  _username->set_sensitive(!busy);
  _password->set_sensitive(!busy);
  _visibility->set_sensitive(!busy);
  _remember->set_sensitive(!busy);
  // Only a real difference is written, which keeps the toggled handler from calling the
  // controller.
  if (_remember->get_active() != state.rememberUsername()) _remember->set_active(state.rememberUsername());
  updateVisibilityButton();

  const auto message = translated(state.message());
  _message->setMessage(message.value_or(""));

  _submit->set_sensitive(!busy);
  // While submitting, the button shows the progress text and the spinner runs.
  _submitLabel->setSource(busy ? N_("A entrar…") : N_("Entrar"));
  _spinner->run(busy);
  // Rebuilt on every update, so the version line follows the language.
  _version->set_text(versionLine());
}

tk::Task<void> LoginPage::submit(LoginPage* page) {
  const auto watch = page->lifetime();
  // Focus is taken from whichever field held it before the wait begins.
  if (auto* window = dynamic_cast<Gtk::Window*>(page->get_toplevel())) window->unset_focus();
  // Held across the wait: the page may close and drop it meanwhile.
  const auto controller = page->_controller;
  // The password goes from the entry's buffer into one secret copy, nowhere else.
  text::SecretText password(page->_password->secretView());
  // The username is passed as text; the password travels only as the moved secret copy.
  const auto result = co_await controller->submit(page->_username->text(), std::move(password));
  // If the page closed during the wait, nothing on it is touched.
  if (watch.ended()) co_return;
  // The password is cleared on success or on a failure with a kind. No result, or a failure
  // without a kind, keeps what was typed.
  if (result && (result->success() || result->failureKind())) page->_password->setText("");
  if (!result || !result->success()) {
    // Focus goes where the user goes on: the field in error, else the password to type again.
    tk::FormField& next = page->_username->error() ? *page->_username : *page->_password;
    next.entry().grab_focus();
    co_return;
  }
  // The username stays in the field only when the remember option is on.
  if (!controller->rememberUsername()) page->_username->setText("");
  auto& navigator = tk::Navigator::of(*page);
  // Without an access result the list is empty, which takes the branch below.
  const auto& contexts = result->accessResult() ? result->accessResult()->contexts() : std::vector<AccessContextPtr>{};
  // Zero or one context goes straight to the authorized contexts. For example, three contexts open
  // the company list and pass those contexts to it.
  if (contexts.size() < 2) {
    auto done = navigator.pushReplacementNamed(route_names::kAuthorizedContexts);
    (void)done;
  } else {
    auto done = navigator.pushReplacementNamed(route_names::kCompanies, contexts);
    (void)done;
  }
}

}  // namespace vdl
