#pragma once
// Popup menus whose entries are built each time they open, and a menu button
// helper. Labels are shown as given: the caller translates them.
//
//   auto chosen = co_await vdl::tk::showPopupMenu(*button, {
//       {"settings", tr("Configurações")}, {"logout", tr("Sair")}});
//   if (chosen == "settings") ...
//
// Stable widget names: the menu "vdl_popup_menu", each entry "vdl_menu_item_<value>".

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/core/task.h"

namespace Gtk {
class Button;
class Widget;
}  // namespace Gtk

namespace vdl::tk {

struct MenuEntry {
  std::string value;
  std::string label;
  bool enabled = true;  // a disabled entry is shown greyed and cannot be chosen
  bool checked = false; // shows a check mark (e.g. the current language)
  // A disabled entry that says something (the current company): the keyboard
  // and screen readers reach it and it reads at full contrast, but choosing it
  // does nothing.
  bool informative = false;
};

// Pops the menu up under `anchor`, inside the window (it opens towards the
// window's middle from an anchor near an edge), and completes with the chosen entry's value, or
// nothing when the menu was dismissed (Escape, click outside, anchor destroyed).
// At most one popup menu is open at a time: opening another dismisses the first.
Task<std::optional<std::string>> showPopupMenu(Gtk::Widget& anchor, std::vector<MenuEntry> entries);

// The menu open right now, if any (tests use it to choose entries).
Gtk::Widget* currentPopupMenu();

struct MenuButtonOptions {
  std::string iconName = "open-menu-symbolic";
  // Tooltip shown as given; empty: the built-in "Show menu" text, which follows
  // the toolkit locale.
  std::string tooltip;
  // Called each time the menu opens.
  std::function<std::vector<MenuEntry>()> entries;
  // Called with the chosen value (not called when dismissed). Runs after the
  // menu has closed; the button may already be gone when it returns.
  std::function<void(const std::string&)> onSelected;
};

// A flat icon button (CSS class vdl-icon-button) that opens a popup menu built
// from options.entries and reports the choice. Gtk::manage'd: the container
// that receives it owns it.
Gtk::Button* createMenuButton(MenuButtonOptions options);

}  // namespace vdl::tk
