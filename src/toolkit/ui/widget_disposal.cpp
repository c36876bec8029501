/*
 * Hides a managed widget, takes it out of its parent now and deletes it from a high-priority idle
 * callback on a later main-loop turn.
 */
#include "toolkit/ui/widget_disposal.h"

#include <glibmm/main.h>
#include <gtkmm/container.h>

namespace vdl::tk {

void discardManaged(Gtk::Widget& child) {
  child.hide();
  if (Gtk::Container* parent = child.get_parent()) parent->remove(child);
  Gtk::Widget* widget = &child;
  Glib::signal_idle().connect_once([widget] { delete widget; }, Glib::PRIORITY_HIGH_IDLE);
}

}  // namespace vdl::tk
