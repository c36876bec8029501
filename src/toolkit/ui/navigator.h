#pragma once
// A stack of routes shown one at a time, navigated by route name. GTK-free
// header: the navigator owns its widget; put widget() where the pages belong.
//
//   vdl::tk::Navigator::Options options;
//   options.initialRoute = "/";
//   options.onGenerateRoute = [&](const vdl::tk::RouteSettings& s) -> vdl::tk::RoutePtr {...};
//   options.onUnknownRoute = [&](const vdl::tk::RouteSettings& s) { return notFound(s); };
//   options.pageWrapper = [&](Gtk::Widget& page) { SessionScope::provide(page, ...); };
//   vdl::tk::Navigator navigator(std::move(options));
//   box.pack_start(navigator.widget());
//
// From any widget inside a page:
//
//   auto& nav = vdl::tk::Navigator::of(*this);
//   std::any result = co_await nav.pushNamed("/settings");       // waits until popped
//   nav.pushReplacementNamed("/authorization/contexts");          // result not awaited
//   co_await nav.maybePop();                                      // the back action
//   nav.pushNamedAndRemoveUntil("/", vdl::tk::Navigator::removeAll());
//   if (nav.isCurrent(route)) ...
//
// The back action (maybePop) is triggered by Alt+Left, the Back key and the
// mouse's back button (button 8) in the navigator's window, and by the back
// button of a page's AppBar; Escape is left to popups, menus and dialogs. It asks the current page's
// willPop handler (vdl::tk::Page::setWillPop), which may refuse; it never pops
// the first route.
//
// Pages that leave the stack leave at once (their controllers are disposed) and
// are destroyed on the next main-loop turn, so a page may navigate away from
// inside its own signal handlers. Results of push() are delivered on the next
// main-loop turn as well; a push whose route is removed without a result
// completes with an empty std::any, as do pending pushes when the navigator is
// destroyed (check that your widget still exists after awaiting).
//
// Transient messages (message_bar.h) show over the navigator's pages: its
// widget carries the window's MessageHost.
//
// A page just shown ignores the rest of a click sequence or a held key that
// began before it was shown (page_change_guard.h), so a double-click or a held
// Enter never acts on the next page.
//
// The navigator notifies its listeners after every change of the stack.

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/listenable.h"
#include "toolkit/core/pending.h"
#include "toolkit/ui/route.h"

namespace Gtk {
class Widget;
}

namespace vdl::tk {

class Navigator : public Listenable {
 public:
  using RouteFactory = std::function<RoutePtr(const RouteSettings& settings)>;

  struct Options {
    // Pushed when the navigator is created; empty pushes nothing.
    std::string initialRoute = "/";
    // Turns a requested name into a route, or nullptr for a name it does not know.
    RouteFactory onGenerateRoute;
    // Asked when onGenerateRoute gives nullptr; must give a route.
    RouteFactory onUnknownRoute;
    // Called with every new page before it is shown (attach scopes here).
    std::function<void(Gtk::Widget& page)> pageWrapper;
  };

  explicit Navigator(Options options);
  ~Navigator() override;
  Navigator(const Navigator&) = delete;
  Navigator& operator=(const Navigator&) = delete;

  // The widget that shows the current page (owned by the navigator).
  Gtk::Widget& widget();

  // The navigator whose widget holds `widget`; of() throws std::logic_error when
  // there is none.
  static Navigator* maybeOf(Gtk::Widget& widget);
  static Navigator& of(Gtk::Widget& widget);

  // Builds the route for a name: onGenerateRoute, else onUnknownRoute; throws
  // std::invalid_argument when neither gives a route.
  RoutePtr generate(const RouteSettings& settings) const;

  // Each push shows the new route now and gives the result the route will be
  // popped with (awaiting it is optional; .task() gives it as a Task).
  Pending<std::any> push(RoutePtr route);
  Pending<std::any> pushNamed(std::string name, std::any arguments = {});
  // Replaces the current route; the replaced route's push completes with `result`.
  Pending<std::any> pushReplacementNamed(std::string name, std::any arguments = {}, std::any result = {});
  // Pushes, then removes the routes below it from the top down until `until`
  // keeps one.
  Pending<std::any> pushNamedAndRemoveUntil(std::string name, RoutePredicate until, std::any arguments = {});

  // Pops the current route with `result`; does nothing when it is the only one.
  void pop(std::any result = {});

  // The back action: asks the current page, then pops. Starts at once; gives
  // true when it popped, false when there was nothing to pop, the page refused,
  // or a back action was already waiting for the page's answer.
  Pending<bool> maybePop(std::any result = {});

  bool canPop() const;
  bool isCurrent(const Route& route) const;
  const Route* current() const;
  // The routes from the bottom up, and their names (diagnostics and tests).
  std::vector<const Route*> routes() const;
  std::vector<std::string> routeNames() const;

  // The predicate that removes every route below.
  static RoutePredicate removeAll();

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace vdl::tk
