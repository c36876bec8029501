// The application's entry point, run by the toolkit engine inside the runner's
// view. It loads the stored settings before the root exists, so the first
// frame already shows the stored language and theme.

#include <glib.h>

#include <memory>

#include "app/verdalo_app.h"
#include "features/settings/settings_controller.h"
#include "toolkit/core/task.h"
#include "toolkit/ui/app_host.h"
#include "toolkit/ui/entry_point.h"

namespace {

vdl::tk::Task<void> startApp(vdl::tk::AppHost* host) {
  // The desktop preference store needs no registration: the settings open their
  // JSON file under the user's configuration folder when loading.
  auto& settings = vdl::SettingsController::instance();
  try {
    co_await settings.load();
  } catch (const std::exception& error) {
    // An unavailable or unreadable store: the defaults stay in force. The text
    // names the file and the reason, nothing the user typed.
    g_warning("settings not loaded: %s", error.what());
  }
  host->runApp(std::make_unique<vdl::VerdaloApp>(*host));
}

}  // namespace

extern "C" VDL_APP_EXPORT void vdl_app_entry_point(vdl::tk::AppHost* host) { vdl::tk::spawn(startApp(host)); }
