#include "toolkit/ui/menu.h"

#include <gtkmm/button.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/image.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>

#include <memory>

#include "toolkit/core/gobject_ptr.h"
#include "toolkit/core/scoped_connection.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/builtin_texts.h"
#include "toolkit/core/pending.h"

namespace vdl::tk {

namespace {

using Choice = std::optional<std::string>;

// One open menu: the menu widget, the value chosen so far and the waiter.
struct OpenMenu {
  std::unique_ptr<Gtk::Menu> menu;
  std::shared_ptr<detail::OneShot<Choice>> result = std::make_shared<detail::OneShot<Choice>>();
  Choice chosen;
  SourceId finishing;
  bool finishScheduled = false;
  ScopedConnection anchorGone;
};

OpenMenu* gCurrent = nullptr;

void finish(OpenMenu* open) {
  if (gCurrent == open) gCurrent = nullptr;
  open->anchorGone.disconnect();
  open->result->complete(open->chosen);
  if (open->menu->get_attach_widget()) open->menu->detach();
  // Deleting inside the menu's own signal emission is unsafe: leave it to idle.
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* self = static_cast<OpenMenu*>(data);
        self->menu.reset();  // its last hide signal still finds the record whole
        delete self;
        return G_SOURCE_REMOVE;
      },
      open);
}

// GTK deactivates a menu before it activates the chosen item, so the outcome is
// settled one main-loop turn after the menu closed.
void scheduleFinish(OpenMenu* open) {
  if (open->finishScheduled) return;
  open->finishScheduled = true;
  open->finishing = SourceId(g_idle_add(
      [](gpointer data) -> gboolean {
        auto* self = static_cast<OpenMenu*>(data);
        self->finishing.forget();
        finish(self);
        return G_SOURCE_REMOVE;
      },
      open));
}

Gtk::MenuItem* makeItem(const MenuEntry& entry) {
  Gtk::MenuItem* item = nullptr;
  if (entry.checked) {
    auto* check = Gtk::make_managed<Gtk::CheckMenuItem>(entry.label);
    check->set_draw_as_radio(true);
    check->set_active(true);
    item = check;
  } else {
    item = Gtk::make_managed<Gtk::MenuItem>(entry.label);
  }
  item->set_use_underline(false);
  item->set_name("vdl_menu_item_" + entry.value);
  item->set_sensitive(entry.enabled || entry.informative);
  if (entry.informative && !entry.enabled) item->get_style_context()->add_class(css::kMenuInformative);
  return item;
}

// The widget the menu is attached to: the anchor's nearest ancestor that is not
// a button. GTK leaves a menu attached to a button out of the accessibility
// tree (it expects the button to list it), so a screen reader would never see it.
Gtk::Widget& attachTarget(Gtk::Widget& anchor) {
  Gtk::Widget* target = &anchor;
  while (target->get_parent() && (GTK_IS_BUTTON(target->gobj()) || GTK_IS_MENU_ITEM(target->gobj())))
    target = target->get_parent();
  return *target;
}

}  // namespace

Task<std::optional<std::string>> showPopupMenu(Gtk::Widget& anchor, std::vector<MenuEntry> entries) {
  if (gCurrent) gCurrent->menu->popdown();

  auto* open = new OpenMenu();
  open->menu = std::make_unique<Gtk::Menu>();
  Gtk::Menu& menu = *open->menu;
  menu.set_name("vdl_popup_menu");
  // Read as its button is ("Menu", "Idioma").
  if (const char* name = atk_object_get_name(gtk_widget_get_accessible(anchor.gobj())))
    setAccessibleName(menu, name);
  menu.get_style_context()->add_class(css::kMenu);
  for (const MenuEntry& entry : entries) {
    Gtk::MenuItem* item = makeItem(entry);
    item->signal_activate().connect([open, value = entry.value, enabled = entry.enabled] {
      if (open->chosen || !enabled) return;
      open->chosen = value;
      // Chosen without a click (keyboard, tests): close the menu as a click would.
      if (open->menu->get_visible()) open->menu->popdown();
      scheduleFinish(open);
    });
    menu.append(*item);
  }
  menu.show_all();
  menu.signal_deactivate().connect([open] { scheduleFinish(open); });
  menu.signal_hide().connect([open] { scheduleFinish(open); });
  menu.attach_to_widget(attachTarget(anchor));
  // The anchor going away (its page closing) dismisses the menu.
  open->anchorGone = anchor.signal_unmap().connect([open] {
    if (open->menu->get_visible()) open->menu->popdown();
  });
  gCurrent = open;

  auto result = open->result;
  if (entries.empty() || !anchor.get_realized()) {
    scheduleFinish(open);
  } else {
    GdkEvent* trigger = gtk_get_current_event();  // the click or key that opened it
    // An anchor in the right half of the window opens the menu leftwards, so
    // that it stays inside the window instead of hanging past its edge.
    bool rightHalf = false;
    if (Gtk::Widget* toplevel = anchor.get_toplevel()) {
      int x = 0;
      int y = 0;
      if (anchor.translate_coordinates(*toplevel, anchor.get_allocated_width() / 2, 0, x, y))
        rightHalf = x > toplevel->get_allocated_width() / 2;
    }
    menu.property_anchor_hints() = Gdk::ANCHOR_FLIP_Y | Gdk::ANCHOR_SLIDE | Gdk::ANCHOR_RESIZE;
    gtk_menu_popup_at_widget(menu.gobj(), anchor.gobj(), rightHalf ? GDK_GRAVITY_SOUTH_EAST : GDK_GRAVITY_SOUTH_WEST,
                             rightHalf ? GDK_GRAVITY_NORTH_EAST : GDK_GRAVITY_NORTH_WEST, trigger);
    // Opened from the keyboard: the first entry is selected, so that the
    // arrows start there and a screen reader reads it.
    const bool byKeyboard = !trigger || trigger->type == GDK_KEY_PRESS || trigger->type == GDK_KEY_RELEASE;
    if (trigger) gdk_event_free(trigger);
    if (byKeyboard && menu.get_visible()) gtk_menu_shell_select_first(GTK_MENU_SHELL(menu.gobj()), TRUE);
    // No pointer or keyboard grab (e.g. another grab is active): nothing opened.
    if (!menu.get_visible()) scheduleFinish(open);
  }
  co_return co_await Pending<Choice>(result);
}

Gtk::Widget* currentPopupMenu() { return gCurrent ? gCurrent->menu.get() : nullptr; }

Gtk::Button* createMenuButton(MenuButtonOptions options) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_image_from_icon_name(options.iconName, Gtk::ICON_SIZE_BUTTON);
  button->set_relief(Gtk::RELIEF_NONE);
  button->get_style_context()->add_class(css::kIconButton);
  // Read as a button that opens a menu, not a plain push button.
  setAccessibleRole(*button, ATK_ROLE_PUSH_BUTTON_MENU);
  setAccessibleState(*button, ATK_STATE_HAS_POPUP, true);
  if (options.tooltip.empty()) {
    bindBuiltinTooltip(*button, BuiltinText::showMenu);
  } else {
    setIconControlText(*button, options.tooltip);
  }
  auto shared = std::make_shared<MenuButtonOptions>(std::move(options));
  button->signal_clicked().connect([button, shared] {
    auto run = [](Gtk::Button* anchor, std::shared_ptr<MenuButtonOptions> opts) -> Task<void> {
      // Kept in a named local: g++ 12 destroys a temporary argument of a
      // coroutine call inside co_await twice.
      std::vector<MenuEntry> entries = opts->entries ? opts->entries() : std::vector<MenuEntry>{};
      auto chosen = co_await showPopupMenu(*anchor, std::move(entries));
      if (chosen && opts->onSelected) opts->onSelected(*chosen);
    };
    spawn(run(button, shared));
  });
  return button;
}

}  // namespace vdl::tk
