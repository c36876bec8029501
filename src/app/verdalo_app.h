#pragma once
// The application root. Owns, for the whole run, the diagnostic trace, the
// session store, the sign-in mode configuration and the sign-in repository; holds
// the navigator (initial route "/") with every page wrapped in an
// AppSessionScope; installs the theme and the toolkit's locale from the shared
// settings and does so again every time they notify, so a language or theme
// change shows on every open page at once.

#include <gtkmm/overlay.h>

#include <memory>

#include "app/app_routes.h"
#include "shared/widgets/app_session_scope.h"
#include "app/standard_keys.h"
#include "features/auth/auth_mode_configuration.h"
#include "toolkit/core/listenable.h"
#include "toolkit/ui/app_host.h"

namespace vdl {

namespace tk {
class Navigator;
}

class VerdaloApp : public Gtk::Overlay, private tk::AppLifecycleObserver {
 public:
  explicit VerdaloApp(tk::AppHost& host);
  // With a given sign-in configuration instead of the build-time one (tests
  // point the application at a local service this way) and, for tests that
  // wait for it to run out, a shorter time limit of the pages' service calls.
  VerdaloApp(tk::AppHost& host, AuthModeConfiguration configuration,
             std::chrono::milliseconds exchangeTimeout = net::kExchangeTimeout);
  ~VerdaloApp() override;

  tk::Navigator& navigator() { return *_navigator; }
  const std::shared_ptr<MemorySessionStore>& sessions() const { return _sessions; }
  const std::shared_ptr<AuthDiagnostic>& diagnostic() const { return _diagnostic; }

 private:
  void didChangeAppLifecycleState(tk::AppLifecycleState state) override;
  // Theme mode and locale of the shell, from the settings.
  void applySettings();

  tk::AppHost& _host;
  std::shared_ptr<AuthDiagnostic> _diagnostic;
  std::shared_ptr<MemorySessionStore> _sessions;
  AuthModeConfiguration _configuration;
  std::shared_ptr<AuthRepository> _repository;
  std::shared_ptr<const AppSessionScope::ValidateCompany> _validateCompany;
  std::unique_ptr<tk::Navigator> _navigator;
  tk::ListenerSubscription _settingsSubscription;
  std::unique_ptr<StandardKeys> _standardKeys;
};

}  // namespace vdl
