#include "toolkit/ui/engine.h"

#include <gmodule.h>
#include <gtkmm/container.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>

#include "toolkit/ui/container_app_host.h"
#include "toolkit/ui/entry_point.h"

namespace vdl::tk {

Engine::Engine(GtkContainer* view, std::vector<std::string> arguments, std::string libraryPath,
               std::function<void()> onRootInstalled)
    : _libraryPath(std::move(libraryPath)) {
  // The runner is plain C: make sure the C++ bindings know GTK's types before
  // the first wrapper is made.
  Gtk::Main::init_gtkmm_internals();
  _host = std::make_unique<ContainerAppHost>(*Glib::wrap(view), std::move(arguments));
  _host->setRootInstalledHandler(std::move(onRootInstalled));
}

Engine::~Engine() {
  detach();
  // The library stays loaded: code and objects from it (types, callbacks left
  // in GLib) may outlive the engine until the process ends.
}

void Engine::start() {
  if (_started) return;
  _started = true;
  // Symbols stay local: the library's own dependencies resolve it.
  _module = g_module_open(_libraryPath.c_str(), static_cast<GModuleFlags>(G_MODULE_BIND_LOCAL));
  if (!_module) {
    const std::string reason = g_module_error() ? g_module_error() : "unknown error";
    g_warning("cannot load the application library %s: %s", _libraryPath.c_str(), reason.c_str());
    showFailure("The application could not be started: its library could not be loaded.");
    return;
  }
  g_module_make_resident(_module);
  if (!g_module_symbol(_module, VDL_APP_ENTRY_POINT_SYMBOL, &_entryPoint) || !_entryPoint) {
    g_warning("the application library %s has no entry point %s", _libraryPath.c_str(),
              VDL_APP_ENTRY_POINT_SYMBOL);
    showFailure("The application could not be started: its library has no entry point.");
    return;
  }
  // Like an engine starting its isolate: the entry point runs once the
  // embedder's set-up (plugins, focus) is done.
  _startSource = g_idle_add_full(G_PRIORITY_HIGH_IDLE, &Engine::runEntryPoint, this, nullptr);
}

gboolean Engine::runEntryPoint(gpointer self) {
  auto* engine = static_cast<Engine*>(self);
  engine->_startSource = 0;
  if (engine->_host->detached()) return G_SOURCE_REMOVE;
  try {
    reinterpret_cast<VdlAppEntryPoint>(engine->_entryPoint)(engine->_host.get());
  } catch (...) {
    // Nothing may unwind into GTK's C frames. The failure's text may carry
    // data, so the log stays generic.
    g_warning("the application's entry point failed");
    if (!engine->_host->root()) engine->showFailure("The application could not be started.");
  }
  return G_SOURCE_REMOVE;
}

void Engine::detach() {
  if (_startSource) {
    g_source_remove(_startSource);
    _startSource = 0;
  }
  if (_host) _host->detach();
}

void Engine::showFailure(const std::string& message) {
  auto label = std::make_unique<Gtk::Label>(message);
  label->set_name("vdl_engine_failure");
  label->set_line_wrap(true);
  _host->runApp(std::move(label));
}

}  // namespace vdl::tk
