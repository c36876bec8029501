// The test driver itself: what it finds, what it refuses, what it records.
#include "toolkit/ui/testing/gui_driver.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/popover.h>
#include <gtkmm/window.h>

namespace vdl::tk {
namespace {

using namespace testing;

// Shows a window holding a named button and entry, and waits until it is mapped, so each test's
// lookups and input work on a window on screen.
class GuiDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    button.set_name("driver_button");
    entry.set_name("driver_entry");
    box.pack_start(button);
    box.pack_start(entry);
    window.add(box);
    window.set_default_size(320, 200);
    window.show_all();
    // The ASSERT in SetUp stops the test if the window never maps within runUntil's wait.
    ASSERT_TRUE(runUntil([&] { return window.get_mapped(); }));
  }

  Gtk::Window window;
  Gtk::Box box{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button button{"Press"};
  Gtk::Entry entry;
};

TEST_F(GuiDriverTest, FindsControlsInPopoversAndOtherWindowsAndPrefersShownOnes) {
  Gtk::Popover popover(button);
  Gtk::Label inPopover("in popover");
  inPopover.set_name("driver_popover_label");
  popover.add(inPopover);
  inPopover.show();
  // findWidget already sees the label inside the popover before it is shown, while isShown stays
  // false until the popover pops up.
  EXPECT_NE(findWidget("driver_popover_label"), nullptr);
  EXPECT_FALSE(isShown("driver_popover_label"));
  popover.popup();
  // waitForWidget is used after popup because showing the popover can take main-loop turns.
  EXPECT_NE(waitForWidget("driver_popover_label"), nullptr);

  Gtk::Window dialog;
  Gtk::Label hidden("hidden twin");
  hidden.set_name("driver_button");
  dialog.add(hidden);  // a second widget with the same key, never shown
  EXPECT_EQ(findAllWidgets("driver_button").size(), 2u);
  // With two widgets under one key, findWidget returns the shown button rather than the hidden
  // label, while findAllWidgets lists both.
  EXPECT_EQ(findWidget("driver_button"), &button);
  EXPECT_EQ(findWidget("no_such_key"), nullptr);
  // requireWidget throws where findWidget returns null.
  EXPECT_THROW(requireWidget("no_such_key"), std::runtime_error);
}

TEST_F(GuiDriverTest, OperatesControlsAsAUserAndRefusesWhatAUserCannot) {
  int clicks = 0;
  std::string typed;
  button.signal_clicked().connect([&] { ++clicks; });
  entry.signal_changed().connect([&] { typed = entry.get_text(); });

  // click and enterText go through the widgets' own signals, so the handlers above count them as
  // user actions.
  click("driver_button");
  enterText("driver_entry", "Utilizador ç");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(typed, "Utilizador ç");
  EXPECT_EQ(widgetText("driver_entry"), "Utilizador ç");
  EXPECT_EQ(widgetText("driver_button"), "Press");

  // A disabled button and a hidden entry make the driver throw instead of acting, so the click
  // count stays at one.
  button.set_sensitive(false);
  EXPECT_THROW(click("driver_button"), std::runtime_error);
  entry.hide();
  EXPECT_THROW(enterText("driver_entry", "x"), std::runtime_error);
  EXPECT_EQ(clicks, 1);
}

TEST_F(GuiDriverTest, ActivatesAMenuItemAsAClickDoes) {
  Gtk::Menu menu;
  auto& item = *Gtk::make_managed<Gtk::MenuItem>("Sair");
  item.set_name("driver_menu_item");
  menu.append(item);
  menu.show_all();
  int activated = 0;
  // Starts true so the expectation below also fails if the handler sees the menu still visible or
  // never runs.
  bool menuOpenWhenActivated = true;
  item.signal_activate().connect([&] {
    ++activated;
    menuOpenWhenActivated = menu.get_visible();
  });
  // Anchors the menu below the fixture's button; waitForWidget then waits until the item is shown.
  menu.popup_at_widget(&button, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST, nullptr);
  ASSERT_NE(waitForWidget("driver_menu_item"), nullptr);
  activateMenuItem("driver_menu_item");
  EXPECT_EQ(activated, 1);
  EXPECT_FALSE(menuOpenWhenActivated) << "the menu closes before the item acts, as for a click";
  EXPECT_FALSE(isShown("driver_menu_item"));
}

TEST_F(GuiDriverTest, SavesAScreenshotOfTheWindow) {
  const std::string path = std::string(g_get_tmp_dir()) + "/vdl-driver-shot.png";
  // Reading the PNG back checks that its size equals the window's allocation.
  ASSERT_TRUE(saveScreenshot(window, path));
  GError* error = nullptr;
  GdkPixbuf* image = gdk_pixbuf_new_from_file(path.c_str(), &error);
  // error is filled only on failure, hence the empty fallback.
  ASSERT_NE(image, nullptr) << (error ? error->message : "");
  EXPECT_EQ(gdk_pixbuf_get_width(image), window.get_allocated_width());
  EXPECT_EQ(gdk_pixbuf_get_height(image), window.get_allocated_height());
  g_object_unref(image);
  // Removes the temporary file so repeated runs start without it.
  g_remove(path.c_str());

  Gtk::Window unshown;
  // A window that was never shown yields false instead of a file.
  EXPECT_FALSE(saveScreenshot(unshown, path));
}

}  // namespace
}  // namespace vdl::tk
