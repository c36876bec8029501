#include "core/localization/settings_listener.h"

#include "features/settings/settings_controller.h"

namespace vdl {

SettingsListener::SettingsListener() : SettingsListener(SettingsController::instance()) {}

SettingsListener::SettingsListener(SettingsController& settings)
    : _subscription(settings, [this] { settingsChanged(); }) {}

SettingsListener::~SettingsListener() = default;

}  // namespace vdl
