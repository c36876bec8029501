#include "toolkit/ui/accessible_names.h"

#include <gtk/gtk.h>

namespace vdl::tk::detail {

namespace {

// The label's own accessible notifies itself; the button around it (a few
// levels up at most: button, box, label) does not.
void onLabelChanged(GtkLabel* label, GParamSpec*, gpointer) {
  int levels = 0;
  for (GtkWidget* up = gtk_widget_get_parent(GTK_WIDGET(label)); up && levels < 4;
       up = gtk_widget_get_parent(up), ++levels) {
    if (!GTK_IS_BUTTON(up)) continue;
    AtkObject* accessible = gtk_widget_get_accessible(up);
    // A name set explicitly does not follow the label.
    if (accessible && !accessible->name) g_object_notify(G_OBJECT(accessible), "accessible-name");
    return;
  }
}

}  // namespace

void announceNamesFromChangingLabels() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // GObject's "notify" takes no emission hook: each label is watched from the
  // first time it is shown (its text before that is read when it is asked for).
  g_signal_add_emission_hook(
      g_signal_lookup("map", GTK_TYPE_WIDGET), 0,
      [](GSignalInvocationHint*, guint count, const GValue* values, gpointer) -> gboolean {
        if (count == 0) return TRUE;
        auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
        constexpr const char* kWatched = "vdl-label-name-watched";
        if (!GTK_IS_LABEL(widget) || g_object_get_data(G_OBJECT(widget), kWatched)) return TRUE;
        g_object_set_data(G_OBJECT(widget), kWatched, widget);
        g_signal_connect(widget, "notify::label", G_CALLBACK(onLabelChanged), nullptr);
        return TRUE;  // stay installed
      },
      nullptr, nullptr);
}

}  // namespace vdl::tk::detail
