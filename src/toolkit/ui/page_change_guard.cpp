#include "toolkit/ui/page_change_guard.h"

#include <gtkmm/button.h>
#include <gtkmm/widget.h>

namespace vdl::tk::detail {

namespace {

// Keys that activate the focused control (and type themselves in a text field).
bool isActivationKey(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      return true;
    default:
      return false;
  }
}

bool isTextField(GtkWidget* widget) { return GTK_IS_EDITABLE(widget) || GTK_IS_TEXT_VIEW(widget); }

}  // namespace

PageChangeGuard::PageChangeGuard(Gtk::Widget& pages)
    : _clicks(Gtk::GestureMultiPress::create(pages)), _pages(pages) {
  _clicks->set_button(0);  // every button
  // Capture: the guard decides before the control under the pointer sees the press.
  _clicks->set_propagation_phase(Gtk::PHASE_CAPTURE);
  _clicks->signal_pressed().connect([this](int presses, double, double) { onPressed(presses); });
}

void PageChangeGuard::pageChanged() {
  ++_epoch;
  _keysHeldOverChange = _keysDown;
}

void PageChangeGuard::onPressed(int presses) {
  // The mouse's side buttons navigate themselves: quick presses may mean "back twice".
  if (_clicks->get_current_button() > 3) return;
  if (presses <= 1) {
    _seriesEpoch = _epoch;
    return;
  }
  // A later press of a multi-click whose first press was on another page, or
  // that would press a button again: claiming the sequence keeps it (and its
  // release) from the page.
  if (_seriesEpoch != _epoch || pressIsOnButton()) _clicks->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
}

bool PageChangeGuard::pressIsOnButton() const {
  const GdkEvent* event = _clicks->get_last_event(_clicks->get_current_sequence());
  GtkWidget* target = event ? gtk_get_event_widget(const_cast<GdkEvent*>(event)) : nullptr;
  for (GtkWidget* widget = target; widget && widget != _pages.gobj(); widget = gtk_widget_get_parent(widget)) {
    if (isTextField(widget)) return false;  // a double-click there selects a word
    if (GTK_IS_BUTTON(widget)) return true;
  }
  return false;
}

bool PageChangeGuard::keyPressed(const GdkEventKey& event, Gtk::Widget* focus) {
  const std::uint16_t key = event.hardware_keycode;
  const bool repeat = !_keysDown.insert(key).second;
  // Auto-repeat of a key held since before the change.
  if (_keysHeldOverChange.count(key) > 0) return true;
  // Auto-repeat of Enter or Space on a control: one activation per press.
  return repeat && isActivationKey(event.keyval) && !(focus && isTextField(focus->gobj()));
}

bool PageChangeGuard::keyReleased(const GdkEventKey& event) {
  const std::uint16_t key = event.hardware_keycode;
  _keysDown.erase(key);
  return _keysHeldOverChange.erase(key) > 0;
}

void PageChangeGuard::forgetKeys() {
  _keysDown.clear();
  _keysHeldOverChange.clear();
}

}  // namespace vdl::tk::detail
