#pragma once
// The keyboard-shortcuts window listing every key the application handles,
// with titles in the current language. Escape closes it. Keys:
// "shortcuts_window"; each shortcut's title "shortcut_<name>", its keys
// "shortcut_<name>_keys".
//
// A plain window of labels rather than GTK's own shortcuts window: that one
// leaves style contexts behind when it is destroyed, and every later theme
// change then prints criticals.

#include <gtkmm/window.h>

namespace vdl {

class ShortcutsWindow : public Gtk::Window {
 public:
  // Modal over `parent`.
  explicit ShortcutsWindow(Gtk::Window& parent);

 protected:
  bool on_key_press_event(GdkEventKey* event) override;
};

}  // namespace vdl
