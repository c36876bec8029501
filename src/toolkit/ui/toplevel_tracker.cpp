#include "toolkit/ui/toplevel_tracker.h"

#include <gtkmm/window.h>

#include <utility>

namespace vdl::tk {

ToplevelTracker::ToplevelTracker(Gtk::Widget& widget, WindowChanged changed)
    : _widget(widget), _changed(std::move(changed)) {
  _hierarchy = _widget.signal_hierarchy_changed().connect([this](Gtk::Widget*) { follow(); });
  follow();
}

void ToplevelTracker::keep(sigc::connection connection) { _windowConnections.emplace_back(std::move(connection)); }

void ToplevelTracker::follow() {
  // A widget outside any window reports itself (or its topmost container) as its toplevel.
  auto* toplevel = dynamic_cast<Gtk::Window*>(_widget.get_toplevel());
  if (toplevel == _window) return;
  _windowConnections.clear();
  _window = toplevel;
  if (_changed) _changed(_window, *this);
}

}  // namespace vdl::tk
