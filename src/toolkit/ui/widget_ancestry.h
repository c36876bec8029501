#pragma once
// Internal: the logical parent of a widget for lookups that must cross
// popovers, menus and dialogs (scopes, the navigator, the scaffold).

#include <gtk/gtk.h>

namespace vdl::tk::detail {

// The parent; for a popover the widget it points to, for a menu its attach
// widget, for a window the widget given to setScopeParent() or else the window
// it is transient for. nullptr at the top.
GtkWidget* logicalParent(GtkWidget* widget);

// The widget itself or the nearest logical ancestor carrying data under `key`.
void* findAncestorData(GtkWidget* widget, const char* key);

void setLogicalParent(GtkWindow* window, GtkWidget* parent);

}  // namespace vdl::tk::detail
