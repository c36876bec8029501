/*
 * Builds a globe menu button that lists every AppLanguage with the current one checked. A
 * selection goes to CurrentLanguage::choose in a spawned task. A shared alive flag, cleared by the
 * destructor, stops late selections and failure messages once the button is gone.
 */
#include "core/localization/ui/language_menu_button.h"

#include <gtkmm/button.h>

#include "core/localization/app_language.h"
#include "core/localization/current_language.h"
#include "core/localization/ui/accessible_text.h"
#include "core/localization/ui/translate.h"
#include "toolkit/ui/menu.h"
#include "toolkit/ui/message_bar.h"

namespace vdl {

namespace {

tk::Task<void> chooseLanguage(Gtk::Widget* button, std::shared_ptr<bool> alive, std::string code) {
  try {
    co_await CurrentLanguage::instance().choose(std::move(code));
  } catch (const std::exception&) {
    // The task can outlive the button, so the message is shown only while the flag says it still
    // exists.
    if (*alive) tk::showMessage(*button, tr(N_("Não foi possível guardar as configurações.")));
  }
}

}  // namespace

LanguageMenuButton::LanguageMenuButton() {
  tk::MenuButtonOptions options;
  options.iconName = "web-browser-symbolic";  // a globe
  options.tooltip = tr(N_("Idioma"));
  // A function rather than a fixed list, so each call reads the current code afresh.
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
  options.onSelected = [this, alive = _alive](const std::string& code) {
    // Checked again here because the menu may call back after the destructor cleared the flag.
    if (*alive) tk::spawn(chooseLanguage(this, alive, code));
  };
  _button = tk::createMenuButton(std::move(options));
  _button->set_name("language_menu");
  pack_start(*_button, Gtk::PACK_SHRINK);
  _button->show();
  bindIconControlText(*_button, N_("Idioma"));
}

LanguageMenuButton::~LanguageMenuButton() { *_alive = false; }

}  // namespace vdl
