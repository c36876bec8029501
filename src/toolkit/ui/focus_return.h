#pragma once
// Disabling or hiding the focused control leaves the window with no focus at
// all, and a keyboard user has to start again from the top. A page keeps where
// focus was before it goes busy and gives it back when it is done.
//
//   _focus.capture(*this);   // before set_sensitive(false)
//   ...
//   _focus.restore();        // after set_sensitive(true)

#include <glib.h>

namespace Gtk {
class Widget;
}  // namespace Gtk

namespace vdl::tk {

class FocusReturn {
 public:
  FocusReturn() = default;
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;
  ~FocusReturn();

  // Remembers the focused widget of INSIDE's window, if any.
  void capture(Gtk::Widget& inside);
  // Focuses the remembered widget again when it still exists and can take
  // focus, and the window has no focus of its own meanwhile; then forgets it.
  void restore();

 private:
  void forget();
  gpointer _widget = nullptr;  // weak: cleared by GObject when the widget goes
};

}  // namespace vdl::tk
