#pragma once
// An AppHost that installs the application's root in a GTK container: the
// engine uses it inside the view, and tests use it inside a plain window to run
// an application root without the runner:
//
//   Gtk::Window window;
//   vdl::tk::ContainerAppHost host(window, {});
//   vdl::tk::spawn(startApp(host));      // ends with host.runApp(...)
//
// The lifecycle state follows the container's toplevel window: hidden until it
// is mapped, then resumed or inactive with the window's focus, hidden again when
// minimised, and detached once detach() ran (or the host is destroyed).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/ui/app_host.h"

namespace Gtk {
class Container;
}

namespace vdl::tk {

class ContainerAppHost final : public AppHost {
 public:
  ContainerAppHost(Gtk::Container& container, std::vector<std::string> arguments);
  ~ContainerAppHost() override;
  ContainerAppHost(const ContainerAppHost&) = delete;
  ContainerAppHost& operator=(const ContainerAppHost&) = delete;

  const std::vector<std::string>& arguments() const override;
  void runApp(std::unique_ptr<Gtk::Widget> root) override;
  Gtk::Widget* root() const override;
  AppLifecycleState lifecycleState() const override;
  void addLifecycleObserver(AppLifecycleObserver& observer) override;
  void removeLifecycleObserver(AppLifecycleObserver& observer) override;

  // Notifies `detached`, then removes and destroys the root. Idempotent.
  void detach();
  bool detached() const;

  // Called after each runApp, once the root is in the container.
  void setRootInstalledHandler(std::function<void()> handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace vdl::tk
