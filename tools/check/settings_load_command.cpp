// verdalo-check settings-load --stored TEXT | --none
// Runs the application's settings load over a store that holds TEXT under
// "verdalo.preferences.v1" (or nothing) and prints the settings it ends with.

#include <map>
#include <memory>

#include "check_command.h"
#include "features/settings/memory_preference_store.h"
#include "features/settings/settings_controller.h"

namespace {

int runSettingsLoad(const std::vector<std::string>& args) {
  std::map<std::string, std::string> stored;
  if (args.size() == 1 && args[0] == "--none") {
    // An empty store.
  } else {
    const vdl::check::Arguments arguments(args, {"--stored"});
    arguments.expectPositionals(0);
    const auto text = arguments.option("--stored");
    if (!text) throw vdl::check::UsageError("give --stored TEXT or --none");
    stored.emplace(vdl::SettingsController::kStorageKey, *text);
  }
  auto store = std::make_shared<vdl::MemoryPreferenceStore>(std::move(stored));
  vdl::SettingsController settings(vdl::MemoryPreferenceStore::provider(store));
  vdl::tk::runUntilComplete(settings.load());
  return vdl::check::printResult(vdl::toStoredJson(settings.values()), true);
}

}  // namespace

VDL_CHECK_COMMAND(settings_load, "settings-load", runSettingsLoad, "settings-load --stored TEXT | --none");
