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

void treatUnnamedImagesAsDecorative() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  const guint mapSignal = g_signal_lookup("map", GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(
      mapSignal, 0,
      [](GSignalInvocationHint*, guint count, const GValue* values, gpointer) -> gboolean {
        if (count == 0) return TRUE;
        auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
        if (!GTK_IS_IMAGE(widget)) return TRUE;
        AtkObject* accessible = gtk_widget_get_accessible(widget);
        const char* name = atk_object_get_name(accessible);
        if (!name || !*name) atk_object_set_role(accessible, ATK_ROLE_REDUNDANT_OBJECT);
        return TRUE;  // stay installed
      },
      nullptr, nullptr);
}

}  // namespace vdl::tk
