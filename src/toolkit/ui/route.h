#pragma once
// A route: one entry of a Navigator's stack. It carries the name and argument
// it was requested with and builds its page widget when the navigator shows it
// (every navigation creates a new route, so every page is built anew).
// GTK-free header.
//
//   auto route = vdl::tk::Route::create({"/settings", {}}, [](vdl::tk::Route& r) {
//     return std::make_unique<SettingsPage>(r);
//   });
//   co_await vdl::tk::Navigator::of(*this).push(route);

#include <any>
#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Widget;
}

namespace vdl::tk {

class Navigator;
namespace detail {
struct RouteAccess;
}

// What a route was requested with: its name and an optional argument.
struct RouteSettings {
  std::string name;
  std::any arguments;
};

class Route {
 public:
  // Builds the page; called once, when the route is pushed. The widget should
  // be a vdl::tk::Page to own controllers and to refuse the back action.
  using PageBuilder = std::function<std::unique_ptr<Gtk::Widget>(Route& route)>;

  Route(RouteSettings settings, PageBuilder builder);
  static std::shared_ptr<Route> create(RouteSettings settings, PageBuilder builder);
  virtual ~Route();
  Route(const Route&) = delete;
  Route& operator=(const Route&) = delete;

  const RouteSettings& settings() const { return _settings; }
  const std::string& name() const { return _settings.name; }
  const std::any& arguments() const { return _settings.arguments; }
  // The argument as T, or nullptr when it holds something else (or nothing).
  template <typename T>
  const T* argumentAs() const {
    return std::any_cast<T>(&_settings.arguments);
  }

  // The navigator whose stack holds this route, or nullptr before it is pushed
  // and after it left.
  Navigator* navigator() const { return _navigator; }
  bool isActive() const { return _navigator != nullptr; }
  // The top route of its navigator.
  bool isCurrent() const;
  // The bottom route of its navigator.
  bool isFirst() const;
  // The page while the route is active, else nullptr.
  Gtk::Widget* page() const { return _page; }

  // The active route whose page is `widget` or holds it, or nullptr.
  static Route* of(Gtk::Widget& widget);

 private:
  friend struct detail::RouteAccess;
  RouteSettings _settings;
  PageBuilder _builder;
  Navigator* _navigator = nullptr;
  Gtk::Widget* _page = nullptr;
};

using RoutePtr = std::shared_ptr<Route>;
// Decides which routes stay: true keeps the route (and stops removing).
using RoutePredicate = std::function<bool(const Route& route)>;

}  // namespace vdl::tk
