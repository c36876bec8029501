#pragma once
// GUI test ground for the application: opens the display once per test program
// with a private configuration folder (so the settings file is the test's own),
// and runs the application's entry point in a plain window the way the engine
// does inside the runner's view.
//
//   vdl::testing::AppHarness app;                 // settings loaded, root shown
//   app.navigator().pushNamed("/settings");

#include <gtest/gtest.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/verdalo_app.h"
#include "features/settings/json_file_preference_store.h"
#include "toolkit/ui/container_app_host.h"
#include "toolkit/ui/entry_point.h"
#include "toolkit/ui/navigator.h"
#include "toolkit/ui/testing/gui_driver.h"

namespace vdl::testing {

class AppGuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Before GTK or the settings look the folder up (GLib caches it).
    char pattern[] = "/tmp/vdl-gui-config-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    configHome() = pattern;
    setenv("XDG_CONFIG_HOME", pattern, 1);
    setenv("GDK_GL", "disable", 0);
    setenv("NO_AT_BRIDGE", "1", 0);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display: run under Xvfb (scripts/test.sh)";
    Gtk::Main::init_gtkmm_internals();
  }
  void TearDown() override { std::filesystem::remove_all(configHome()); }

  static std::string& configHome() {
    static std::string path;
    return path;
  }
};

inline ::testing::Environment* const kAppGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppGuiEnvironment);

// The settings file the application reads and writes in these tests.
inline std::string settingsFile() { return JsonFilePreferenceStore::defaultPath(); }

class AppHarness {
 public:
  AppHarness(int width = 1280, int height = 720) {
    _window.set_default_size(width, height);
    _host = std::make_unique<tk::ContainerAppHost>(_window, std::vector<std::string>{});
    vdl_app_entry_point(_host.get());
    _window.show();
    EXPECT_TRUE(tk::testing::runUntil([this] { return _host->root() != nullptr; }));
    EXPECT_TRUE(tk::testing::runUntil([this] { return _window.get_mapped(); }));
  }
  ~AppHarness() {
    _host->detach();
    _window.hide();
    tk::testing::runPending();
  }

  Gtk::Window& window() { return _window; }
  tk::ContainerAppHost& host() { return *_host; }
  VerdaloApp& app() { return dynamic_cast<VerdaloApp&>(*_host->root()); }
  tk::Navigator& navigator() { return app().navigator(); }

 private:
  Gtk::Window _window;
  std::unique_ptr<tk::ContainerAppHost> _host;
};

}  // namespace vdl::testing
