#include "toolkit/ui/focus_recovery.h"

#include <gtkmm/window.h>

#include <utility>

namespace vdl::tk {

namespace {

bool canTakeFocus(GtkWidget* widget) {
  return gtk_widget_get_mapped(widget) && gtk_widget_is_sensitive(widget) && gtk_widget_get_can_focus(widget);
}

}  // namespace

FocusRecovery::FocusRecovery(std::function<Gtk::Widget*()> currentBody) : _currentBody(std::move(currentBody)) {}

FocusRecovery::~FocusRecovery() { attach(nullptr); }

void FocusRecovery::stopWatching() {
  if (_frameClock && _afterPaintHandler) g_signal_handler_disconnect(_frameClock.get(), _afterPaintHandler);
  _afterPaintHandler = 0;
  _frameClock.reset();
}

void FocusRecovery::setWeak(gpointer& slot, gpointer widget) {
  if (slot) g_object_remove_weak_pointer(G_OBJECT(slot), &slot);
  slot = widget;
  if (slot) g_object_add_weak_pointer(G_OBJECT(slot), &slot);
}

void FocusRecovery::setDropped(gpointer widget) {
  // A dropped control that is gone took its handler with it.
  if (_dropped && _droppedStateHandler) g_signal_handler_disconnect(_dropped, _droppedStateHandler);
  _droppedStateHandler = 0;
  setWeak(_dropped, widget);
  if (!_dropped) return;
  _droppedStateHandler = g_signal_connect(
      _dropped, "state-flags-changed", G_CALLBACK(+[](GtkWidget*, GtkStateFlags, gpointer data) {
        auto* self = static_cast<FocusRecovery*>(data);
        if (self->_dropped && canTakeFocus(GTK_WIDGET(self->_dropped)) && self->tryRestore()) self->stopWatching();
      }),
      this);
}

void FocusRecovery::attach(Gtk::Window* window) {
  _setFocus.disconnect();
  stopWatching();
  setWeak(_last, nullptr);
  setDropped(nullptr);
  _window = window;
  if (_window) _setFocus = _window->signal_set_focus().connect([this](Gtk::Widget* focus) { onFocusChanged(focus); });
}

void FocusRecovery::onFocusChanged(Gtk::Widget* focus) {
  if (focus) {
    stopWatching();
    setDropped(nullptr);
    setWeak(_last, focus->gobj());
    return;
  }
  if (!_last) return;
  setDropped(_last);
  watchFrames();
}

void FocusRecovery::focusWhenReady(GtkWidget* widget) {
  if (!_window || !widget) return;
  if (canTakeFocus(widget)) {
    gtk_widget_grab_focus(widget);
    return;
  }
  if (GtkWidget* focus = _window->get_focus() ? _window->get_focus()->gobj() : nullptr) {
    // Whatever holds focus meanwhile gives it up for the control wanted.
    if (focus != widget) gtk_window_set_focus(GTK_WINDOW(_window->gobj()), nullptr);
  }
  setWeak(_last, widget);
  setDropped(widget);
  watchFrames();
}

void FocusRecovery::settleOn(Gtk::Widget& page, Gtk::Widget* body, Gtk::Widget* bar, GtkWidget* returning) {
  if (!_window) return;
  if (returning) {
    focusWhenReady(returning);
    return;
  }
  Gtk::Widget* focus = _window->get_focus();
  if (focus && (focus == &page || focus->is_ancestor(page)) && !(bar && focus->is_ancestor(*bar)))
    return;  // the page chose its own focus
  if (!(body && body->child_focus(Gtk::DIR_TAB_FORWARD))) (void)page.child_focus(Gtk::DIR_TAB_FORWARD);
}

void FocusRecovery::watchFrames() {
  stopWatching();
  // Not at once: the page usually re-enables or replaces the control in the
  // same turn, and whatever it does is drawn in the next frame.
  GdkFrameClock* clock = _window ? gtk_widget_get_frame_clock(GTK_WIDGET(_window->gobj())) : nullptr;
  if (!clock) return;
  _frameClock = GObjectPtr<GdkFrameClock>::retain(clock);
  _afterPaintHandler = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                                          auto* self = static_cast<FocusRecovery*>(data);
                                          if (self->tryRestore()) self->stopWatching();
                                        }),
                                        this);
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
}

bool FocusRecovery::tryRestore() {
  if (!_window || _window->get_focus()) return true;
  if (_dropped) {
    auto* dropped = GTK_WIDGET(_dropped);
    if (canTakeFocus(dropped)) {
      gtk_widget_grab_focus(dropped);
      return true;
    }
    // Disabled while something runs: it comes back when that ends.
    if (gtk_widget_get_mapped(dropped) && !gtk_widget_is_sensitive(dropped)) return false;
  }
  // Gone or hidden: the first control of the page shown, once it has one.
  Gtk::Widget* body = _currentBody ? _currentBody() : nullptr;
  return body && body->child_focus(Gtk::DIR_TAB_FORWARD);
}

}  // namespace vdl::tk
