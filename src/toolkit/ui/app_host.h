#pragma once
// What the engine offers the application: its entry-point arguments, the place
// to install its root widget, and the application's lifecycle. GTK-free header.
//
// The application receives an AppHost in its entry point (toolkit/ui/entry_point.h)
// and keeps the pointer: the host lives until the application is detached (the
// view is destroyed or the program shuts down), and it notifies its lifecycle
// observers of `detached` before it destroys the root widget.
//
//   host->runApp(std::make_unique<RootWidget>(*host));
//   host->addLifecycleObserver(*this);      // remove it again in the destructor

#include <memory>
#include <string>
#include <vector>

namespace Gtk {
class Widget;
}

namespace vdl::tk {

enum class AppLifecycleState {
  resumed,   // shown and holding the keyboard focus
  inactive,  // shown without focus
  hidden,    // not shown (not yet mapped, minimised or on another workspace)
  detached,  // the engine has let go of the application; no frame follows
};

// "resumed", "inactive", "hidden", "detached".
const char* lifecycleStateName(AppLifecycleState state);

class AppLifecycleObserver {
 public:
  virtual ~AppLifecycleObserver() = default;
  // Called on every change of state, on the user-interface thread.
  virtual void didChangeAppLifecycleState(AppLifecycleState state) = 0;
};

class AppHost {
 public:
  virtual ~AppHost() = default;

  // The entry-point arguments: the command line without the program path.
  virtual const std::vector<std::string>& arguments() const = 0;

  // Installs the application's root widget in the view, replacing any earlier
  // root. The host owns the widget until it is replaced or the host detaches.
  // The view shows its first frame after the first root has been installed.
  virtual void runApp(std::unique_ptr<Gtk::Widget> root) = 0;

  // The installed root, or nullptr.
  virtual Gtk::Widget* root() const = 0;

  virtual AppLifecycleState lifecycleState() const = 0;
  // The observer must stay alive until it is removed; adding twice adds once.
  // Adding or removing observers during a notification is allowed.
  virtual void addLifecycleObserver(AppLifecycleObserver& observer) = 0;
  virtual void removeLifecycleObserver(AppLifecycleObserver& observer) = 0;
};

}  // namespace vdl::tk
