#pragma once
// The keyboard-shortcuts window (GTK's shortcuts window) listing every key the
// application handles, with titles in the current language. Key:
// "shortcuts_window"; each shortcut "shortcut_<name>".

#include <gtkmm/shortcutswindow.h>

namespace vdl {

class ShortcutsWindow : public Gtk::ShortcutsWindow {
 public:
  // Modal over `parent`.
  explicit ShortcutsWindow(Gtk::Window& parent);
};

}  // namespace vdl
