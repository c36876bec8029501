/*
 * Subscribes on construction and forwards each notification of the source to settingsChanged();
 * the member subscription ends when the object is destroyed.
 */
#include "core/localization/settings_listener.h"

#include "core/localization/current_language.h"

namespace vdl {

SettingsListener::SettingsListener() : SettingsListener(CurrentLanguage::instance()) {}

SettingsListener::SettingsListener(tk::Listenable& source)
    : _subscription(source, [this] { settingsChanged(); }) {}

SettingsListener::~SettingsListener() = default;

}  // namespace vdl
