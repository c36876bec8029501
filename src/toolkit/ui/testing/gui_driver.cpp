/*
 * Implements the GUI test driver on the raw GTK C API. Searches walk every toplevel window
 * depth-first and collect widgets by name. Actions then check that the target can be operated,
 * perform the input, and call runPending so its handlers have run before the caller's next check.
 * Key and button input is built as GdkEvents marked send_event and fed to gtk_main_do_event.
 * clickWithPointer instead spawns xdotool to move the real pointer, and it pumps the main loop
 * until xdotool exits. Refusals are thrown as std::runtime_error naming the widget.
 */
#include "toolkit/ui/testing/gui_driver.h"

#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace vdl::tk::testing {

namespace {

// The accumulator is passed through gtk_container_forall's data pointer; found keeps depth-first
// order, which is what "first" means for every finder here.
struct Search {
  std::string name;
  bool shownOnly;
  std::vector<GtkWidget*> found;
};

void collect(GtkWidget* widget, gpointer data) {
  auto* search = static_cast<Search*>(data);
  const char* name = gtk_widget_get_name(widget);
  // A widget with no name never matches. With shownOnly set, only drawable matches are kept, but
  // the walk still descends into every child either way.
  if (name && search->name == name && (!search->shownOnly || gtk_widget_is_drawable(widget))) {
    search->found.push_back(widget);
  }
  // forall, unlike foreach, also visits internal children, which is how popovers and window title
  // bars are reached.
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), collect, data);
}

// Popovers and the title bar are internal children of their window, so the
// walk includes internals; menus and dialogs are toplevels of their own.
std::vector<GtkWidget*> search(const std::string& name, bool shownOnly) {
  Search state{name, shownOnly, {}};
  // Only the list is freed afterwards; the toplevel widgets themselves are not released here.
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item; item = item->next) collect(GTK_WIDGET(item->data), &state);
  g_list_free(toplevels);
  return std::move(state.found);
}

// A null widget stays null, so callers can test the wrapped result directly.
Gtk::Widget* wrap(GtkWidget* widget) { return widget ? Glib::wrap(widget) : nullptr; }

std::runtime_error refusal(const std::string& name, const char* why) {
  return std::runtime_error("widget \"" + name + "\" " + why);
}

std::string nameOf(GtkWidget* widget) {
  const char* name = gtk_widget_get_name(widget);
  return name ? name : "";
}

// What a user can operate: shown and sensitive.
void requireOperable(GtkWidget* widget) {
  // Drawability is checked first, so a widget that is both hidden and insensitive is reported as
  // "is not shown".
  if (!gtk_widget_is_drawable(widget)) throw refusal(nameOf(widget), "is not shown");
  if (!gtk_widget_is_sensitive(widget)) throw refusal(nameOf(widget), "is not sensitive");
}

GdkDevice* keyboard(GdkDisplay* display) { return gdk_seat_get_keyboard(gdk_display_get_default_seat(display)); }
GdkDevice* pointer(GdkDisplay* display) { return gdk_seat_get_pointer(gdk_display_get_default_seat(display)); }

// Delivers a press and its release as GTK delivers real input events.
void pressAndRelease(GdkEventType press, GdkEventType release, GdkWindow* window, GdkDevice* device,
                     const std::function<void(GdkEvent&)>& fill) {
  // The press is built and dispatched completely before the release, and each event is freed right
  // after dispatch.
  for (const GdkEventType type : {press, release}) {
    GdkEvent* event = gdk_event_new(type);
    // The event takes its own reference on the window because freeing the event drops one.
    event->any.window = GDK_WINDOW(g_object_ref(window));
    event->any.send_event = TRUE;
    fill(*event);
    gdk_event_set_device(event, device);
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  // Runs after both events, so the release's handlers have run too before the caller continues.
  runPending();
}

// Returns the widget itself if it is a label; otherwise searches depth-first over public children
// only (get_children) and stops at the first label found.
GtkWidget* firstLabel(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) return widget;
  GtkWidget* found = nullptr;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* item = children; item && !found; item = item->next) found = firstLabel(GTK_WIDGET(item->data));
    g_list_free(children);
  }
  return found;
}

}  // namespace

std::vector<Gtk::Widget*> findAllWidgets(const std::string& name) {
  std::vector<Gtk::Widget*> widgets;
  // Hidden matches are included, in search order.
  for (GtkWidget* widget : search(name, false)) widgets.push_back(wrap(widget));
  return widgets;
}

Gtk::Widget* findWidget(const std::string& name) {
  const auto all = search(name, false);
  // Prefers the first drawable match. For example, with a hidden window and a shown dialog both
  // holding "ok", the dialog's widget is returned; if none is shown, the first hidden one is
  // returned.
  for (GtkWidget* widget : all) {
    if (gtk_widget_is_drawable(widget)) return wrap(widget);
  }
  return all.empty() ? nullptr : wrap(all.front());
}

Gtk::Widget* findWidgetIn(Gtk::Widget& root, const std::string& name) {
  // Only the subtree under root is walked, with shownOnly set, so a hidden match is never
  // returned.
  Search state{name, true, {}};
  collect(root.gobj(), &state);
  return state.found.empty() ? nullptr : wrap(state.found.front());
}

Gtk::Widget& requireWidget(const std::string& name) {
  if (auto* widget = findWidget(name)) return *widget;
  throw refusal(name, "does not exist");
}

Gtk::Widget* waitForWidget(const std::string& name, std::chrono::milliseconds limit) {
  Gtk::Widget* found = nullptr;
  runUntil(
      [&] {
        // The search runs again on every check. found ends as the widget from the check that
        // succeeded, or nullptr after the limit, because runUntil evaluates the condition one last
        // time.
        const auto shown = search(name, true);
        found = shown.empty() ? nullptr : wrap(shown.front());
        return found != nullptr;
      },
      limit);
  return found;
}

bool isShown(const std::string& name) { return !search(name, true).empty(); }

void click(const std::string& name) { click(requireWidget(name)); }

void click(Gtk::Widget& target) {
  GtkWidget* widget = target.gobj();
  // Both menu items and other widgets must be shown and sensitive before anything happens.
  requireOperable(widget);
  if (GTK_IS_MENU_ITEM(widget)) {
    // Menu items are re-found by name and activated, so their menu closes as for a real click.
    activateMenuItem(nameOf(widget));
    return;
  }
  if (GTK_IS_BUTTON(widget)) {
    // Toggle, check and model buttons are GtkButton subclasses and take this path too.
    gtk_button_clicked(GTK_BUTTON(widget));
  } else if (GTK_IS_SWITCH(widget)) {
    // A switch flips its state, which emits the same notifications as a user toggling it.
    gtk_switch_set_active(GTK_SWITCH(widget), !gtk_switch_get_active(GTK_SWITCH(widget)));
  } else if (!gtk_widget_activate(widget)) {
    throw refusal(nameOf(widget), "cannot be clicked");
  }
  runPending();
}

void activateMenuItem(const std::string& name) {
  GtkWidget* widget = requireWidget(name).gobj();
  // A widget that is not a GtkMenuItem is taken to be a popover's model button and is clicked
  // instead.
  if (!GTK_IS_MENU_ITEM(widget)) {
    // Popover menus use model buttons: clicking them activates and closes.
    click(*wrap(widget));
    return;
  }
  requireOperable(widget);
  GtkWidget* shell = gtk_widget_get_parent(widget);
  // Activation goes through the enclosing menu shell when there is one; an item outside a menu
  // shell is activated on its own.
  if (GTK_IS_MENU_SHELL(shell)) {
    // What a click on the item does: the menu closes, then the item activates.
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(shell), widget, TRUE);
  } else {
    gtk_menu_item_activate(GTK_MENU_ITEM(widget));
  }
  runPending();
}

void enterText(const std::string& name, const std::string& text) {
  GtkWidget* widget = requireWidget(name).gobj();
  if (GTK_IS_COMBO_BOX(widget) && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(widget))) {
    // A combo box with an entry is typed into through its child entry; the operability checks
    // below then apply to that entry.
    widget = gtk_bin_get_child(GTK_BIN(widget));
  }
  requireOperable(widget);
  if (GTK_IS_ENTRY(widget)) {
    // Spin buttons are GtkEntry subclasses and take this path as well.
    if (!gtk_editable_get_editable(GTK_EDITABLE(widget))) throw refusal(name, "is not editable");
    // Deleting from 0 to -1 clears the text, then the insertion at position 0 emits the insert
    // signals as typing would.
    gtk_editable_delete_text(GTK_EDITABLE(widget), 0, -1);
    gint position = 0;
    gtk_editable_insert_text(GTK_EDITABLE(widget), text.c_str(), static_cast<gint>(text.size()), &position);
    // -1 moves the cursor to the end of the new text.
    gtk_editable_set_position(GTK_EDITABLE(widget), -1);
  } else if (GTK_IS_TEXT_VIEW(widget)) {
    if (!gtk_text_view_get_editable(GTK_TEXT_VIEW(widget))) throw refusal(name, "is not editable");
    // The whole buffer is replaced; the length passed is in bytes of the UTF-8 string.
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget)), text.c_str(),
                             static_cast<gint>(text.size()));
  } else {
    throw refusal(name, "takes no text");
  }
  runPending();
}

namespace {

// Fills a key event for the window as the X server would.
std::function<void(GdkEvent&)> keyFiller(GdkDisplay* display, unsigned keyval, unsigned modifiers) {
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  guint16 keycode = 0;
  guint8 group = 0;
  // Takes the first keycode and group that produce keyval on this display's keymap; when the
  // keymap has none, both stay 0 and only the keyval identifies the key.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count) && count > 0) {
    keycode = static_cast<guint16>(keys[0].keycode);
    group = static_cast<guint8>(keys[0].group);
  }
  // keys is freed whether or not the lookup succeeded.
  g_free(keys);
  // The lambda captures the values by copy, so it stays usable after this function returns.
  return [=](GdkEvent& event) {
    event.key.time = GDK_CURRENT_TIME;
    event.key.state = modifiers;
    event.key.keyval = keyval;
    event.key.hardware_keycode = keycode;
    event.key.group = group;
  };
}

GdkWindow* keyTarget(Gtk::Window& window) {
  GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(window.gobj()));
  // Refuses an unrealised window, since it has no GdkWindow to address events to.
  if (!target) throw std::runtime_error("key: the window is not realised");
  return target;
}

// Sends a single press or a single release, always without modifiers, then dispatches what is
// ready.
void sendKey(Gtk::Window& window, unsigned keyval, GdkEventType type) {
  GdkWindow* target = keyTarget(window);
  GdkDisplay* display = gdk_window_get_display(target);
  GdkEvent* event = gdk_event_new(type);
  event->any.window = GDK_WINDOW(g_object_ref(target));
  event->any.send_event = TRUE;
  keyFiller(display, keyval, 0)(*event);
  gdk_event_set_device(event, keyboard(display));
  gtk_main_do_event(event);
  gdk_event_free(event);
  runPending();
}

}  // namespace

void pressKey(Gtk::Window& window, unsigned keyval, unsigned modifiers) {
  GdkWindow* target = keyTarget(window);
  GdkDisplay* display = gdk_window_get_display(target);
  // Both events go to the toplevel's own GdkWindow; GTK then routes them to the focus widget.
  pressAndRelease(GDK_KEY_PRESS, GDK_KEY_RELEASE, target, keyboard(display), keyFiller(display, keyval, modifiers));
}

void keyDown(Gtk::Window& window, unsigned keyval) { sendKey(window, keyval, GDK_KEY_PRESS); }
void keyUp(Gtk::Window& window, unsigned keyval) { sendKey(window, keyval, GDK_KEY_RELEASE); }

void clickWithPointer(const std::string& name, int count, std::chrono::milliseconds gap) {
  // Only shown-ness is checked here, not sensitivity; xdotool clicks whatever lies at that point.
  GtkWidget* widget = requireWidget(name).gobj();
  if (!gtk_widget_is_drawable(widget)) throw refusal(name, "is not shown");
  // The centre in the toplevel's coordinates, then on the screen. A control
  // just shown is placed on the next frame: wait for that first.
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  GdkWindow* window = gtk_widget_get_window(toplevel);
  int x = -1;
  int y = -1;
  // The condition is retried while the loop runs. It needs the toplevel's window, a translatable
  // centre, a width above one pixel and a non-negative point. For example, a 100x40 button at
  // (20,30) in its toplevel gives x=70, y=50.
  const auto placed = [&] {
    return window &&
           gtk_widget_translate_coordinates(widget, toplevel, gtk_widget_get_allocated_width(widget) / 2,
                                            gtk_widget_get_allocated_height(widget) / 2, &x, &y) &&
           gtk_widget_get_allocated_width(widget) > 1 && x >= 0 && y >= 0;
  };
  // runUntil uses its default limit here; failure to place the widget within it is refused.
  if (!runUntil(placed)) throw refusal(name, "is not placed in the window");
  int originX = 0;
  int originY = 0;
  gdk_window_get_origin(window, &originX, &originY);
  // Converts to screen coordinates: with the window's origin at (300,200), the point (70,50)
  // becomes (370,250).
  x += originX;
  y += originY;
  const std::string xs = std::to_string(x);
  const std::string ys = std::to_string(y);
  const std::string repeat = std::to_string(count);
  // gap is passed to xdotool's --delay in milliseconds, and count to --repeat; the final "1"
  // selects the primary button.
  const std::string delay = std::to_string(gap.count());
  // No "--sync": it waits for a motion that never comes when the pointer is
  // already there; the server handles xdotool's motion before its clicks anyway.
  const char* argv[] = {"xdotool", "mousemove", xs.c_str(), ys.c_str(), "click", "--repeat",
                        repeat.c_str(), "--delay", delay.c_str(), "1", nullptr};
  GPid pid = 0;
  GError* error = nullptr;
  // SEARCH_PATH finds xdotool on PATH; DO_NOT_REAP_CHILD keeps the child unreaped for the child
  // watch, which closes the pid.
  if (!g_spawn_async(nullptr, const_cast<char**>(argv), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, &pid,
                     &error)) {
    const std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw std::runtime_error("clickWithPointer: cannot run xdotool: " + message);
  }
  // Shared with the watch, which may outlive this call when xdotool hangs.
  const auto exited = std::make_shared<bool>(false);
  g_child_watch_add_full(
      G_PRIORITY_DEFAULT, pid,
      [](GPid child, gint, gpointer done) {
        // The flag is set through the heap-held shared_ptr; the destroy notify deletes that holder
        // once GLib removes the watch.
        g_spawn_close_pid(child);
        **static_cast<std::shared_ptr<bool>*>(done) = true;
      },
      new std::shared_ptr<bool>(exited), [](gpointer done) { delete static_cast<std::shared_ptr<bool>*>(done); });
  // The page under the pointer may change between the clicks: keep the loop going.
  if (!runUntil([&] { return *exited; }, std::chrono::seconds(10)))
    throw std::runtime_error("clickWithPointer: xdotool did not finish");
  // A round trip to the display server, so the events produced for the clicks have reached the
  // client before runPending dispatches them.
  gdk_display_sync(gdk_window_get_display(window));
  runPending();
}

void pressMouseButton(Gtk::Widget& target, unsigned button) {
  GtkWidget* widget = target.gobj();
  if (!gtk_widget_is_drawable(widget)) throw refusal(nameOf(widget), "is not shown");
  GdkWindow* window = gtk_widget_get_window(widget);
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  // The centre is computed locally. For example, an 80x30 windowless widget allocated at (10,5)
  // yields (50,20) in its parent's GdkWindow; a widget with its own window yields (40,15).
  double x = allocation.width / 2.0;
  double y = allocation.height / 2.0;
  if (!gtk_widget_get_has_window(widget)) {
    // No window of its own: the allocation is in its parent window's coordinates.
    x += allocation.x;
    y += allocation.y;
  }
  GdkDisplay* display = gdk_window_get_display(window);
  // x and y are captured by reference, which holds because pressAndRelease calls the filler before
  // it returns.
  pressAndRelease(GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE, window, pointer(display), [&](GdkEvent& event) {
    event.button.time = GDK_CURRENT_TIME;
    event.button.x = x;
    event.button.y = y;
    event.button.button = button;
  });
}

std::string widgetText(const std::string& name) {
  auto* widget = findWidget(name);
  // A missing widget reads as empty text instead of throwing.
  return widget ? widgetText(*widget) : std::string();
}

std::string widgetText(Gtk::Widget& target) {
  GtkWidget* widget = target.gobj();
  // Checks labels, entries (including spin buttons), text views, then button and menu item labels,
  // and finally the first label inside the widget.
  if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
  if (GTK_IS_ENTRY(widget)) return gtk_entry_get_text(GTK_ENTRY(widget));
  if (GTK_IS_TEXT_VIEW(widget)) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // FALSE leaves out hidden characters; the returned copy is owned here and freed after
    // conversion.
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    std::string result = text ? text : "";
    g_free(text);
    return result;
  }
  // A button built around a child widget has no label string, so it falls through to the inner
  // label search.
  if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget))) {
    return gtk_button_get_label(GTK_BUTTON(widget));
  }
  if (GTK_IS_MENU_ITEM(widget) && gtk_menu_item_get_label(GTK_MENU_ITEM(widget))) {
    return gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
  }
  GtkWidget* label = firstLabel(widget);
  return label ? gtk_label_get_text(GTK_LABEL(label)) : std::string();
}

bool saveScreenshot(Gtk::Window& window, const std::string& path) {
  GtkWidget* widget = GTK_WIDGET(window.gobj());
  // A window that is not drawable cannot be rendered, so false is returned.
  if (!gtk_widget_is_drawable(widget)) return false;
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  // A zero-sized allocation would give an empty surface, so false is returned instead.
  if (width <= 0 || height <= 0) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  // The widget tree is painted into an off-screen ARGB image rather than read back from the
  // screen.
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

}  // namespace vdl::tk::testing
