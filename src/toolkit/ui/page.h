#pragma once
// The base of every page a route shows. A page owns the controllers made for it
// and disposes them when it leaves its navigator (popped, replaced or removed);
// it may refuse the back action; it knows its route.
//
//   class SettingsPage : public vdl::tk::Page {
//    public:
//     explicit SettingsPage(std::shared_ptr<SettingsController> c) : _controller(own(c)) {
//       setWillPop([this]() -> vdl::tk::Task<bool> { co_return !_controller->busy(); });
//       auto& scaffold = *Gtk::make_managed<vdl::tk::Scaffold>();
//       add(scaffold);
//       ...
//     }
//   };

#include <gtkmm/eventbox.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "toolkit/core/lifetime.h"
#include "toolkit/core/task.h"

namespace vdl::tk {

class Route;
namespace detail {
struct RouteAccess;
}

class Page : public Gtk::EventBox {
 public:
  Page();
  ~Page() override;

  // The route showing this page; nullptr before it is pushed.
  Route* route() const { return _route; }
  // True once the page left its navigator (or was destroyed).
  bool hasLeft() const { return _lifetime.ended(); }
  // What the page's coroutines copy before a wait and check after it: the
  // watch ends when the page leaves its navigator or is destroyed. A navigator
  // makes its pages leave before it destroys them, so the watch has ended
  // before a derived page's destructor runs; a page destroyed outside a
  // navigator leaves from ~Page, and its coroutines must not resume meanwhile.
  Lifetime::Watch lifetime() const { return _lifetime.watch(); }

  // Asked by the back action; resolve to false to stay on the page.
  void setWillPop(std::function<Task<bool>()> handler) { _willPop = std::move(handler); }
  Task<bool> willPop();

  // Keeps `controller` for the page's life and disposes it (calls its
  // dispose(), when it has one) when the page leaves. Returns it.
  template <typename C>
  std::shared_ptr<C> own(std::shared_ptr<C> controller) {
    onLeave([controller] {
      if constexpr (requires { controller->dispose(); }) controller->dispose();
    });
    return controller;
  }
  // Runs `action` when the page leaves, in the order added. A page destroyed
  // without leaving a navigator runs them from ~Page, after the derived class
  // is gone: leave actions must not call back into the page.
  void onLeave(std::function<void()> action);

  // Resumes after the first frame that shows this page: true, or false when
  // the page left first.
  Task<bool> afterFirstFrame();

 private:
  friend struct detail::RouteAccess;
  void attach(Route* route) { _route = route; }
  void leave();

  Route* _route = nullptr;
  Lifetime _lifetime;
  std::function<Task<bool>()> _willPop;
  std::vector<std::function<void()>> _onLeave;
};

}  // namespace vdl::tk
