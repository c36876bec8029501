// The application with the accessibility bridge on and a screen-reader
// stand-in attached over AT-SPI: walking from the login through the company
// choice, the profiles, a profile home and the settings prints no GLib or GTK
// warning, and every control the keyboard can reach has a name to read.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "features/auth/gui/sandbox_app_fixture.h"
#include "toolkit/core/gobject_ptr.h"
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

  tk::GObjectPtr<GSubprocess> _client;
  std::string _clientLog;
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

}  // namespace
}  // namespace vdl
