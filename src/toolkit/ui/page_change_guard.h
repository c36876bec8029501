#pragma once
// Keeps a page that was just shown from acting on input that began on the
// page before it. A page change can take a few milliseconds, so without this
// the second click of a double-click, or a held (auto-repeating) key, lands on
// the next page and presses whatever is there.
//
// After every page change (pageChanged), until the gesture ends:
//  - a press that continues a multi-click begun before the change is swallowed
//    with the rest of its sequence;
//  - presses of a key that was already down are swallowed until it is released.
// A fresh click or key press acts as usual.
//
// At all times, whatever changed:
//  - the later presses of a double or triple click on a button are swallowed,
//    so a control that starts a request, or the list it refills under the
//    pointer, is activated once per gesture;
//  - the auto-repeat of Enter or Space held on a control that is not a text
//    field is swallowed, so a held key activates it once.
//
// Internal to the navigator; it sees the pages' input in the capture phase of
// the navigator's widget and the window's key events before the focus widget.

#include <gtkmm/gesturemultipress.h>

#include <cstdint>
#include <set>

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace vdl::tk::detail {

class PageChangeGuard {
 public:
  explicit PageChangeGuard(Gtk::Widget& pages);
  PageChangeGuard(const PageChangeGuard&) = delete;
  PageChangeGuard& operator=(const PageChangeGuard&) = delete;

  void pageChanged();
  // Window key handlers call these first; true means the event is swallowed.
  // FOCUS: the window's focus widget (may be null).
  bool keyPressed(const GdkEventKey& event, Gtk::Widget* focus);
  bool keyReleased(const GdkEventKey& event);
  // The window lost the keyboard: releases will not be seen.
  void forgetKeys();

 private:
  void onPressed(int presses);
  bool pressIsOnButton() const;

  Glib::RefPtr<Gtk::GestureMultiPress> _clicks;
  std::uint64_t _epoch = 0;
  std::uint64_t _seriesEpoch = 0;
  Gtk::Widget& _pages;
  std::set<std::uint16_t> _keysDown;
  std::set<std::uint16_t> _keysHeldOverChange;
};

}  // namespace vdl::tk::detail
