#include "toolkit/ui/accessible_names.h"

#include <gtk/gtk.h>

#include "toolkit/ui/label_changes.h"

namespace vdl::tk::detail {

namespace {

// The label's own accessible notifies itself; the button around it (a few
// levels up at most: button, box, label) does not.
void onLabelChanged(GtkLabel* label) {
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

void announceNamesFromChangingLabels() { followLabelChanges(&onLabelChanged); }

}  // namespace vdl::tk::detail
