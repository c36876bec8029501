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
  bool keyPressed(const GdkEventKey& event);
  bool keyReleased(const GdkEventKey& event);
  // The window lost the keyboard: releases will not be seen.
  void forgetKeys();

 private:
  void onPressed(int presses);

  Glib::RefPtr<Gtk::GestureMultiPress> _clicks;
  std::uint64_t _epoch = 0;
  std::uint64_t _seriesEpoch = 0;
  std::set<std::uint16_t> _keysDown;
  std::set<std::uint16_t> _keysHeldOverChange;
};

}  // namespace vdl::tk::detail
