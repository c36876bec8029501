/*
 * Implements AppHost by placing the root widget in a given container and deriving the lifecycle
 * state from the container's toplevel window. Impl owns the root and the observers, plus a
 * ToplevelTracker that calls trackWindow whenever the toplevel changes. Every window signal
 * connected there leads to update, which tells the observers only when the computed state changes.
 * detach, run by the destructor at the latest, moves to detached and then drops the root and the
 * tracker; after that, runApp is refused.
 */
#include "toolkit/ui/container_app_host.h"

#include <gtkmm/container.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <optional>

#include "toolkit/ui/toplevel_tracker.h"

namespace vdl::tk {

const char* lifecycleStateName(AppLifecycleState state) {
  switch (state) {
    case AppLifecycleState::resumed:
      return "resumed";
    case AppLifecycleState::inactive:
      return "inactive";
    case AppLifecycleState::hidden:
      return "hidden";
    case AppLifecycleState::detached:
      return "detached";
  }
  // Reached only for a value outside the four enumerators, and such a value reads as detached.
  return "detached";
}

struct ContainerAppHost::Impl {
  Gtk::Container& container;
  std::vector<std::string> arguments;
  std::unique_ptr<Gtk::Widget> root;
  std::vector<AppLifecycleObserver*> observers;
  std::function<void()> rootInstalled;
  AppLifecycleState state = AppLifecycleState::hidden;
  bool detached = false;
  Gtk::Window* window = nullptr;
  std::optional<ToplevelTracker> toplevel;  // none once detached

  Impl(Gtk::Container& c, std::vector<std::string> args) : container(c), arguments(std::move(args)) {
    toplevel.emplace(container, [this](Gtk::Window* now, ToplevelTracker& tracker) { trackWindow(now, tracker); });
    update();
  }

  // Follows the container's toplevel window: its mapping, minimising and focus
  // decide the lifecycle state.
  void trackWindow(Gtk::Window* toplevelWindow, ToplevelTracker& tracker) {
    window = toplevelWindow;
    if (window) {
      // Returning false lets the event go on to the window's other handlers, and connecting with
      // after set to false runs this handler before the default one.
      const auto changed = [this](GdkEventAny*) -> bool {
        update();
        return false;
      };
      tracker.keep(window->signal_map_event().connect(changed, false));
      tracker.keep(window->signal_unmap_event().connect(changed, false));
      tracker.keep(window->signal_window_state_event().connect(
          [this](GdkEventWindowState*) -> bool {
            update();
            return false;
          },
          false));
      tracker.keep(window->property_is_active().signal_changed().connect([this] { update(); }));
      tracker.keep(window->signal_unmap().connect([this] { update(); }));
    }
    update();
  }

  // Checked in order: detached wins over everything. A missing, unmapped or iconified window gives
  // hidden. A mapped window that is not iconified is resumed if it is active, else inactive.
  AppLifecycleState computeState() const {
    if (detached) return AppLifecycleState::detached;
    if (!window || !window->get_mapped()) return AppLifecycleState::hidden;
    const auto gdkWindow = window->get_window();
    if (gdkWindow && (gdkWindow->get_state() & Gdk::WINDOW_STATE_ICONIFIED)) return AppLifecycleState::hidden;
    return window->is_active() ? AppLifecycleState::resumed : AppLifecycleState::inactive;
  }

  void update() { setState(computeState()); }

  void setState(AppLifecycleState next) {
    // Several connected signals may lead here for one change, so an equal state is dropped and
    // observers hear each transition once.
    if (next == state) return;
    state = next;
    // Observers may add or remove observers while being told.
    const auto snapshot = observers;
    for (auto* observer : snapshot) {
      if (std::find(observers.begin(), observers.end(), observer) != observers.end()) {
        observer->didChangeAppLifecycleState(next);
      }
    }
  }

  void removeRoot() {
    if (!root) return;
    // Moved out first so that root() returns null while the old widget is removed and destroyed.
    // It is taken out of the container only if it is still that container's child.
    auto old = std::move(root);
    if (old->get_parent() == &container) container.remove(*old);
    old.reset();
  }
};

ContainerAppHost::ContainerAppHost(Gtk::Container& container, std::vector<std::string> arguments)
    : _impl(std::make_unique<Impl>(container, std::move(arguments))) {}

ContainerAppHost::~ContainerAppHost() { detach(); }

const std::vector<std::string>& ContainerAppHost::arguments() const { return _impl->arguments; }

void ContainerAppHost::runApp(std::unique_ptr<Gtk::Widget> root) {
  if (!root) return;
  if (_impl->detached) {
    g_warning("runApp after the application was detached; the root is dropped");
    return;
  }
  _impl->removeRoot();
  _impl->root = std::move(root);
  _impl->container.add(*_impl->root);
  _impl->root->show();
  if (_impl->rootInstalled) _impl->rootInstalled();
}

Gtk::Widget* ContainerAppHost::root() const { return _impl->root.get(); }

AppLifecycleState ContainerAppHost::lifecycleState() const { return _impl->state; }

void ContainerAppHost::addLifecycleObserver(AppLifecycleObserver& observer) {
  auto& list = _impl->observers;
  if (std::find(list.begin(), list.end(), &observer) == list.end()) list.push_back(&observer);
}

void ContainerAppHost::removeLifecycleObserver(AppLifecycleObserver& observer) {
  auto& list = _impl->observers;
  list.erase(std::remove(list.begin(), list.end(), &observer), list.end());
}

void ContainerAppHost::detach() {
  if (_impl->detached) return;
  // Set before notifying, so computeState answers detached from here on, and window signals that
  // still arrive cannot change the state back.
  _impl->detached = true;
  _impl->setState(AppLifecycleState::detached);
  // Observers hear detached before the root goes, as AppHost promises.
  _impl->removeRoot();
  _impl->toplevel.reset();
  _impl->window = nullptr;
}

bool ContainerAppHost::detached() const { return _impl->detached; }

void ContainerAppHost::setRootInstalledHandler(std::function<void()> handler) {
  _impl->rootInstalled = std::move(handler);
}

}  // namespace vdl::tk
