// Drop-down lists with keyed items, as forms use them.
#include <gdk/gdkkeysyms.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtkmm.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "toolkit/core/gobject_ptr.h"
#include "toolkit/ui/drop_down.h"
#include "toolkit/ui/testing/gui_driver.h"
#include "toolkit/ui/testing/run_until.h"

namespace vdl::tk {
namespace {

class DropDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _field.dropDown().setItems({{"system", "Sistema / navegador", false}, {"network", "Rede (IP)"},
                                {"bluetooth", "Bluetooth", false}, {"usb", "USB"}},
                               "bluetooth");
    _field.dropDown().onChanged([this](const std::string& key) { _changes.push_back(key); });
    _window.add(_field);
    _window.show_all();
  }

  Gtk::Window _window;
  DropDownField _field{"Ligação", "network-wired-symbolic"};
  std::vector<std::string> _changes;
};

TEST_F(DropDownTest, SelectsSilentlyAndReportsOnlyUserChoices) {
  DropDown& dropDown = _field.dropDown();
  // A stored value may be a disabled item; setting it reports nothing.
  EXPECT_EQ(dropDown.selectedKey(), "bluetooth");
  EXPECT_EQ(dropDown.itemCount(), 4u);
  EXPECT_TRUE(dropDown.choose("network"));
  EXPECT_EQ(dropDown.selectedKey(), "network");
  EXPECT_FALSE(dropDown.choose("system"));   // disabled
  EXPECT_FALSE(dropDown.choose("missing"));  // unknown
  EXPECT_TRUE(dropDown.choose("network"));   // no change: no report
  EXPECT_TRUE(dropDown.setSelectedKey("usb"));
  EXPECT_EQ(_changes, std::vector<std::string>{"network"});
}

TEST_F(DropDownTest, DisabledRowsNeverBecomeTheChoice) {
  DropDown& dropDown = _field.dropDown();
  ASSERT_TRUE(dropDown.choose("network"));
  dropDown.set_active(0);  // what a scroll or key press could try
  EXPECT_EQ(dropDown.selectedKey(), "network");
  EXPECT_EQ(_changes, std::vector<std::string>{"network"});
  dropDown.set_sensitive(false);
  EXPECT_FALSE(dropDown.choose("usb"));
}

TEST_F(DropDownTest, RelabellingKeepsTheSelection) {
  DropDown& dropDown = _field.dropDown();
  dropDown.setLabels({{"network", "Network (IP)"}, {"bluetooth", "Bluetooth"}});
  EXPECT_EQ(dropDown.selectedKey(), "bluetooth");
  auto second = dropDown.get_model()->children().begin();
  ++second;
  Glib::ustring label;
  (*second).get_value(0, label);  // the label column
  EXPECT_EQ(label, "Network (IP)");
  dropDown.setItems({{"", "Todos os estados"}, {"10", std::string(200, 'x')}}, std::string());
  EXPECT_EQ(dropDown.selectedKey(), "");
  dropDown.setMaxLines(2);
  dropDown.setItems({{"10", std::string(200, 'x')}});
  (*dropDown.get_model()->children().begin()).get_value(0, label);
  EXPECT_LT(label.size(), 200u);
  EXPECT_TRUE(label.raw().ends_with("…"));
  EXPECT_EQ(dropDown.selectedKey(), std::nullopt);
  EXPECT_TRUE(_changes.empty());
}

// A private X server with a screen of the given size, and GDK's display on
// it; stopped when it goes away.
class SmallScreen {
 public:
  SmallScreen(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    GObjectPtr<GSubprocessLauncher> launcher =
        GObjectPtr<GSubprocessLauncher>::adopt(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_SILENCE));
    g_subprocess_launcher_take_fd(launcher.get(), fds[1], 3);
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    _server = GObjectPtr<GSubprocess>::adopt(g_subprocess_launcher_spawn(
        launcher.get(), nullptr, "Xvfb", "-displayfd", "3", "-screen", "0", size.c_str(), "-nolisten", "tcp", nullptr));
    std::string number;
    char c = 0;
    while (_server && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) _display = gdk_display_open((":" + number).c_str());
  }
  ~SmallScreen() {
    if (_display) gdk_display_close(_display);
    if (_server) {
      g_subprocess_force_exit(_server.get());
      g_subprocess_wait(_server.get(), nullptr, nullptr);
    }
  }
  SmallScreen(const SmallScreen&) = delete;
  SmallScreen& operator=(const SmallScreen&) = delete;
  GdkDisplay* display() const { return _display; }

 private:
  GObjectPtr<GSubprocess> _server;
  GdkDisplay* _display = nullptr;
};

// The open popup window of a drop-down: the toplevel of its list.
GtkWidget* popupWindow(DropDown& dropDown) {
  AtkObject* accessible = gtk_combo_box_get_popup_accessible(dropDown.gobj());
  GtkWidget* list = accessible ? gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)) : nullptr;
  GtkWidget* window = list ? gtk_widget_get_toplevel(list) : nullptr;
  return window && gtk_widget_get_mapped(window) ? window : nullptr;
}

// The language list with English active, near the top of a 1280x720 screen,
// in a window anywhere from the top to the bottom of it: its popup lies on
// the screen, whole.
TEST(DropDownPopupTest, TheLanguageListOpensWithinASmallScreen) {
  SmallScreen screen(1280, 720);
  ASSERT_NE(screen.display(), nullptr) << "no Xvfb for a 1280x720 screen";
  const std::vector<DropDownItem> languages{
      {"pt-PT", "Português de Portugal"}, {"pt-BR", "Português do Brasil"}, {"gl", "Galego"}, {"eu", "Euskara"},
      {"ca", "Català"}, {"es", "Castellano"}, {"fr", "Français"}, {"en", "English"}, {"it", "Italiano"},
      {"de", "Deutsch"}, {"nl", "Nederlands"}};
  for (const int top : {0, 120, 600}) {
    SCOPED_TRACE("window at y = " + std::to_string(top));
    Gtk::Window window;
    gtk_window_set_screen(window.gobj(), gdk_display_get_default_screen(screen.display()));
    DropDownField field("Idioma da aplicação", "web-browser-symbolic");
    field.dropDown().setItems(languages, "en");
    window.add(field);
    window.move(200, top);
    window.show_all();
    ASSERT_TRUE(testing::runUntil([&] { return field.dropDown().get_mapped(); }));
    testing::runFor(std::chrono::milliseconds(100));
    // Opened from the keyboard, as GTK binds it.
    field.dropDown().grab_focus();
    testing::pressKey(window, GDK_KEY_Down, GDK_MOD1_MASK);
    GtkWidget* popup = nullptr;
    ASSERT_TRUE(testing::runUntil([&] { return (popup = popupWindow(field.dropDown())) != nullptr; }));
    testing::runFor(std::chrono::milliseconds(100));  // placed once shown
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gtk_widget_get_window(popup), &x, &y);
    const int width = gdk_window_get_width(gtk_widget_get_window(popup));
    const int height = gdk_window_get_height(gtk_widget_get_window(popup));
    EXPECT_GE(x, 0);
    EXPECT_GE(y, 0);
    EXPECT_LE(x + width, 1280);
    EXPECT_LE(y + height, 720);
    // Every item whole on the screen (none scrolled away behind an arrow),
    // the chosen one selected for the keyboard, and the list as wide as the
    // button's text.
    AtkObject* list = gtk_combo_box_get_popup_accessible(field.dropDown().gobj());
    ASSERT_EQ(atk_object_get_n_accessible_children(list), 11);
    for (int index = 0; index < 11; ++index) {
      const auto item = GObjectPtr<AtkObject>::adopt(atk_object_ref_accessible_child(list, index));
      int itemX = 0;
      int itemY = 0;
      int itemWidth = 0;
      int itemHeight = 0;
      atk_component_get_extents(ATK_COMPONENT(item.get()), &itemX, &itemY, &itemWidth, &itemHeight, ATK_XY_SCREEN);
      EXPECT_TRUE(itemY >= y && itemY + itemHeight <= y + height && itemHeight > 0)
          << languages[static_cast<std::size_t>(index)].label << " at y = " << itemY << ", height " << itemHeight;
    }
    GtkWidget* menu = gtk_accessible_get_widget(GTK_ACCESSIBLE(list));
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    EXPECT_EQ(g_list_index(items, gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(menu))), 7);
    g_list_free(items);
    EXPECT_GE(width, field.dropDown().get_child()->get_allocated_width());
    field.dropDown().popdown();
    testing::runFor(std::chrono::milliseconds(50));
  }
}

}  // namespace
}  // namespace vdl::tk
