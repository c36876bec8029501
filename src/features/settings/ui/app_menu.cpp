#include "features/settings/ui/app_menu.h"

#include <gtkmm/button.h>

#include "app/app_session_scope.h"
#include "core/localization/ui/translate.h"
#include "features/settings/ui/settings_page.h"
#include "toolkit/ui/listenable_binding.h"
#include "toolkit/ui/navigator.h"

namespace vdl {

namespace {

constexpr const char* kSettingsEntry = "settings";

tk::Task<void> openSettings(Gtk::Widget* anchor, std::shared_ptr<bool> alive) {
  tk::Navigator* navigator = tk::Navigator::maybeOf(*anchor);
  if (!navigator) co_return;
  auto route = SettingsPage::route();
  co_await navigator->push(std::move(route));
  if (!*alive) co_return;
  // Entries that act after the settings close ("company", "logout") go here.
}

}  // namespace

std::vector<tk::MenuEntry> appMenuEntries(const AppSessionScope* scope) {
  std::vector<tk::MenuEntry> entries;
  // TODO(company screens): with a selected company in scope->sessions, a
  // disabled first entry with the company's display name, and after
  // "Configurações" the entries "Trocar empresa" ("company") and "Sair" ("logout").
  (void)scope;
  entries.push_back({.value = kSettingsEntry, .label = tr(N_("Configurações"))});
  return entries;
}

AppMenuButton::AppMenuButton() {
  tk::MenuButtonOptions options;
  options.iconName = "view-more-symbolic";
  options.tooltip = tr(N_("Menu"));
  options.entries = [this, alive = _alive] {
    return appMenuEntries(*alive ? AppSessionScope::maybeOf(*this) : nullptr);
  };
  options.onSelected = [this, alive = _alive](const std::string& value) {
    if (*alive) choose(value);
  };
  _button = tk::createMenuButton(std::move(options));
  _button->set_name("app_menu");
  pack_start(*_button, Gtk::PACK_SHRINK);
  _button->show();
  tk::listenWhileAlive(*this, SettingsController::instance(), [this] { _button->set_tooltip_text(tr(N_("Menu"))); });
}

AppMenuButton::~AppMenuButton() { *_alive = false; }

void AppMenuButton::choose(const std::string& value) {
  if (value == kSettingsEntry) tk::spawn(openSettings(this, _alive));
}

}  // namespace vdl
