// The application with the accessibility bridge on and a screen-reader
// stand-in attached over AT-SPI: walking from the login through the company
// choice, the profiles, a profile home and the settings prints no GLib or GTK
// warning, and every control the keyboard can reach has a name to read. A
// review-mode reader that walks the whole tree of every guide and catalog
// screen, with dialogs and menus opened and closed, meets no warning either.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "features/auth/gui/sandbox_app_fixture.h"
#include "toolkit/core/gobject_ptr.h"
#include "toolkit/ui/date_picker.h"
#include "toolkit/ui/drop_down.h"
#include "toolkit/ui/menu.h"

namespace vdl {
namespace {

using namespace std::chrono_literals;
using namespace tk::testing;

// Every warning or critical GLib reports in this program, whatever its domain.
std::vector<std::string>& reported() {
  static std::vector<std::string> messages;
  return messages;
}

GLogWriterOutput recordWarnings(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
    std::string text;
    for (gsize i = 0; i < count; ++i) {
      if (std::string_view(fields[i].key) == "MESSAGE" && fields[i].length < 0)
        text = static_cast<const char*>(fields[i].value);
    }
    reported().push_back(text);
  }
  return g_log_writer_default(level, fields, count, data);
}

// Controls the keyboard reaches whose accessible name is empty, as "type (key)".
void collectUnnamed(GtkWidget* widget, std::vector<std::string>& unnamed) {
  if (!gtk_widget_get_mapped(widget)) return;
  const bool control = gtk_widget_get_can_focus(widget) && gtk_widget_is_sensitive(widget) && !GTK_IS_WINDOW(widget);
  const bool busy = GTK_IS_SPINNER(widget) || GTK_IS_PROGRESS_BAR(widget);
  // An image is described or left out of the tree as decoration.
  if (GTK_IS_IMAGE(widget)) {
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    const char* name = atk_object_get_name(accessible);
    if ((!name || !*name) && atk_object_get_role(accessible) != ATK_ROLE_REDUNDANT_OBJECT)
      unnamed.push_back(std::string("image ") + gtk_widget_get_name(widget));
  }
  if (control || busy) {
    const char* name = atk_object_get_name(gtk_widget_get_accessible(widget));
    if (!name || !*name)
      unnamed.push_back(std::string(G_OBJECT_TYPE_NAME(widget)) + " (" + gtk_widget_get_name(widget) + ")");
  }
  if (GTK_IS_CONTAINER(widget)) {
    // Internal children too: a drop-down's focus rests on its inner toggle.
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) { collectUnnamed(child, *static_cast<std::vector<std::string>*>(data)); },
        &unnamed);
  }
}

// The names of the accessible tree under the widget, depth first in the
// order assistive technology reads its children.
std::vector<std::string> accessibleTexts(Gtk::Widget& root) {
  std::vector<std::string> texts;
  std::vector<tk::GObjectPtr<AtkObject>> pending;
  pending.push_back(tk::GObjectPtr<AtkObject>::retain(gtk_widget_get_accessible(root.gobj())));
  while (!pending.empty()) {
    const tk::GObjectPtr<AtkObject> node = std::move(pending.back());
    pending.pop_back();
    if (const char* name = atk_object_get_name(node.get()); name && *name) texts.emplace_back(name);
    for (int index = atk_object_get_n_accessible_children(node.get()) - 1; index >= 0; --index) {
      auto child = tk::GObjectPtr<AtkObject>::adopt(atk_object_ref_accessible_child(node.get(), index));
      if (child) pending.push_back(std::move(child));
    }
  }
  return texts;
}

class AssistiveTechnologyTest : public test::SandboxAppTest {
 protected:
  static void SetUpTestSuite() {
    test::SandboxAppTest::SetUpTestSuite();
    g_log_set_writer_func(recordWarnings, nullptr, nullptr);
  }

  void SetUp() override {
    test::SandboxAppTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(g_getenv("NO_AT_BRIDGE") && std::string(g_getenv("NO_AT_BRIDGE")) == "1")
        << "run through tests/support/with-at-spi.sh";
    char pattern[] = "/tmp/vdl-at-client-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    _clientLog = pattern;
    tk::GErrorPtr error;
    _client = tk::GObjectPtr<GSubprocess>::adopt(g_subprocess_new(
        G_SUBPROCESS_FLAGS_NONE, error.out(), "/usr/bin/python3", VDL_TEST_SOURCE_DIR "/support/at_spi_client.py",
        _clientLog.c_str(), nullptr));
    ASSERT_TRUE(_client) << error.message();
    ASSERT_TRUE(runUntil([this] { return clientLog().find("READY") != std::string::npos; }, 20s))
        << "the AT-SPI client did not start";
    reported().clear();
  }

  void TearDown() override {
    if (_client) {
      g_subprocess_send_signal(_client.get(), SIGTERM);
      g_subprocess_wait(_client.get(), nullptr, nullptr);
    }
    if (!_clientLog.empty()) std::remove(_clientLog.c_str());
    test::SandboxAppTest::TearDown();
  }

  std::string clientLog() const {
    std::ifstream in(_clientLog);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Moves the focus through the page as Tab does, giving the client time to
  // read each control, and checks every reachable control has a name.
  void walkPage(const std::string& where) {
    for (int i = 0; i < 6; ++i) {
      _window.child_focus(Gtk::DIR_TAB_FORWARD);
      runFor(60ms);
    }
    std::vector<std::string> unnamed;
    collectUnnamed(GTK_WIDGET(_window.gobj()), unnamed);
    for (const std::string& control : unnamed) ADD_FAILURE() << where << ": no accessible name: " << control;
  }

  // Three review-mode readers, one connection each, read the whole tree of
  // the application one after the other; the warnings they cause are charged
  // to WHERE and the number is kept for the summary.
  void walkWholeTree(const std::string& where) {
    runFor(100ms);  // the screen settles first
    const std::size_t before = reported().size();
    for (int connection = 0; connection < 3; ++connection) {
      char pattern[] = "/tmp/vdl-at-walk-XXXXXX";
      const int fd = mkstemp(pattern);
      ASSERT_GE(fd, 0);
      close(fd);
      const std::string result = pattern;
      const std::string pid = std::to_string(getpid());
      tk::GErrorPtr error;
      auto walker = tk::GObjectPtr<GSubprocess>::adopt(
          g_subprocess_new(G_SUBPROCESS_FLAGS_NONE, error.out(), "/usr/bin/python3",
                           VDL_TEST_SOURCE_DIR "/support/at_spi_client.py", "--walk", pid.c_str(), result.c_str(), nullptr));
      ASSERT_TRUE(walker) << error.message();
      bool exited = false;
      g_subprocess_wait_async(
          walker.get(), nullptr, [](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; },
          &exited);
      const bool finished = runUntil([&] { return exited; }, 120s);
      if (!finished) g_subprocess_force_exit(walker.get());
      // The callback refers to `exited`: it must have run before this frame ends.
      runUntil([&] { return exited; }, 10s);
      std::ifstream in(result);
      std::string outcome;
      std::getline(in, outcome);
      std::remove(result.c_str());
      EXPECT_TRUE(finished) << where << ": the walk did not end";
      EXPECT_EQ(outcome.rfind("WALKED\t", 0), 0U) << where << ": " << outcome;
    }
    const std::size_t count = reported().size() - before;
    _walks.emplace_back(where, count);
    std::cout << "whole-tree walk, 3 connections: " << where << ": " << count << " warnings\n";
  }

  void TearDownWalks() {
    std::cout << "warnings per page (3 connections each):\n";
    for (const auto& [where, count] : _walks) std::cout << "  " << where << "\t" << count << "\n";
  }

  tk::GObjectPtr<GSubprocess> _client;
  std::string _clientLog;
  std::vector<std::pair<std::string, std::size_t>> _walks;
};

TEST_F(AssistiveTechnologyTest, SignInChoicesHomeAndSettingsWarnNothingAndNameEveryControl) {
  walkPage("login");
  signIn(test::kThreeCompanyUser, "rui.demo");
  ASSERT_TRUE(waitForRoute("/companies"));
  ASSERT_TRUE(waitForWidget(std::string("company_") + test::kSecondCompany));
  walkPage("company choice");

  click(std::string("company_") + test::kSecondCompany);
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  ASSERT_TRUE(runUntil([] { return isShown("select_authorized_1"); }, 20s));
  walkPage("profiles");

  click("select_authorized_1");
  ASSERT_TRUE(runUntil([this] { return currentRoute() != "/authorization/contexts"; }, 20s));
  runFor(200ms);
  const std::string home = currentRoute();
  walkPage("profile home " + home);
  // The app menu by keyboard: its first entry, the current company, is read.
  pressKey(_window, GDK_KEY_F10);
  ASSERT_TRUE(runUntil([] { return tk::currentPopupMenu() != nullptr && tk::currentPopupMenu()->get_mapped(); }));
  runFor(300ms);
  const std::string company = app().sessions()->selectedCompany()->companyName();
  EXPECT_TRUE(runUntil([&] { return clientLog().find("FOCUS\tmenu item\t" + company) != std::string::npos; }))
      << clientLog();
  pressKey(dynamic_cast<Gtk::Window&>(*tk::currentPopupMenu()->get_toplevel()), GDK_KEY_Escape);
  ASSERT_TRUE(runUntil([] { return tk::currentPopupMenu() == nullptr; }));

  (void)navigator().pushNamed("/settings");
  ASSERT_TRUE(waitForWidget("settings_save"));
  walkPage("settings");
  // The shortcuts window, then a theme change: nothing left behind may answer it.
  pressKey(_window, GDK_KEY_F1);
  ASSERT_NE(waitForWidget("shortcuts_window"), nullptr);
  runFor(200ms);
  // Read from the top, as shown: each group's heading before its keys.
  const std::vector<std::string> read = accessibleTexts(requireWidget("shortcuts_window"));
  const auto at = [&read](const std::string& key) {
    return std::find(read.begin(), read.end(), widgetText(key)) - read.begin();
  };
  EXPECT_LT(at("shortcut_quit_keys"), at("shortcut_quit")) << "read: " << ::testing::PrintToString(read);
  EXPECT_LT(at("shortcut_quit"), at("shortcut_app_menu"));
  EXPECT_LT(at("shortcut_shortcuts"), at("shortcut_back"));
  EXPECT_LT(at("shortcut_back"), at("shortcut_close"));
  EXPECT_LT(at("shortcut_close"), static_cast<std::ptrdiff_t>(read.size()));
  pressKey(dynamic_cast<Gtk::Window&>(requireWidget("shortcuts_window")), GDK_KEY_Escape);
  ASSERT_TRUE(runUntil([] { return !isShown("shortcuts_window"); }));
  runFor(100ms);
  for (const auto& [shown, chosen] : {std::pair{"system", "dark"}, std::pair{"dark", "system"}}) {
    auto* theme = dynamic_cast<tk::DropDown*>(findWidget(std::string("settings_theme_") + shown));
    ASSERT_NE(theme, nullptr) << shown;
    ASSERT_TRUE(theme->choose(chosen));
    runFor(300ms);
  }
  navigator().pop();
  ASSERT_TRUE(waitForRoute(home));
  walkPage("back at the profile home");
  runFor(500ms);  // the client reads the last focus changes

  for (const std::string& message : reported()) ADD_FAILURE() << "reported: " << message;
  const std::string log = clientLog();
  EXPECT_NE(log.find("FOCUS\t"), std::string::npos) << "the client saw no focus change:\n" << log;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("FOCUS\t", 0) == 0 && line.back() == '\t') ADD_FAILURE() << "focus on a nameless object: " << line;
  }
}

TEST_F(AssistiveTechnologyTest, WholeTreeWalksOfGuideAndCatalogScreensWarnNothing) {
  const auto openRoute = [this](const std::string& key, const std::string& route) {
    ASSERT_TRUE(waitForWidget(key, 20s)) << key;
    click(key);
    ASSERT_TRUE(waitForRoute(route)) << route;
  };
  const auto back = [this](const std::string& route) {
    pressKey(_window, GDK_KEY_Left, GDK_MOD1_MASK);
    ASSERT_TRUE(waitForRoute(route)) << route;
  };
  const auto loadCatalog = [](const std::string& button, const std::string& shown) {
    ASSERT_TRUE(waitForWidget(button, 20s)) << button;
    click(button);
    ASSERT_TRUE(waitForWidget(shown, 20s)) << shown;
  };

  signIn("ana.silva", "ana.demo");
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  ASSERT_TRUE(runUntil([] { return isShown("select_authorized_1"); }, 20s));
  walkWholeTree("profile choice");

  // Every catalog, each with its results shown.
  openRoute("fixed_tables", "/catalogs");
  walkWholeTree("catalogs");
  openRoute("states_catalog", "/catalogs/states");
  loadCatalog("load_states", "state_RA");
  walkWholeTree("states catalog");
  back("/catalogs");
  openRoute("operations_catalog", "/catalogs/operations");
  loadCatalog("load_catalog", "operation_R1");
  walkWholeTree("operations catalog");
  back("/catalogs");
  openRoute("groups_flows_catalog", "/catalogs/groups-flows");
  loadCatalog("load_catalog", "flow_OU");
  walkWholeTree("groups and flows catalog");
  back("/catalogs");
  openRoute("ler_catalog", "/catalogs/ler");
  loadCatalog("load_catalog", "ler_01 01 01");
  walkWholeTree("LER catalog");
  back("/catalogs");
  back("/authorization/contexts");

  // The guide list with its filters closed and open, the date picker opened
  // and closed twice, a second page, a detail and the app menu.
  ASSERT_TRUE(runUntil([] { return isShown("select_authorized_1"); }, 20s));
  click("select_authorized_1");
  ASSERT_TRUE(waitForRoute("/producer"));
  walkWholeTree("home");
  openRoute("my_guides", "/producer/guides");
  loadCatalog("load_guides", "guides_pagination");
  walkWholeTree("guide list, filters closed");
  auto* filters = dynamic_cast<Gtk::Expander*>(findWidget("guide_filters"));
  ASSERT_NE(filters, nullptr);
  filters->set_expanded(true);
  click("load_filter_states");
  ASSERT_TRUE(runUntil([] {
    auto* states = dynamic_cast<tk::DropDown*>(findWidget("filter_state"));
    return states && states->itemCount() > 1;
  }, 20s));
  walkWholeTree("guide list, filters open");
  for (int round = 1; round <= 2; ++round) {
    click("filter_from");
    ASSERT_TRUE(runUntil([] { return tk::currentDatePicker() != nullptr && tk::currentDatePicker()->get_mapped(); }));
    walkWholeTree("date picker open " + std::to_string(round));
    // The second time the keys move the chosen day first, into another month.
    if (round == 2) {
      for (const unsigned key : {GDK_KEY_Right, GDK_KEY_Page_Down, GDK_KEY_Down})
        pressKey(*tk::currentDatePicker(), key);
      walkWholeTree("date picker after keys");
    }
    click(*findWidgetIn(*tk::currentDatePicker(), "vdl_date_picker_cancel"));
    ASSERT_TRUE(runUntil([] { return tk::currentDatePicker() == nullptr; }));
    walkWholeTree("date picker closed " + std::to_string(round));
  }
  filters->set_expanded(false);
  walkWholeTree("guide list, filters closed again");
  click("next_guides");
  ASSERT_TRUE(runUntil([] { return requireWidget("load_guides").is_sensitive() && isShown("guides_pagination"); }, 20s));
  walkWholeTree("guide list, page 2");
  Gtk::Widget* card = nullptr;
  for (Gtk::Widget* child : dynamic_cast<Gtk::Container&>(requireWidget("guide_cards")).get_children())
    if (!card && child->get_visible()) card = child;
  ASSERT_NE(card, nullptr);
  click(*card);
  ASSERT_TRUE(waitForRoute("/producer/guides/detail"));
  ASSERT_TRUE(runUntil([] { return isShown("guide_section_1"); }, 20s));
  walkWholeTree("guide detail");
  pressKey(_window, GDK_KEY_F10);
  ASSERT_TRUE(runUntil([] { return tk::currentPopupMenu() != nullptr && tk::currentPopupMenu()->get_mapped(); }));
  walkWholeTree("app menu open");
  pressKey(dynamic_cast<Gtk::Window&>(*tk::currentPopupMenu()->get_toplevel()), GDK_KEY_Escape);
  ASSERT_TRUE(runUntil([] { return tk::currentPopupMenu() == nullptr; }));
  walkWholeTree("app menu closed");
  back("/producer/guides");
  walkWholeTree("guide list after back");

  (void)navigator().pushNamed("/settings");
  ASSERT_TRUE(waitForWidget("settings_save"));
  walkWholeTree("settings");
  navigator().pop();
  ASSERT_TRUE(waitForRoute("/producer/guides"));
  walkWholeTree("guide list after settings");

  TearDownWalks();
  // Each kind once, with its count: a burst repeats the same few.
  std::map<std::string, int> kinds;
  for (const std::string& message : reported()) ++kinds[message];
  for (const auto& [message, count] : kinds) ADD_FAILURE() << count << " times: " << message;
}

}  // namespace
}  // namespace vdl
