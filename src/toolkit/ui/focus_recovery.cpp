#include "toolkit/ui/focus_recovery.h"

#include <gtkmm/window.h>

#include <utility>

namespace vdl::tk {

namespace {

// How often and how long a dropped focus is looked after: long enough for a
// slow request to end, short enough to stop watching a window left alone.
constexpr guint kRetryMs = 100;
constexpr int kMaxAttempts = 600;

bool canTakeFocus(GtkWidget* widget) {
  return gtk_widget_get_mapped(widget) && gtk_widget_is_sensitive(widget) && gtk_widget_get_can_focus(widget);
}

}  // namespace

FocusRecovery::FocusRecovery(std::function<Gtk::Widget*()> currentBody) : _currentBody(std::move(currentBody)) {}

FocusRecovery::~FocusRecovery() { attach(nullptr); }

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
        if (self->_dropped && canTakeFocus(GTK_WIDGET(self->_dropped)) && self->tryRestore()) self->_retry.reset();
      }),
      this);
}

void FocusRecovery::attach(Gtk::Window* window) {
  _setFocus.disconnect();
  _retry.reset();
  setWeak(_last, nullptr);
  setDropped(nullptr);
  _window = window;
  if (_window) _setFocus = _window->signal_set_focus().connect([this](Gtk::Widget* focus) { onFocusChanged(focus); });
}

void FocusRecovery::onFocusChanged(Gtk::Widget* focus) {
  if (focus) {
    _retry.reset();
    setDropped(nullptr);
    setWeak(_last, focus->gobj());
    return;
  }
  if (!_last) return;
  setDropped(_last);
  retryLater();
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
  retryLater();
}

void FocusRecovery::retryLater() {
  _attempts = 0;
  // Not at once: the page usually re-enables or replaces the control in the same turn.
  _retry = SourceId(g_timeout_add(
      kRetryMs,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<FocusRecovery*>(data);
        if (self->tryRestore()) {
          self->_retry.forget();
          return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
      },
      this));
}

bool FocusRecovery::tryRestore() {
  if (!_window || _window->get_focus() || ++_attempts > kMaxAttempts) return true;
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
