#pragma once
// The language menu of the application bar: a globe button (tooltip "Idioma")
// whose menu lists the eleven languages by their own names, the current one
// checked. Choosing one changes the language at once and saves it; a failed
// save shows "Não foi possível guardar as configurações." for 4 seconds.
// Key: "language_menu"; entries "vdl_menu_item_<code>".

#include <gtkmm/box.h>

#include <memory>

#include "toolkit/core/lifetime.h"

namespace Gtk {
class Button;
}

namespace vdl {

class LanguageMenuButton : public Gtk::Box {
 public:
  LanguageMenuButton();
  ~LanguageMenuButton() override;

 private:
  Gtk::Button* _button = nullptr;
  tk::Lifetime _lifetime;
};

}  // namespace vdl
