/*
 * Implements the Route entry of a navigator's stack: construction only stores the settings and
 * page builder, and the position queries ask the attached navigator, so a route not attached to a
 * navigator reports false for both.
 */
#include "toolkit/ui/route.h"

#include <gtkmm/widget.h>

#include "toolkit/ui/navigator.h"
#include "toolkit/ui/navigator_internal.h"
#include "toolkit/ui/widget_ancestry.h"

namespace vdl::tk {

Route::Route(RouteSettings settings, PageBuilder builder)
    : _settings(std::move(settings)), _builder(std::move(builder)) {}

std::shared_ptr<Route> Route::create(RouteSettings settings, PageBuilder builder) {
  return std::make_shared<Route>(std::move(settings), std::move(builder));
}

Route::~Route() = default;

bool Route::isCurrent() const { return _navigator && _navigator->isCurrent(*this); }

bool Route::isFirst() const {
  if (!_navigator) return false;
  const auto routes = _navigator->routes();
  // The navigator's route list is taken into a local before its front is compared with this route;
  // an empty stack means no route is first.
  return !routes.empty() && routes.front() == this;
}

Route* Route::of(Gtk::Widget& widget) {
  // Walks up from the widget to the nearest ancestor carrying route data, so any widget inside a
  // page resolves to that page's route; the stored pointer is cast back without a type check.
  return static_cast<Route*>(detail::findAncestorData(widget.gobj(), detail::kRouteKey));
}

}  // namespace vdl::tk
