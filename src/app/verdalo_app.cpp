#include "app/verdalo_app.h"

#include "core/navigation/route_names.h"
#include "app/theme/app_theme.h"
#include "core/localization/app_language.h"
#include "features/auth/auth_repository_factory.h"
#include "features/auth/company_switch_validation.h"
#include "model/session/auth_diagnostic.h"
#include "features/settings/settings_controller.h"
#include "toolkit/ui/message_bar.h"
#include "toolkit/ui/navigator.h"
#include "toolkit/ui/theme_controller.h"
#include "toolkit/ui/toolkit_locale.h"

namespace vdl {

// In this order: the lifecycle observer (registered while _host is set), the
// trace, the store, the sign-in configuration and the repository.
VerdaloApp::VerdaloApp(tk::AppHost& host) : VerdaloApp(host, AuthModeConfiguration::resolve()) {}

VerdaloApp::VerdaloApp(tk::AppHost& host, AuthModeConfiguration configuration,
                       std::chrono::milliseconds exchangeTimeout)
    : _host((host.addLifecycleObserver(*this), host)),
      _diagnostic(std::make_shared<AuthDiagnostic>()),
      _sessions(std::make_shared<MemorySessionStore>()),
      _configuration(std::move(configuration)),
      _repository(AuthRepositoryFactory::create(_configuration, _diagnostic, _sessions)) {
  // Company validation: a validateSession request for one access over a
  // temporary store, against the same endpoint as the sign-in.
  _validateCompany = std::make_shared<const AppSessionScope::ValidateCompany>(
      [endpoint = _configuration.accessConfiguration()](AccessContextPtr access) {
        return validateCompanyAccess(std::move(access), endpoint);
      });

  // Listening before any page exists: the shell follows a change before pages refresh.
  applySettings();
  _settingsSubscription = tk::ListenerSubscription(SettingsController::instance(), [this] { applySettings(); });

  tk::Navigator::Options options;
  options.initialRoute = route_names::kLogin;
  const AppRouteContext routes{_repository, _diagnostic, _sessions, _configuration.accessConfiguration(),
                               exchangeTimeout};
  options.onGenerateRoute = [routes](const tk::RouteSettings& settings) { return AppRoutes::generate(settings, routes); };
  options.onUnknownRoute = [](const tk::RouteSettings& settings) { return AppRoutes::unknown(settings); };
  options.pageWrapper = [this](Gtk::Widget& page) {
    AppSessionScope::provide(page, AppSessionScope{_sessions, _validateCompany});
  };
  _navigator = std::make_unique<tk::Navigator>(std::move(options));
  add(_navigator->widget());
  _navigator->widget().show();
  // Transient messages show over the page stack, so they outlive a navigation.
  tk::MessageHost::attach(*this);
  _standardKeys = std::make_unique<StandardKeys>(*this);
}

VerdaloApp::~VerdaloApp() {
  _host.removeLifecycleObserver(*this);
  _diagnostic->close();
  _sessions->clear();
}

void VerdaloApp::didChangeAppLifecycleState(tk::AppLifecycleState state) {
  if (state == tk::AppLifecycleState::detached) _diagnostic->close();
}

void VerdaloApp::applySettings() {
  const SettingsController& settings = SettingsController::instance();
  // The locale first: pages that refresh on the same notification then find the
  // toolkit's own texts in the new language.
  tk::setLocale(settings.language().locale.toLanguageTag());
  tk::ThemeController::instance().configure(AppTheme::settings(settings.themeMode()));
}

}  // namespace vdl
