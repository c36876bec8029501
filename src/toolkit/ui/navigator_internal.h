#pragma once
// Internal: how the navigator sets up routes and pages.

#include <memory>

#include "toolkit/ui/page.h"
#include "toolkit/ui/route.h"

namespace vdl::tk::detail {

// Widget data keys: the route on its page, the navigator on its widget.
inline constexpr const char* kRouteKey = "vdl-route";
inline constexpr const char* kNavigatorKey = "vdl-navigator";

struct RouteAccess {
  static std::unique_ptr<Gtk::Widget> build(Route& route) {
    return route._builder ? route._builder(route) : nullptr;
  }
  static void attach(Route& route, Navigator* navigator, Gtk::Widget* page) {
    route._navigator = navigator;
    route._page = page;
  }
  static void attachPage(Page& page, Route* route) { page.attach(route); }
  static void leavePage(Page& page) { page.leave(); }
};

}  // namespace vdl::tk::detail
