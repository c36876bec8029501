#pragma once
// Driving real windows in GUI tests the way a user does: controls are found by
// their stable key (the widget name, gtk_widget_set_name) in every toplevel
// window of the process, including popovers, menus and dialogs. GTK-free header.
//
//   using namespace vdl::tk::testing;
//   ASSERT_TRUE(waitForWidget("login_submit"));
//   enterText("login_username", "demo");
//   click("login_submit");
//   ASSERT_TRUE(runUntil([] { return widgetText("login_message") == "..."; }));
//   pressKey(window, GDK_KEY_Escape);
//   saveScreenshot(window, "/tmp/settings.png");
//
// Actions refuse (std::runtime_error naming the key) what a user could not do:
// a control that is missing, not shown or not sensitive.

#include <chrono>
#include <string>
#include <vector>

#include "toolkit/ui/testing/run_until.h"

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace vdl::tk::testing {

// Every widget with that name in all toplevel windows (shown or not).
std::vector<Gtk::Widget*> findAllWidgets(const std::string& name);
// The first shown (mapped) widget with that name, else the first one at all,
// else nullptr.
Gtk::Widget* findWidget(const std::string& name);
// Like findWidget, but only shown widgets, under `root`.
Gtk::Widget* findWidgetIn(Gtk::Widget& root, const std::string& name);
// As findWidget; throws std::runtime_error when there is none.
Gtk::Widget& requireWidget(const std::string& name);
// Pumps the loop until a shown widget with the name exists; nullptr if never.
Gtk::Widget* waitForWidget(const std::string& name, std::chrono::milliseconds limit = kDefaultWaitLimit);
// Whether a widget with the name is shown now.
bool isShown(const std::string& name);

// Clicks a button (any Gtk::Button, toggle, check or model button), or
// activates a menu item, by key or directly; then dispatches what is ready.
void click(const std::string& name);
void click(Gtk::Widget& widget);
// Activates a menu item (in a Gtk::Menu or a popover menu) and closes its menu.
void activateMenuItem(const std::string& name);
// Replaces the text of an entry (or of the entry inside a spin button or combo
// box) as if typed: the change signals run as for a user.
void enterText(const std::string& name, const std::string& text);
// Presses and releases a key with modifiers (GDK keyval and GdkModifierType
// bits) on the window's focus widget, as GTK delivers a real key.
void pressKey(Gtk::Window& window, unsigned keyval, unsigned modifiers = 0);
// Only the press, or only the release, of a key: a held key repeats its press.
void keyDown(Gtk::Window& window, unsigned keyval);
void keyUp(Gtk::Window& window, unsigned keyval);
// Presses and releases a mouse button over the widget's centre.
void pressMouseButton(Gtk::Widget& widget, unsigned button);
// Clicks the control `count` times in quick succession with the real pointer
// (X events through xdotool, so GTK sees a true multi-click), pumping the main
// loop meanwhile; returns once the events were dispatched. `gap` is the time
// between the clicks (a multi-click needs it under the desktop's double-click time).
void clickWithPointer(const std::string& name, int count = 1,
                      std::chrono::milliseconds gap = std::chrono::milliseconds(60));

// The visible text of a label, button, entry or the label inside a widget
// (first found depth-first); empty when it has none.
std::string widgetText(const std::string& name);
std::string widgetText(Gtk::Widget& widget);

// Draws the window as shown into a PNG file; false when it cannot be drawn.
bool saveScreenshot(Gtk::Window& window, const std::string& path);

}  // namespace vdl::tk::testing
