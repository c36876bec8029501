/*
 * Remembers the focused widget through a weak pointer and hands focus back to it later; capture
 * registers the pointer, restore uses it once, and forget unregisters it, so a widget destroyed
 * meanwhile just leaves it null.
 */
#include "toolkit/ui/focus_return.h"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

namespace vdl::tk {

FocusReturn::~FocusReturn() { forget(); }

void FocusReturn::forget() {
  // Unregistering matters because GObject would otherwise write null into this member after the
  // object is gone.
  if (_widget) g_object_remove_weak_pointer(G_OBJECT(_widget), &_widget);
  _widget = nullptr;
}

void FocusReturn::capture(Gtk::Widget& inside) {
  forget();
  GtkWidget* toplevel = gtk_widget_get_toplevel(inside.gobj());
  if (!GTK_IS_WINDOW(toplevel)) return;
  GtkWidget* focused = gtk_window_get_focus(GTK_WINDOW(toplevel));
  if (!focused) return;
  _widget = focused;
  g_object_add_weak_pointer(G_OBJECT(_widget), &_widget);
}

void FocusReturn::restore() {
  if (!_widget) return;
  GtkWidget* widget = GTK_WIDGET(_widget);
  // Forgotten before any focus change, so each capture is restored at most once.
  forget();
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  if (!GTK_IS_WINDOW(toplevel) || gtk_window_get_focus(GTK_WINDOW(toplevel))) return;
  if (gtk_widget_is_sensitive(widget) && gtk_widget_is_visible(widget) && gtk_widget_get_can_focus(widget))
    gtk_widget_grab_focus(widget);
}

}  // namespace vdl::tk
