#pragma once
// Hiding or disabling the focused control (a button that starts a load, a
// field disabled while a request runs) leaves the window with no focus, and a
// keyboard or screen-reader user is lost. The navigator watches for that and
// gives focus back: to the same control as soon as it can take it again (in
// the same turn as it is enabled), or, when it is gone for good, to the first
// control of the page now shown. It reacts to events only: the dropped
// control's state, page changes, and the frames the window draws while focus
// is missing (showing or enabling anything draws one); no timer.

#include <functional>

#include <glib.h>

#include "toolkit/core/gobject_ptr.h"
#include "toolkit/core/scoped_connection.h"

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace vdl::tk {

class FocusRecovery {
 public:
  // CURRENT_BODY: where the first control of the page shown is looked for.
  explicit FocusRecovery(std::function<Gtk::Widget*()> currentBody);
  FocusRecovery(const FocusRecovery&) = delete;
  FocusRecovery& operator=(const FocusRecovery&) = delete;
  ~FocusRecovery();

  // Watches WINDOW (nothing when null), instead of the window watched before.
  void attach(Gtk::Window* window);

  // The control that had focus last (it may have lost it since), or null.
  GtkWidget* lastFocused() const { return static_cast<GtkWidget*>(_last); }
  // Gives WIDGET focus now, or as soon as it is enabled again (a card that
  // stays disabled until the page it opened has closed).
  void focusWhenReady(GtkWidget* widget);
  // Settles focus on the page just shown (PAGE, its BODY and its BAR, either
  // may be null): back on RETURNING, the control that opened the page just
  // left, when there is one; else where the page put it; else on the first
  // control of the body (then of the page), never the bar's back button.
  void settleOn(Gtk::Widget& page, Gtk::Widget* body, Gtk::Widget* bar, GtkWidget* returning);

 private:
  void onFocusChanged(Gtk::Widget* focus);
  bool tryRestore();
  void setWeak(gpointer& slot, gpointer widget);
  // Remembers WIDGET (may be null) as the control whose focus was dropped and
  // listens for it being enabled again.
  void setDropped(gpointer widget);
  // Tries again after every frame the window draws, until focus is back.
  void watchFrames();
  void stopWatching();

  std::function<Gtk::Widget*()> _currentBody;
  Gtk::Window* _window = nullptr;
  ScopedConnection _setFocus;
  gpointer _last = nullptr;     // weak: the control that had focus last
  gpointer _dropped = nullptr;  // weak: the control whose focus was dropped
  gulong _droppedStateHandler = 0;
  GObjectPtr<GdkFrameClock> _frameClock;
  gulong _afterPaintHandler = 0;
};

}  // namespace vdl::tk
