#pragma once
// What the benchmarks that drive the real screens share: the resident set,
// how they give up, waiting for a route, and the application signed in to the
// sandbox.
//
//   vdl::bench::startToolkit("guide-bench");
//   vdl::bench::SandboxApp session;
//   session.signInTo("rui.costa", "rui.demo", "507918264");
//   session.chooseFirstContext("/transporter/manager");

#include <gtkmm/window.h>

#include <memory>
#include <string>

#include "support/sandbox_process.h"

namespace vdl {
class VerdaloApp;
namespace tk {
class ContainerAppHost;
}  // namespace tk
}  // namespace vdl

namespace vdl::bench {

// Resident memory of this process, in MiB.
double residentMiB();
// Prints "<program>: WHAT" and exits with status 1.
[[noreturn]] void fail(const std::string& what);
// The name of the route on top of the application's navigator ("" when none).
std::string currentRoute(VerdaloApp& app);
// Runs the main loop until NAME is on top, or fails after 20 s.
void waitForRoute(VerdaloApp& app, const std::string& name);

// A private configuration folder named after TAG (returned), no GL and no
// accessibility bridge, and GTK started on the display; fails without one.
std::string startToolkit(const std::string& tag);

// The application in a 1024x720 window against a sandbox of its own on
// loopback, on its login screen.
class SandboxApp {
 public:
  SandboxApp();
  ~SandboxApp();
  SandboxApp(const SandboxApp&) = delete;
  SandboxApp& operator=(const SandboxApp&) = delete;

  VerdaloApp& app() { return *_app; }
  Gtk::Window& window() { return _window; }
  const std::string& endpoint() const { return _endpoint; }

  // Signs in and chooses COMPANY: the contexts screen is on top.
  void signInTo(const char* user, const char* password, const std::string& company);
  // Chooses the first authorized context and waits for its HOME route.
  void chooseFirstContext(const std::string& home);

 private:
  test::SandboxProcess _sandbox;
  std::string _endpoint;
  Gtk::Window _window;
  std::unique_ptr<tk::ContainerAppHost> _host;
  VerdaloApp* _app = nullptr;
};

}  // namespace vdl::bench
