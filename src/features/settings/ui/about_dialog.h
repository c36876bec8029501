#pragma once
// The "About" dialog of the application (version, licence, credits) and the
// settings screen's button that opens it. One dialog per window, kept with the
// window and brought back on every opening in the current language.
// Keys: "settings_about" (the button), "about_dialog".

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace vdl {

// Shows the dialog over `parent`.
void showAboutDialog(Gtk::Window& parent);

// A managed button that opens the dialog over its own window.
Gtk::Widget& createAboutButton();

}  // namespace vdl
