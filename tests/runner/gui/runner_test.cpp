// Runs copies of verdalo_app whose lib/ holds the toolkit and a stand-in
// application that reports what it was handed, on a private X server (one test
// pretends the window manager is GNOME Shell, which must not leak into others).
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "toolkit/core/gobject_ptr.h"
#include "toolkit/ui/testing/run_until.h"

// Last: Xlib defines macros that clash with ordinary names.
#include <gdk/gdkx.h>

namespace vdl::tk {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// SetUp fails every test with a build hint when this file is absent; the bundle exposes it as
// lib/libapp.so.
const std::string kFixtureLibrary = VDL_BINARY_ROOT "/tests/runner/fixture_app/librunner_fixture_app.so";

// exitStatus stays -1 when the program did not start, was killed or did not exit normally. report
// stays null without a valid JSON file, which the tests catch with is_object.
struct AppRun {
  int exitStatus = -1;
  Json report;
};

class RunnerTest : public ::testing::Test {
 protected:
  // Starts one Xvfb for the whole suite, then builds a bundle: a private, executable copy of
  // verdalo_app next to a lib/ folder whose libtoolkit.so and libapp.so are symlinks, the latter
  // pointing at the fixture.
  static void SetUpTestSuite() {
    GErrorPtr error;
    xserver = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, error.out(), "Xvfb", "-displayfd", "1", "-screen",
                               "0", "1920x1080x24", "-nolisten", "tcp", nullptr);
    ASSERT_NE(xserver, nullptr) << error.message();
    // Xvfb writes its display number once it accepts clients.
    GDataInputStream* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(xserver));
    GCharPtr number(g_data_input_stream_read_line(lines, nullptr, nullptr, nullptr));
    // Only the display number line is needed, so the stream is released right after reading it.
    g_object_unref(lines);
    ASSERT_TRUE(number) << "Xvfb did not start";
    display = ":" + number.str();

    bundle = GCharPtr(g_dir_make_tmp("vdl-runner-XXXXXX", nullptr)).str();
    const std::string lib = bundle + "/lib";
    g_mkdir(lib.c_str(), 0700);
    GObjectPtr<GFile> source = GObjectPtr<GFile>::adopt(g_file_new_for_path(VDL_BUNDLE_DIR "/verdalo_app"));
    GObjectPtr<GFile> target = GObjectPtr<GFile>::adopt(g_file_new_for_path((bundle + "/verdalo_app").c_str()));
    ASSERT_TRUE(g_file_copy(source.get(), target.get(), G_FILE_COPY_OVERWRITE, nullptr, nullptr, nullptr,
                            error.out()))
        << error.message();
    // Makes the copy executable by its owner, whatever permissions the copy kept.
    g_chmod((bundle + "/verdalo_app").c_str(), 0700);
    ASSERT_EQ(symlink(VDL_BUNDLE_DIR "/lib/libtoolkit.so", (lib + "/libtoolkit.so").c_str()), 0);
    ASSERT_EQ(symlink(kFixtureLibrary.c_str(), (lib + "/libapp.so").c_str()), 0);
  }

  // Entries are removed deepest first, ending with the bundle itself through the empty suffix,
  // because g_remove deletes a directory only once it is empty; entries that were never written
  // just fail, and the result is ignored.
  static void TearDownTestSuite() {
    if (xserver) {
      g_subprocess_force_exit(xserver);
      g_subprocess_wait(xserver, nullptr, nullptr);
      g_clear_object(&xserver);
    }
    if (!bundle.empty()) {
      for (const char* name : {"/lib/libtoolkit.so", "/lib/libapp.so", "/verdalo_app", "/report-0.json",
                               "/report-1.json", "/lib", ""}) {
        g_remove((bundle + name).c_str());
      }
    }
  }

  void SetUp() override {
    ASSERT_TRUE(g_file_test(kFixtureLibrary.c_str(), G_FILE_TEST_EXISTS))
        << "build the runner_fixture_app target (tests/runner/fixture_app)";
  }

  // Each slot has its own report file, so instances running together write to different paths. The
  // old report is deleted first, so a run that writes none cannot reuse a stale one. The inherited
  // environment is overridden only to force X11 on the private display.
  static GSubprocess* start(const std::vector<std::string>& arguments, int slot) {
    GObjectPtr<GSubprocessLauncher> launcher =
        GObjectPtr<GSubprocessLauncher>::adopt(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE));
    g_subprocess_launcher_setenv(launcher.get(), "DISPLAY", display.c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher.get(), "GDK_GL", "disable", TRUE);
    g_subprocess_launcher_setenv(launcher.get(), "GDK_BACKEND", "x11", TRUE);
    g_subprocess_launcher_unsetenv(launcher.get(), "WAYLAND_DISPLAY");
    const std::string report = reportPath(slot);
    g_remove(report.c_str());
    g_subprocess_launcher_setenv(launcher.get(), "VDL_FIXTURE_REPORT", report.c_str(), TRUE);
    // argv[0] must be the full path of the bundle copy because spawnv does not search PATH;
    // program must outlive the spawn.
    std::vector<const char*> argv{"verdalo_app"};
    const std::string program = bundle + "/verdalo_app";
    argv[0] = program.c_str();
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    GErrorPtr error;
    GSubprocess* process = g_subprocess_launcher_spawnv(launcher.get(), argv.data(), error.out());
    // EXPECT, because ASSERT cannot be used in a function that returns a pointer; finish copes
    // with null.
    EXPECT_NE(process, nullptr) << error.message();
    return process;
  }

  // Waits up to 60 s for the program to end by itself, pumping the context so the async callback
  // can set done; on timeout it kills the process, waits 10 s more and records a failure. parse
  // with exceptions off turns a truncated file into a discarded value that is_object rejects.
  static AppRun finish(GSubprocess* process, int slot) {
    AppRun run;
    if (!process) return run;
    bool done = false;
    g_subprocess_wait_async(
        process, nullptr, [](GObject*, GAsyncResult*, gpointer flag) { *static_cast<bool*>(flag) = true; }, &done);
    if (!testing::runUntil([&] { return done; }, 60s)) {
      g_subprocess_force_exit(process);
      testing::runUntil([&] { return done; }, 10s);
      ADD_FAILURE() << "verdalo_app did not end by itself";
    }
    // A killed process ended by a signal, so its status becomes -1 here.
    run.exitStatus = g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process) : -1;
    g_object_unref(process);
    std::ifstream file(reportPath(slot));
    if (file) run.report = Json::parse(file, nullptr, false);
    return run;
  }

  // Always slot 0, so consecutive runs reuse report-0.json, which start clears first.
  static AppRun runApp(const std::vector<std::string>& arguments) { return finish(start(arguments, 0), 0); }

  static std::string reportPath(int slot) { return bundle + "/report-" + std::to_string(slot) + ".json"; }

  static inline GSubprocess* xserver = nullptr;
  static inline std::string display;
  static inline std::string bundle;
};

// The empty case shows the program path is not passed on; the second shows a value with a space
// arrives as one argument.
TEST_F(RunnerTest, HandsOverTheArgumentsWithoutTheProgramPath) {
  const std::vector<std::vector<std::string>> cases = {{}, {"--first", "second value"}};
  for (const auto& arguments : cases) {
    const AppRun run = runApp(arguments);
    EXPECT_EQ(run.exitStatus, 0);
    ASSERT_TRUE(run.report.is_object()) << "no report";
    EXPECT_EQ(run.report["arguments"].get<std::vector<std::string>>(), arguments);
  }
}

// The fixture sets neither the size nor the title, so both come from the program under test.
TEST_F(RunnerTest, ShowsA1280By720WindowOnlyAfterTheFirstFrame) {
  const AppRun run = runApp({});
  EXPECT_EQ(run.exitStatus, 0);
  ASSERT_TRUE(run.report.is_object());
  EXPECT_EQ(run.report["visibleWhenRootInstalled"], false);
  EXPECT_EQ(run.report["visibleAfterFirstFrame"], true);
  EXPECT_EQ(run.report["width"], 1280);
  EXPECT_EQ(run.report["height"], 720);
  // No window manager here, so not GNOME Shell: a traditional title bar.
  EXPECT_EQ(run.report["titlebar"], "none");
  EXPECT_EQ(run.report["title"], "verdalo_app");
  const auto states = run.report["states"].get<std::vector<std::string>>();
  ASSERT_FALSE(states.empty());
  const auto heard = [&](const char* state) { return std::find(states.begin(), states.end(), state) != states.end(); };
  EXPECT_TRUE(heard("inactive") || heard("resumed")) << "the application hears that its window is shown";
  // The fixture writes its report when it hears detached, so nothing can follow that state in the
  // file.
  EXPECT_EQ(states.back(), "detached");
}

// Both processes start before either is waited for, so they share the display at the same time;
// the distinct slots and arguments tell the two reports apart.
TEST_F(RunnerTest, TwoInstancesStartedTogetherEachOpenTheirWindow) {
  GSubprocess* first = start({"one"}, 0);
  GSubprocess* second = start({"two"}, 1);
  const AppRun a = finish(first, 0);
  const AppRun b = finish(second, 1);
  EXPECT_EQ(a.exitStatus, 0);
  EXPECT_EQ(b.exitStatus, 0);
  ASSERT_TRUE(a.report.is_object() && b.report.is_object());
  EXPECT_EQ(a.report["arguments"], Json::array({"one"}));
  EXPECT_EQ(b.report["arguments"], Json::array({"two"}));
  EXPECT_EQ(a.report["visibleAfterFirstFrame"], true);
  EXPECT_EQ(b.report["visibleAfterFirstFrame"], true);
}

// Publishes a window-manager check window named "GNOME Shell" on the root
// window, as that window manager does (EWMH _NET_SUPPORTING_WM_CHECK).
class FakeGnomeShell {
 public:
  // Opens its own GDK connection to the test display; if that fails, ready() is false and the
  // destructor does nothing.
  explicit FakeGnomeShell(const std::string& name) {
    gdk_set_allowed_backends("x11");
    _display = gdk_display_open(name.c_str());
    if (!_display) return;
    GdkWindowAttr attributes{};
    attributes.window_type = GDK_WINDOW_TOPLEVEL;
    attributes.wclass = GDK_INPUT_OUTPUT;
    attributes.width = 1;
    attributes.height = 1;
    GdkScreen* screen = gdk_display_get_default_screen(_display);
    // A 1x1 window that is never shown; only its X id is used.
    _check = gdk_window_new(gdk_screen_get_root_window(screen), &attributes, 0);
    const gulong xid = gdk_x11_window_get_xid(_check);
    const GdkAtom wmCheck = gdk_atom_intern_static_string("_NET_SUPPORTING_WM_CHECK");
    const GdkAtom windowType = gdk_atom_intern_static_string("WINDOW");
    // The id goes on the root window and on the check window itself, one 32-bit item each, as EWMH
    // expects of a running window manager.
    gdk_property_change(gdk_screen_get_root_window(screen), wmCheck, windowType, 32, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(&xid), 1);
    gdk_property_change(_check, wmCheck, windowType, 32, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(&xid), 1);
    const char name_[] = "GNOME Shell";
    gdk_property_change(_check, gdk_atom_intern_static_string("_NET_WM_NAME"),
                        gdk_atom_intern_static_string("UTF8_STRING"), 8, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(name_), sizeof name_ - 1);
    // Sends the property changes to the server before the program starts and reads them.
    gdk_display_flush(_display);
  }
  ~FakeGnomeShell() {
    if (!_display) return;
    GdkScreen* screen = gdk_display_get_default_screen(_display);
    // Deleting the root property restores a display without a window manager for later tests in
    // the suite.
    gdk_property_delete(gdk_screen_get_root_window(screen),
                        gdk_atom_intern_static_string("_NET_SUPPORTING_WM_CHECK"));
    gdk_window_destroy(_check);
    gdk_display_flush(_display);
    gdk_display_close(_display);
  }
  bool ready() const { return _display != nullptr; }

 private:
  GdkDisplay* _display = nullptr;
  GdkWindow* _check = nullptr;
};

// The shell exists before runApp and lasts until the test ends, so the program finds it when it
// starts; the size must stay 1280 by 720 with the header bar too.
TEST_F(RunnerTest, UnderGnomeShellTheWindowHasAHeaderBarWithACloseButton) {
  FakeGnomeShell shell(display);
  ASSERT_TRUE(shell.ready());
  const AppRun run = runApp({});
  EXPECT_EQ(run.exitStatus, 0);
  ASSERT_TRUE(run.report.is_object());
  EXPECT_EQ(run.report["titlebar"], "header");
  EXPECT_EQ(run.report["headerTitle"], "verdalo_app");
  EXPECT_EQ(run.report["closeButton"], true);
  EXPECT_EQ(run.report["width"], 1280);
  EXPECT_EQ(run.report["height"], 720);
}

}  // namespace
}  // namespace vdl::tk
