#include "toolkit/ui/disclosure.h"

#include <gtkmm/expander.h>

namespace vdl::tk {

void makeDisclosure(Gtk::Expander& panel) {
  panel.set_label_fill(true);
  panel.set_hexpand(true);
  Gtk::Widget* content = panel.get_child();
  if (!content) return;
  content->show_all();
  // A show_all() of the page must not reveal a closed panel's content.
  content->set_no_show_all(true);
  content->set_visible(panel.get_expanded());
  panel.property_expanded().signal_changed().connect([&panel] {
    if (Gtk::Widget* child = panel.get_child()) child->set_visible(panel.get_expanded());
  });
}

}  // namespace vdl::tk
