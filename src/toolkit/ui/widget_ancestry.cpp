/*
 * Lets data lookups climb from popovers, menus and separate windows back to the widget that opened
 * them. setLogicalParent hangs a weak reference on a window under a fixed key. logicalParent tries
 * a popover's relative-to widget, a menu's attach widget, the real parent, then for a window the
 * weak-referenced widget and its transient-for window. findAncestorData follows that chain until
 * some widget carries data under the key.
 */
#include "toolkit/ui/widget_ancestry.h"

namespace vdl::tk::detail {

namespace {

constexpr const char* kLogicalParentKey = "vdl-logical-parent";

// Destroy notifier for the stored ref: GLib runs it when the key is set again or the window is
// finalized, clearing the weak ref before freeing it.
void freeWeakRef(gpointer data) {
  auto* ref = static_cast<GWeakRef*>(data);
  g_weak_ref_clear(ref);
  g_free(ref);
}

}  // namespace

void setLogicalParent(GtkWindow* window, GtkWidget* parent) {
  auto* ref = g_new0(GWeakRef, 1);
  g_weak_ref_init(ref, parent);
  g_object_set_data_full(G_OBJECT(window), kLogicalParentKey, ref, freeWeakRef);
}

GtkWidget* logicalParent(GtkWidget* widget) {
  if (GTK_IS_POPOVER(widget)) {
    if (GtkWidget* target = gtk_popover_get_relative_to(GTK_POPOVER(widget))) return target;
  }
  if (GTK_IS_MENU(widget)) {
    if (GtkWidget* attach = gtk_menu_get_attach_widget(GTK_MENU(widget))) return attach;
  }
  if (GtkWidget* parent = gtk_widget_get_parent(widget)) return parent;
  if (GTK_IS_WINDOW(widget)) {
    if (auto* ref = static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(widget), kLogicalParentKey))) {
      if (GObject* target = static_cast<GObject*>(g_weak_ref_get(ref))) {
        // The window holds no reference: the weak ref only tells if it is alive.
        g_object_unref(target);
        return GTK_WIDGET(target);
      }
    }
    if (GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(widget))) return GTK_WIDGET(owner);
  }
  return nullptr;
}

void* findAncestorData(GtkWidget* widget, const char* key) {
  // Bounded walk: a cycle of transient-for windows must not hang the lookup.
  for (int depth = 0; widget && depth < 4096; ++depth, widget = logicalParent(widget)) {
    if (void* data = g_object_get_data(G_OBJECT(widget), key)) return data;
  }
  return nullptr;
}

}  // namespace vdl::tk::detail
