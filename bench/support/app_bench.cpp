/*
 * Helpers for benchmarks that drive the real application screens: this process's resident memory,
 * giving up with status 1, waiting for a route on the navigator, starting GTK with a private
 * configuration folder, and SandboxApp, which owns a sandbox process, a window and the host
 * running the application. startToolkit has to run before a SandboxApp is built, because its
 * window is a GTK widget. After that, signInTo and then chooseFirstContext drive named widgets,
 * and each one waits for the route the next step starts from.
 */
#include "app_bench.h"

#include <errno.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <gtkmm/main.h>

#include <vector>

#include "app/verdalo_app.h"
#include "features/auth/auth_mode_configuration.h"
#include "toolkit/ui/container_app_host.h"
#include "toolkit/ui/navigator.h"
#include "toolkit/ui/route.h"
#include "toolkit/ui/testing/gui_driver.h"
#include "toolkit/ui/testing/run_until.h"

namespace vdl::bench {

double residentMiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  // The second field of statm is the resident size in pages, so it is multiplied by the page size.
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
  std::exit(1);
}

std::string currentRoute(VerdaloApp& app) {
  const tk::Route* route = app.navigator().current();
  return route ? route->name() : "";
}

void waitForRoute(VerdaloApp& app, const std::string& name) {
  if (!tk::testing::runUntil([&] { return currentRoute(app) == name; }, std::chrono::seconds(20)))
    fail("never reached " + name);
}

std::string startToolkit(const std::string& tag) {
  std::string config = "/tmp/vdl-" + tag + "-XXXXXX";
  // mkdtemp replaces the XXXXXX in the string's own buffer, so the returned path names the folder
  // it created.
  if (mkdtemp(config.data()) == nullptr) fail("no temporary folder");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("GDK_GL", "disable", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  if (!gtk_init_check(nullptr, nullptr)) fail("no display");
  Gtk::Main::init_gtkmm_internals();
  return config;
}

// _endpoint is declared after _sandbox, so the sandbox is started before its URL is read.
SandboxApp::SandboxApp() : _endpoint(_sandbox.url("/service.asmx")) {
  _window.set_default_size(1024, 720);
  _host = std::make_unique<tk::ContainerAppHost>(_window, std::vector<std::string>{});
  _host->runApp(std::make_unique<VerdaloApp>(*_host, AuthModeConfiguration::resolve(_endpoint, test::kCaFile)));
  _window.show();
  // The cast to a reference throws std::bad_cast if the host's root is not a VerdaloApp.
  _app = &dynamic_cast<VerdaloApp&>(*_host->root());
  if (!tk::testing::waitForWidget("login_submit", std::chrono::seconds(20))) fail("no login");
}

SandboxApp::~SandboxApp() {
  // The host is detached before the window is hidden. The members are then destroyed in reverse
  // order: host, window, sandbox.
  _host->detach();
  _window.hide();
}

void SandboxApp::signInTo(const char* user, const char* password, const std::string& company) {
  namespace driver = tk::testing;
  driver::enterText("login_username", user);
  driver::enterText("login_password", password);
  driver::click("login_submit");
  waitForRoute(*_app, "/companies");
  if (!driver::waitForWidget("company_" + company, std::chrono::seconds(20))) fail("no company choice");
  driver::click("company_" + company);
  waitForRoute(*_app, "/authorization/contexts");
}

void SandboxApp::chooseFirstContext(const std::string& home) {
  namespace driver = tk::testing;
  if (!driver::runUntil([] { return driver::isShown("select_authorized_1"); }, std::chrono::seconds(20)))
    fail("no contexts");
  driver::click("select_authorized_1");
  waitForRoute(*_app, home);
}

}  // namespace vdl::bench
