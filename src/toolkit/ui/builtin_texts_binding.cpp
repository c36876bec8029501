// The GTK side of the built-in texts: tooltips that follow the toolkit locale,
// translated context menus of text widgets, and GTK's own texts on screen
// looked up again when the language changes.

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <string>

#include "toolkit/ui/builtin_texts.h"
#include "toolkit/ui/toolkit_locale.h"

namespace vdl::tk {

namespace {

// GTK builds these menus with its own catalogue; the msgids identify the items.
struct ContextItem {
  const char* gtkMsgid;
  BuiltinText text;
};
constexpr ContextItem kContextItems[] = {
    {"Cu_t", BuiltinText::cut},          {"_Copy", BuiltinText::copy},
    {"_Paste", BuiltinText::paste},      {"_Delete", BuiltinText::deleteText},
    {"Select _All", BuiltinText::selectAll}, {"Insert _Emoji", BuiltinText::insertEmoji},
};

void relabelMenu(GtkWidget* popup) {
  if (!GTK_IS_MENU_SHELL(popup)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(popup));
  for (GList* node = children; node; node = node->next) {
    if (!GTK_IS_MENU_ITEM(node->data)) continue;
    GtkMenuItem* item = GTK_MENU_ITEM(node->data);
    const char* label = gtk_menu_item_get_label(item);
    if (!label) continue;
    for (const ContextItem& known : kContextItems) {
      if (g_strcmp0(label, g_dgettext("gtk30", known.gtkMsgid)) == 0 || g_strcmp0(label, known.gtkMsgid) == 0) {
        gtk_menu_item_set_use_underline(item, FALSE);
        gtk_menu_item_set_label(item, std::string(builtinText(known.text)).c_str());
        break;
      }
    }
  }
  g_list_free(children);
}

gboolean onPopulatePopup(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
  if (count >= 2 && G_VALUE_HOLDS_OBJECT(&values[1])) {
    GObject* popup = static_cast<GObject*>(g_value_get_object(&values[1]));
    if (popup && GTK_IS_WIDGET(popup)) relabelMenu(GTK_WIDGET(popup));
  }
  return TRUE;  // stay installed
}

void hookPopulatePopup(GType type) {
  gpointer klass = g_type_class_ref(type);
  const guint signal = g_signal_lookup("populate-popup", type);
  if (signal != 0) g_signal_add_emission_hook(signal, 0, &onPopulatePopup, nullptr, nullptr);
  g_type_class_unref(klass);
}

// Per-widget tooltip binding, kept as object data on the C widget so that it
// goes away exactly with it.
struct TooltipBinding {
  GtkWidget* widget;
  BuiltinText key;
  Listenable::ListenerId listener = 0;
  Lifetime::Watch localeLifetime;

  // The tooltip is also the accessible name: the controls that carry one show
  // only an icon, and a screen reader would otherwise read GTK's own English.
  void apply() const {
    const std::string text(builtinText(key));
    gtk_widget_set_tooltip_text(widget, text.c_str());
    atk_object_set_name(gtk_widget_get_accessible(widget), text.c_str());
  }

  static void destroy(gpointer data) {
    auto* binding = static_cast<TooltipBinding*>(data);
    if (!binding->localeLifetime.ended()) ToolkitLocale::instance().removeListener(binding->listener);
    delete binding;
  }
};

// GTK gives a spinner its accessible description once, from its own
// catalogue; after a change of language it is looked up again.
void describeSpinners(GtkWidget* widget, gpointer) {
  if (GTK_IS_SPINNER(widget)) {
    atk_object_set_description(gtk_widget_get_accessible(widget),
                               g_dgettext("gtk30", "Provides visual indication of progress"));
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), &describeSpinners, nullptr);
}

void describeSpinnersOnScreen() {
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* node = toplevels; node; node = node->next) describeSpinners(GTK_WIDGET(node->data), nullptr);
  g_list_free(toplevels);
}

}  // namespace

void bindBuiltinTooltip(Gtk::Widget& widget, BuiltinText key) {
  auto* binding = new TooltipBinding{widget.gobj(), key, 0, {}};
  binding->apply();
  binding->localeLifetime = ToolkitLocale::instance().lifetime();
  binding->listener = ToolkitLocale::instance().addListener([binding] { binding->apply(); });
  // One binding per widget: a new one replaces (and unregisters) the old.
  g_object_set_data_full(G_OBJECT(widget.gobj()), "vdl-builtin-tooltip", binding, &TooltipBinding::destroy);
}

void installTextContextMenus() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  hookPopulatePopup(GTK_TYPE_ENTRY);
  hookPopulatePopup(GTK_TYPE_TEXT_VIEW);
  hookPopulatePopup(GTK_TYPE_LABEL);
  // GTK's texts already on screen do not follow a new language by themselves.
  ToolkitLocale::instance().addListener(&describeSpinnersOnScreen);
}

}  // namespace vdl::tk
