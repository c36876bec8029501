#include "toolkit/ui/accessible.h"

#include <gtkmm/widget.h>

namespace vdl::tk {

namespace {

AtkObject* accessibleOf(Gtk::Widget& widget) { return gtk_widget_get_accessible(widget.gobj()); }

}  // namespace

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
  atk_object_set_name(accessibleOf(widget), name.c_str());
}

void setAccessibleDescription(Gtk::Widget& widget, const std::string& description) {
  atk_object_set_description(accessibleOf(widget), description.c_str());
}

void setAccessibleRole(Gtk::Widget& widget, AtkRole role) { atk_object_set_role(accessibleOf(widget), role); }

void setIconControlText(Gtk::Widget& widget, const std::string& text) {
  widget.set_tooltip_text(text);
  setAccessibleName(widget, text);
}

}  // namespace vdl::tk
