#pragma once
// Follows the toplevel window a widget sits in. When the widget moves to
// another window (or out of every window) the connections kept for the old one
// are dropped and the owner is told, so it can connect to the new one.
//
//   tk::ToplevelTracker _toplevel{root, [this](Gtk::Window* window, tk::ToplevelTracker& toplevel) {
//     if (window) toplevel.keep(window->signal_key_press_event().connect(...));
//   }};

#include <functional>
#include <vector>

#include "toolkit/core/scoped_connection.h"

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace vdl::tk {

class ToplevelTracker {
 public:
  // Told the new window (or none) with the tracker, to keep what it connects.
  using WindowChanged = std::function<void(Gtk::Window* window, ToplevelTracker& tracker)>;

  // Looks at the widget's window at once: `changed` runs now when it already has one.
  ToplevelTracker(Gtk::Widget& widget, WindowChanged changed);
  ToplevelTracker(const ToplevelTracker&) = delete;
  ToplevelTracker& operator=(const ToplevelTracker&) = delete;

  Gtk::Window* window() const noexcept { return _window; }
  // Kept until the widget leaves the current window or the tracker goes.
  void keep(sigc::connection connection);

 private:
  void follow();

  Gtk::Widget& _widget;
  WindowChanged _changed;
  Gtk::Window* _window = nullptr;
  std::vector<ScopedConnection> _windowConnections;
  ScopedConnection _hierarchy;
};

}  // namespace vdl::tk
