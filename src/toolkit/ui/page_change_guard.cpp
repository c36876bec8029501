#include "toolkit/ui/page_change_guard.h"

#include <gtkmm/widget.h>

namespace vdl::tk::detail {

PageChangeGuard::PageChangeGuard(Gtk::Widget& pages) : _clicks(Gtk::GestureMultiPress::create(pages)) {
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
  // A later press of a multi-click whose first press was on another page:
  // claiming the sequence keeps it (and its release) from the new page.
  if (_seriesEpoch != _epoch) _clicks->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
}

bool PageChangeGuard::keyPressed(const GdkEventKey& event) {
  const std::uint16_t key = event.hardware_keycode;
  _keysDown.insert(key);
  // Auto-repeat of a key held since before the change.
  return _keysHeldOverChange.count(key) > 0;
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
