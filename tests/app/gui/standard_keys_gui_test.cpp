// The desktop's standard keys at the window level: which presses they are,
// Ctrl+Q ending the real program, the shortcuts window in the current language
// and F10 opening the app menu of the page shown.
#include <gdk/gdkkeysyms.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <optional>
#include <string>

#include "app/gui/app_harness.h"
#include "app/standard_keys.h"
#include "model/session/access_context.h"
#include "features/settings/settings_controller.h"
#include "toolkit/core/gobject_ptr.h"

namespace vdl {
namespace {

using namespace tk::testing;
using vdl::testing::AppHarness;

// Each row pairs a key value and modifier state with the StandardKey that standardKeyOf must
// report, or none. Caps lock (GDK_LOCK_MASK) and num lock (GDK_MOD2_MASK) still let Ctrl+Q match.
// An extra Shift or Alt (GDK_MOD1_MASK) rejects it, and so do Shift on F10 and Ctrl on F1. Ctrl+?
// matches with or without Shift, while Shift+? alone is plain typing. Alt+Left and Escape must
// come back as none, so those presses stay with whoever else handles them.
TEST(StandardKeyTest, TellsTheStandardKeysFromOtherPresses) {
  struct Case {
    unsigned keyval;
    unsigned state;
    std::optional<StandardKey> expected;
  };
  const Case cases[] = {
      {GDK_KEY_q, GDK_CONTROL_MASK, StandardKey::quit},
      {GDK_KEY_Q, GDK_CONTROL_MASK | GDK_LOCK_MASK, StandardKey::quit},  // caps lock on
      {GDK_KEY_q, GDK_CONTROL_MASK | GDK_MOD2_MASK, StandardKey::quit},  // num lock on
      {GDK_KEY_q, 0, std::nullopt},
      {GDK_KEY_Q, GDK_CONTROL_MASK | GDK_SHIFT_MASK, std::nullopt},
      {GDK_KEY_q, GDK_CONTROL_MASK | GDK_MOD1_MASK, std::nullopt},
      {GDK_KEY_F10, 0, StandardKey::appMenu},
      {GDK_KEY_F10, GDK_SHIFT_MASK, std::nullopt},
      {GDK_KEY_F1, 0, StandardKey::shortcuts},
      {GDK_KEY_F1, GDK_CONTROL_MASK, std::nullopt},
      {GDK_KEY_question, GDK_CONTROL_MASK | GDK_SHIFT_MASK, StandardKey::shortcuts},
      {GDK_KEY_question, GDK_CONTROL_MASK, StandardKey::shortcuts},
      {GDK_KEY_question, GDK_SHIFT_MASK, std::nullopt},  // typing "?" in a field
      {GDK_KEY_Left, GDK_MOD1_MASK, std::nullopt},        // back: the navigator's
      {GDK_KEY_Escape, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    // The failure message names the key and prints the state in hex, so a failing row can be
    // found. With GDK's Shift = 1 and Control = 4, Ctrl+Shift prints as 5.
    EXPECT_EQ(standardKeyOf(c.keyval, c.state), c.expected)
        << gdk_keyval_name(c.keyval) << " with state " << std::hex << c.state;
  }
}

// SettingsController is one shared instance for the whole program, so the language is reset to
// pt-PT before and after each test; otherwise a language switched inside one test would carry into
// the next.
class StandardKeysGuiTest : public ::testing::Test {
 protected:
  // runUntilComplete drives the returned task to its end, so the language change has finished
  // before the test builds its harness.
  void SetUp() override { tk::runUntilComplete(SettingsController::instance().setLanguage("pt-PT")); }
  void TearDown() override { tk::runUntilComplete(SettingsController::instance().setLanguage("pt-PT")); }
};


// Each round switches the language while the app is already open and then opens the shortcuts
// window. This shows the window is built in the language current at that moment, not the one at
// start-up. The rounds cover both F1 and Ctrl+Shift+?.
TEST_F(StandardKeysGuiTest, ShortcutsWindowOpensInTheCurrentLanguage) {
  AppHarness app;
  struct Case {
    const char* language;
    unsigned keyval;
    unsigned state;
    const char* windowTitle;
    const char* quitTitle;
  };
  const Case cases[] = {
      {"pt-PT", GDK_KEY_F1, 0, "Atalhos de teclado", "Sair da aplicação"},
      {"en", GDK_KEY_question, GDK_CONTROL_MASK | GDK_SHIFT_MASK, "Keyboard Shortcuts", "Quit the application"},
      {"de", GDK_KEY_F1, 0, "Tastenkürzel", "Anwendung beenden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    tk::runUntilComplete(SettingsController::instance().setLanguage(c.language));
    pressKey(app.window(), c.keyval, c.state);
    // This is an ASSERT rather than an EXPECT because the requireWidget cast below needs the
    // window to exist.
    ASSERT_NE(waitForWidget("shortcuts_window"), nullptr);
    auto& window = dynamic_cast<Gtk::Window&>(requireWidget("shortcuts_window"));
    EXPECT_EQ(window.get_title(), c.windowTitle);
    // The shortcuts window must be transient for the app's own window, not a free-standing one.
    EXPECT_EQ(window.get_transient_for(), &app.window());
    EXPECT_EQ(widgetText("shortcut_quit"), c.quitTitle);
    // The key column is expected to read the same in every language.
    EXPECT_EQ(widgetText("shortcut_shortcuts_keys"), "Ctrl+? / F1");
    for (const char* key : {"shortcut_app_menu", "shortcut_shortcuts", "shortcut_back", "shortcut_close"}) {
      EXPECT_NE(findWidget(key), nullptr) << key;
    }
    // Escape closes it, as it closes every dialog.
    pressKey(window, GDK_KEY_Escape);
    // Waiting until the window is hidden means the next round starts with no shortcuts window
    // shown. The title checked there then belongs to a window opened under the new language.
    ASSERT_TRUE(runUntil([] { return !isShown("shortcuts_window"); }));
  }
}

TEST_F(StandardKeysGuiTest, F10OpensTheAppMenuOfThePageShown) {
  AppHarness app;
  // The login page has no app menu: F10 leaves it alone; the shortcuts window
  // opened after it shows that the press was handled.
  pressKey(app.window(), GDK_KEY_F10);
  pressKey(app.window(), GDK_KEY_F1);
  ASSERT_NE(waitForWidget("shortcuts_window"), nullptr);
  // The settings entry of an app menu is not shown, so F10 opened nothing on the login page.
  EXPECT_FALSE(isShown("vdl_menu_item_settings"));
  // The shortcuts window is hidden before the page changes, so it no longer sits over the app
  // window.
  dynamic_cast<Gtk::Window&>(requireWidget("shortcuts_window")).hide();

  // The pushed page carries an app menu. The test waits for that menu by name before pressing F10,
  // so the key reaches a page that has one.
  auto pushed = app.navigator().pushNamed("/companies", std::vector<AccessContextPtr>{});
  ASSERT_NE(waitForWidget("app_menu"), nullptr);
  pressKey(app.window(), GDK_KEY_F10);
  ASSERT_NE(waitForWidget("vdl_menu_item_settings"), nullptr);
  activateMenuItem("vdl_menu_item_settings");
  // Choosing Settings opens the settings page, recognised by its save button.
  ASSERT_NE(waitForWidget("settings_save"), nullptr);
}

// The real program: the window shows, Ctrl+Q (a real key through the X
// server) closes it and the process ends with status 0.
TEST(StandardKeysProgramTest, CtrlQClosesTheWindowAndEndsTheProgram) {
  // The child program and xdotool both need the same X server as this test.
  const char* display = g_getenv("DISPLAY");
  ASSERT_NE(display, nullptr);
  tk::GObjectPtr<GSubprocessLauncher> launcher = tk::GObjectPtr<GSubprocessLauncher>::adopt(
      g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  // Leak detection is off in the child because a leak report would turn a clean exit into a
  // non-zero status.
  g_subprocess_launcher_setenv(launcher.get(), "ASAN_OPTIONS", "detect_leaks=0", TRUE);
  tk::GErrorPtr error;
  tk::GObjectPtr<GSubprocess> program = tk::GObjectPtr<GSubprocess>::adopt(
      g_subprocess_launcher_spawn(launcher.get(), error.out(), VDL_BUNDLE_DIR "/verdalo_app", nullptr));
  ASSERT_TRUE(program) << error.message();
  // For a local process, GSubprocess's identifier is its pid as text. It limits the window search
  // to this process.
  const std::string pid = g_subprocess_get_identifier(program.get());

  // Runs xdotool under "timeout 60", so a --sync wait that never ends is cut off. Returns whether
  // it exited with status 0, together with its standard output.
  auto xdotool = [](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"timeout", "60", "xdotool"});
    std::vector<const gchar*> argv;
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    tk::GCharPtr out;
    gint status = -1;
    g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, out.out(),
                 nullptr, &status, nullptr);
    return std::make_pair(g_spawn_check_wait_status(status, nullptr), out.str());
  };
  // --sync waits until a visible window of this pid, whose name matches the whole pattern, exists.
  // The window ids are printed one per line.
  const auto [found, windows] = xdotool({"search", "--sync", "--onlyvisible", "--pid", pid, "--name", "^verdalo_app$"});
  // The program is killed before the assertion returns from the test, so a failure does not leave
  // it running.
  if (!found) g_subprocess_force_exit(program.get());
  ASSERT_TRUE(found) << "the window never showed";
  const std::string window = windows.substr(0, windows.find('\n'));
  ASSERT_TRUE(xdotool({"windowfocus", "--sync", window}).first);
  // --clearmodifiers releases any held modifiers, so the X server sees exactly Ctrl+Q.
  ASSERT_TRUE(xdotool({"key", "--clearmodifiers", "ctrl+q"}).first);

  bool ended = false;
  // The capture-less lambda converts to a plain C callback. It only runs while a main loop turns,
  // which runUntil below provides.
  g_subprocess_wait_async(program.get(), nullptr, [](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; },
                          &ended);
  const bool exited = runUntil([&] { return ended; }, std::chrono::seconds(30));
  if (!exited) g_subprocess_force_exit(program.get());
  ASSERT_TRUE(exited) << "Ctrl+Q did not end the program";
  // The process must end by exiting, not by a signal, and with status 0.
  EXPECT_TRUE(g_subprocess_get_if_exited(program.get()));
  EXPECT_EQ(g_subprocess_get_exit_status(program.get()), 0);
}

}  // namespace
}  // namespace vdl
