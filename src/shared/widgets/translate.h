#pragma once
// Translates a source text into the current interface language at the
// moment of the call. GTK-free; for labels, tooltips, hints and messages that a
// page sets itself (LocalizedText re-translates on its own).
//
//   button.set_tooltip_text(vdl::tr(N_("Configurações")));

#include <string>
#include <string_view>

#include "core/localization/app_translations.h"
#include "model/text/source_text.h"
#include "core/localization/current_language.h"

namespace vdl {

inline std::string tr(std::string_view source) {
  return AppTranslations::text(CurrentLanguage::instance().code(), source);
}

}  // namespace vdl
