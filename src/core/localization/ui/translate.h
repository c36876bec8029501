#pragma once
// Translates a source text into the language of the shared settings at the
// moment of the call. GTK-free; for labels, tooltips, hints and messages that a
// page sets itself (LocalizedText re-translates on its own).
//
//   button.set_tooltip_text(vdl::tr(N_("Configurações")));

#include <string>
#include <string_view>

#include "core/localization/app_translations.h"
#include "core/localization/source_text.h"
#include "features/settings/settings_controller.h"

namespace vdl {

inline std::string tr(std::string_view source) {
  return AppTranslations::text(SettingsController::instance().languageCode(), source);
}

}  // namespace vdl
