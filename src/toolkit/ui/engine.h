#pragma once
// Internal to the view: loads the application library and runs its entry point
// with a host that installs the root inside the view.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vdl::tk {

class ContainerAppHost;

class Engine {
 public:
  Engine(GtkContainer* view, std::vector<std::string> arguments, std::string libraryPath,
         std::function<void()> onRootInstalled);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Loads the library now and calls its entry point on the next main-loop turn.
  // A library that cannot be loaded, or lacks the entry point, is reported and
  // an error screen is shown instead.
  void start();
  // Tells the application it is detached and destroys its root.
  void detach();

  ContainerAppHost& host() { return *_host; }

 private:
  static gboolean runEntryPoint(gpointer self);
  void showFailure(const std::string& message);

  std::unique_ptr<ContainerAppHost> _host;
  std::string _libraryPath;
  GModule* _module = nullptr;
  void* _entryPoint = nullptr;
  guint _startSource = 0;
  bool _started = false;
};

}  // namespace vdl::tk
