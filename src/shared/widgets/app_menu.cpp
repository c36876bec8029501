/*
 * Builds the app menu's entries from the session scope around the button and carries out a chosen
 * entry in a coroutine. The button asks appMenuEntries for its list on each opening and passes
 * selections to choose, which starts act for the three values that lead somewhere. A Lifetime
 * ended in the destructor lets pending callbacks and tasks see that the button is gone.
 */
#include "shared/widgets/app_menu.h"

#include <gtkmm/button.h>

#include "core/navigation/route_names.h"
#include "shared/widgets/accessible_text.h"
#include "shared/widgets/translate.h"
#include "shared/widgets/app_session_scope.h"
#include "toolkit/ui/navigator.h"

namespace vdl {

namespace {

constexpr const char* kCompanyNameEntry = "company_name";
constexpr const char* kSettingsEntry = "settings";
constexpr const char* kCompanyEntry = "company";
constexpr const char* kLogoutEntry = "logout";

AccessContextPtr selectedCompany(const AppSessionScope* scope) {
  return scope && scope->sessions ? scope->sessions->selectedCompany() : nullptr;
}

// After each wait the task stops if the button's lifetime has ended or the button is no longer
// mapped. Settings only pushes its page; the scope lookup that follows has no branch for it.
tk::Task<void> act(Gtk::Widget* anchor, tk::Lifetime::Watch watch, std::string value) {
  tk::Navigator* navigator = tk::Navigator::maybeOf(*anchor);
  if (!navigator) co_return;
  if (value == kSettingsEntry) co_await navigator->pushNamed(route_names::kSettings);
  if (watch.ended() || !anchor->get_mapped()) co_return;
  // Read again after the wait: the page around the button may have changed it.
  const AppSessionScope* scope = AppSessionScope::maybeOf(*anchor);
  if (!scope || !scope->sessions) co_return;
  if (value == kCompanyEntry) {
    co_await navigator->pushNamed(route_names::kCompanySwitch, scope->validateCompany);
  } else if (value == kLogoutEntry) {
    // Clears the sessions before navigating, then replaces the whole navigation stack with the
    // login page.
    scope->sessions->clear();
    if (watch.ended() || !anchor->get_mapped()) co_return;
    auto done = navigator->pushNamedAndRemoveUntil(route_names::kLogin, tk::Navigator::removeAll());
    (void)done;
  }
}

}  // namespace

// With a selected company there are four entries: the disabled company name, Settings, switch
// company and logout. Without one, only Settings.
std::vector<tk::MenuEntry> appMenuEntries(const AppSessionScope* scope) {
  std::vector<tk::MenuEntry> entries;
  const AccessContextPtr company = selectedCompany(scope);
  if (company)
    entries.push_back(
        {.value = kCompanyNameEntry, .label = company->companyName(), .enabled = false, .informative = true});
  entries.push_back({.value = kSettingsEntry, .label = tr(N_("Configurações"))});
  if (company) {
    entries.push_back({.value = kCompanyEntry, .label = tr(N_("Trocar empresa"))});
    entries.push_back({.value = kLogoutEntry, .label = tr(N_("Sair"))});
  }
  return entries;
}

AppMenuButton::AppMenuButton() {
  tk::MenuButtonOptions options;
  options.iconName = "view-more-symbolic";
  options.tooltip = tr(N_("Menu"));
  // Once the lifetime has ended, the list is built from no scope, which leaves only Settings.
  options.entries = [this, watch = _lifetime.watch()] {
    return appMenuEntries(watch.ended() ? nullptr : AppSessionScope::maybeOf(*this));
  };
  options.onSelected = [this, watch = _lifetime.watch()](const std::string& value) {
    if (!watch.ended()) choose(value);
  };
  _button = tk::createMenuButton(std::move(options));
  _button->set_name("app_menu");
  pack_start(*_button, Gtk::PACK_SHRINK);
  _button->show();
  bindIconControlText(*_button, N_("Menu"));
}

AppMenuButton::~AppMenuButton() { _lifetime.end(); }

void AppMenuButton::choose(const std::string& value) {
  // The informative company-name entry starts no task.
  if (value == kSettingsEntry || value == kCompanyEntry || value == kLogoutEntry) tk::spawn(act(this, _lifetime.watch(), value));
}

}  // namespace vdl
