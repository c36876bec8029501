// A stand-in application library for the runner's tests. It records what the
// runner and the engine hand it (arguments, the window as it first shows, the
// lifecycle) and writes that as JSON to $VDL_FIXTURE_REPORT when it is
// detached; it closes its window after the first frame, ending the run.
#include <gtkmm/headerbar.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "toolkit/core/awaitables.h"
#include "toolkit/core/task.h"
#include "toolkit/ui/app_host.h"
#include "toolkit/ui/entry_point.h"
#include "toolkit/ui/frame_callbacks.h"

namespace {

class Fixture : public vdl::tk::AppLifecycleObserver {
 public:
  explicit Fixture(vdl::tk::AppHost& host) : _host(host) {
    _report["arguments"] = host.arguments();
    _report["states"] = nlohmann::json::array();
    host.addLifecycleObserver(*this);
  }

  void didChangeAppLifecycleState(vdl::tk::AppLifecycleState state) override {
    _report["states"].push_back(vdl::tk::lifecycleStateName(state));
    if (state != vdl::tk::AppLifecycleState::detached) return;
    if (const char* path = g_getenv("VDL_FIXTURE_REPORT")) std::ofstream(path) << _report.dump() << '\n';
    _host.removeLifecycleObserver(*this);
    delete this;
  }

  vdl::tk::Task<void> run() {
    // Start-up work before the root, as the application does with its settings.
    co_await vdl::tk::nextIdle();
    auto root = std::make_unique<Gtk::Label>("fixture");
    root->set_name("fixture_root");
    Gtk::Label& label = *root;
    _host.runApp(std::move(root));
    auto* window = dynamic_cast<Gtk::Window*>(label.get_toplevel());
    if (!window) co_return;
    _report["visibleWhenRootInstalled"] = window->get_visible();
    if (!co_await vdl::tk::afterFrame(label)) co_return;
    int width = 0;
    int height = 0;
    window->get_size(width, height);
    _report["visibleAfterFirstFrame"] = window->get_visible();
    _report["width"] = width;
    _report["height"] = height;
    _report["title"] = window->get_title();
    if (auto* bar = dynamic_cast<Gtk::HeaderBar*>(window->get_titlebar())) {
      _report["titlebar"] = "header";
      _report["headerTitle"] = bar->get_title();
      _report["closeButton"] = bar->get_show_close_button();
    } else {
      _report["titlebar"] = window->get_titlebar() ? "other" : "none";
    }
    window->close();
  }

 private:
  vdl::tk::AppHost& _host;
  nlohmann::json _report;
};

}  // namespace

extern "C" VDL_APP_EXPORT void vdl_app_entry_point(vdl::tk::AppHost* host) {
  auto* fixture = new Fixture(*host);
  vdl::tk::spawn(fixture->run());
}
