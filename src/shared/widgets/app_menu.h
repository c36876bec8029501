#pragma once
// The application menu of the bar on nearly every page after sign-in: a vertical
// "more" button (tooltip "Menu") whose entries are worked out each time it opens
// from the enclosing AppSessionScope. Key: "app_menu"; entries
// "vdl_menu_item_<value>".

#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/lifetime.h"
#include "toolkit/ui/menu.h"

namespace Gtk {
class Button;
}

namespace vdl {

struct AppSessionScope;

// The menu's entries for the scope around it (nullptr: none), labels translated.
std::vector<tk::MenuEntry> appMenuEntries(const AppSessionScope* scope);

class AppMenuButton : public Gtk::Box {
 public:
  AppMenuButton();
  ~AppMenuButton() override;

 private:
  void choose(const std::string& value);

  Gtk::Button* _button = nullptr;
  tk::Lifetime _lifetime;
};

}  // namespace vdl
