/*
 * Builds the bar's language menu and turns a chosen entry into an asynchronous language change.
 * The entries callback rebuilds the list from AppLanguage::all with the current code checked; a
 * selection spawns chooseLanguage. A lifetime watch taken here and ended in the destructor stops
 * both the selection and the error message once the button is gone.
 */
#include "shared/widgets/language_menu_button.h"

#include <gtkmm/button.h>

#include "core/localization/app_language.h"
#include "core/localization/current_language.h"
#include "shared/widgets/accessible_text.h"
#include "shared/widgets/translate.h"
#include "toolkit/ui/menu.h"
#include "toolkit/ui/message_bar.h"

namespace vdl {

namespace {

// The button may be destroyed before the coroutine resumes, so a failed save is shown only while
// the watch has not ended.
tk::Task<void> chooseLanguage(Gtk::Widget* button, tk::Lifetime::Watch watch, std::string code) {
  try {
    co_await CurrentLanguage::instance().choose(std::move(code));
  } catch (const std::exception&) {
    if (!watch.ended()) tk::showMessage(*button, tr(N_("Não foi possível guardar as configurações.")));
  }
}

}  // namespace

LanguageMenuButton::LanguageMenuButton() {
  tk::MenuButtonOptions options;
  options.iconName = "web-browser-symbolic";  // a globe
  options.tooltip = tr(N_("Idioma"));
  options.entries = [] {
    std::vector<tk::MenuEntry> entries;
    const auto& current = CurrentLanguage::instance().code();
    for (const AppLanguage& language : AppLanguage::all()) {
      entries.push_back({.value = std::string(language.code),
                         .label = std::string(language.name),
                         .checked = language.code == current});
    }
    return entries;
  };
  options.onSelected = [this, watch = _lifetime.watch()](const std::string& code) {
    if (!watch.ended()) tk::spawn(chooseLanguage(this, watch, code));
  };
  _button = tk::createMenuButton(std::move(options));
  _button->set_name("language_menu");
  pack_start(*_button, Gtk::PACK_SHRINK);
  _button->show();
  bindIconControlText(*_button, N_("Idioma"));
}

LanguageMenuButton::~LanguageMenuButton() { _lifetime.end(); }

}  // namespace vdl
