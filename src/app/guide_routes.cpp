/*
 * Builds the guide list and guide detail routes, and the redirects used when either cannot be
 * shown. guideListGate and guideDetailRedirect read only the session store: they send to login
 * when signed out, and otherwise to the authorized contexts in manual recovery, or, for a detail
 * with a selected context, back to that context's guide list. guideListRoute creates one
 * GuideListController per route and wraps the list page in a GuardedPage whose guard checks
 * sign-in, controller validity and profile. guideDetailRoute claims the selection passed as
 * argument before building a GuideDetailController. GuideDetailRouteHost then replaces the detail
 * page with a redirect once the controller is disposed or its selection stops being valid.
 */
#include "app/guide_routes.h"

#include <utility>

#include "core/navigation/route_names.h"
#include "app/guarded_page.h"
#include "app/catalog_routes.h"
#include "features/authorization/ui/authorization_redirect.h"
#include "features/guides/guide_detail_controller.h"
#include "features/guides/guide_list_controller.h"
#include "features/guides/ui/guide_detail_page.h"
#include "features/guides/ui/guide_list_page.h"
#include "model/session/memory_session_store.h"
#include "toolkit/core/listenable.h"
#include "toolkit/ui/page.h"
#include "toolkit/ui/widget_disposal.h"

namespace vdl {

namespace {

// A context without an endpoint yields a default-constructed AccessConfiguration instead of
// failing.
AccessConfiguration endpointOf(const AppRouteContext& context) {
  return context.endpoint ? *context.endpoint : AccessConfiguration();
}

// With no selected operational context the profile falls back to producer.
AuthorizedProfile contextProfile(const MemorySessionStore& store) {
  const AuthorizedContextPtr& chosen = store.selectedOperationalContext();
  return chosen ? chosen->profile() : AuthorizedProfile::producer;
}

// The body of a detail route: the detail page while its selection holds, else
// a redirect (manual recovery) that stays. Disposes the controller when it leaves.
class GuideDetailRouteHost : public tk::Page {
 public:
  // evaluate runs once before the subscriptions exist, so the host has a body at once. After that,
  // a notification from either the controller or the store runs it again, unless the host has
  // already left.
  GuideDetailRouteHost(std::shared_ptr<GuideDetailController> controller, std::shared_ptr<MemorySessionStore> store,
                       GuideDetailPage::PageAction onLogout)
      : _controller(own(std::move(controller))), _store(std::move(store)), _onLogout(std::move(onLogout)) {
    set_name("guide_detail_host");
    evaluate();
    _controllerSubscription = tk::ListenerSubscription(*_controller, [this] {
      if (!hasLeft()) evaluate();
    });
    _storeSubscription = tk::ListenerSubscription(*_store, [this] {
      if (!hasLeft()) evaluate();
    });
  }

 private:
  // Once _redirected is set this returns at once, so the redirect stays even if the selection
  // becomes valid again. While the selection holds, the detail page is built only the first time.
  void evaluate() {
    if (_redirected) return;
    if (!_controller->disposed() && _controller->selection()->valid()) {
      if (_page != nullptr) return;
      _page = Gtk::make_managed<GuideDetailPage>(_controller, _onLogout);
      add(*_page);
      _page->show();
      return;
    }
    // Set before the page is discarded and the redirect added, so any later notification returns
    // early.
    _redirected = true;
    if (_page != nullptr) {
      // Off at once, destroyed on the next turn: the notification may come from its own handler.
      Gtk::Widget* old = _page;
      _page = nullptr;
      tk::discardManaged(*old);
    }
    // The target follows the store at this moment: login when signed out, the guides list of the
    // selected context, or the authorized contexts.
    const RouteRedirect redirect = guideDetailRedirect(*_store);
    auto* view = Gtk::make_managed<AuthorizationRedirect>(redirect.target, AuthorizedEntry::manualRecovery);
    add(*view);
    view->show();
  }

  std::shared_ptr<GuideDetailController> _controller;
  std::shared_ptr<MemorySessionStore> _store;
  GuideDetailPage::PageAction _onLogout;
  tk::Page* _page = nullptr;
  bool _redirected = false;
  tk::ListenerSubscription _controllerSubscription;
  tk::ListenerSubscription _storeSubscription;
};

}  // namespace

// Example: signed in, with a selected context of another profile, gives the authorized contexts
// with manualRecovery.
std::optional<RouteRedirect> guideListGate(const MemorySessionStore& store, AuthorizedProfile profile) {
  if (!store.isSignedIn()) return RouteRedirect{route_names::kLogin, std::nullopt};
  if (!GuideRepository::hasSelectedOperationalContext(store) || contextProfile(store) != profile)
    return RouteRedirect{route_names::kAuthorizedContexts, AuthorizedEntry::manualRecovery};
  return std::nullopt;
}

RouteRedirect guideDetailRedirect(const MemorySessionStore& store) {
  if (!store.isSignedIn()) return {route_names::kLogin, std::nullopt};
  // With a selected context, the detail falls back to that context's guide list, with no entry
  // mode.
  if (GuideRepository::hasSelectedOperationalContext(store)) return {AppRoutes::guidesFor(store), std::nullopt};
  return {route_names::kAuthorizedContexts, AuthorizedEntry::manualRecovery};
}

tk::RoutePtr guideListRoute(const tk::RouteSettings& settings, const AppRouteContext& context,
                            AuthorizedProfile profile) {
  const auto sessions = context.sessions;
  const AccessConfiguration endpoint = endpointOf(context);
  const auto timeout = context.exchangeTimeout;
  // Built once when the route is created, not each time its page is built. The controller's
  // factory makes a new GuideRepository, with a fresh SecureComIdGenerator, on every call.
  auto states = std::make_shared<StatesCatalogController>(*sessions, catalog_routes::repositoryFactory(context));
  auto controller = std::make_shared<GuideListController>(
      [sessions, endpoint, timeout] { return std::make_unique<GuideRepository>(endpoint, *sessions, std::make_shared<SecureComIdGenerator>(), timeout); },
      *sessions,
      std::move(states));
  return tk::Route::create(settings, [sessions, controller, profile, logout = logoutAction(context)](tk::Route&) {
    // Same order as guideListGate, but the route's controller validity stands in for the store's
    // context check.
    const auto guard = [sessions, controller, profile]() -> std::optional<RouteRedirect> {
      if (!sessions->isSignedIn()) return RouteRedirect{route_names::kLogin, std::nullopt};
      if (!controller->valid() || contextProfile(*sessions) != profile)
        return RouteRedirect{route_names::kAuthorizedContexts, AuthorizedEntry::manualRecovery};
      return std::nullopt;
    };
    auto page = std::make_unique<GuardedPage>(sessions, guard,
                                              [controller, logout] { return std::make_unique<GuideListPage>(controller, logout); });
    // The list page owns the controller once shown; a route that only redirects
    // still lets go of it when it leaves.
    page->own(controller);
    return page;
  });
}

tk::RoutePtr guideDetailRoute(const tk::RouteSettings& settings, const AppRouteContext& context,
                              AuthorizedProfile profile) {
  const auto sessions = context.sessions;
  // any_cast on a pointer gives nullptr when the argument is empty or of another type, which ends
  // in the redirect route.
  const auto* argument = std::any_cast<GuideDetailSelectionPtr>(&settings.arguments);
  const GuideDetailSelectionPtr selection = argument ? *argument : nullptr;
  const auto list = selection ? selection->listController() : nullptr;
  const bool sameProfile = list && list->boundContext() && list->boundContext()->profile() == profile;
  // The short-circuit runs claim only after the profile test passes, so a selection from another
  // profile's list is never claimed. A failed claim redirects the same way.
  if (!sameProfile || !selection->claim(*sessions)) return redirectRoute(settings, context.sessions, guideDetailRedirect(*sessions));

  const AccessConfiguration endpoint = endpointOf(context);
  const auto timeout = context.exchangeTimeout;
  // One controller per route, shared by the host and the detail page it builds.
  auto controller = std::make_shared<GuideDetailController>(
      [sessions, endpoint, timeout] { return std::make_unique<GuideDetailRepository>(
          *sessions, endpoint, std::make_shared<SecureComIdGenerator>(), timeout); },
      selection);
  return tk::Route::create(settings, [sessions, controller, logout = logoutAction(context)](tk::Route&) {
    return std::make_unique<GuideDetailRouteHost>(controller, sessions, logout);
  });
}

}  // namespace vdl
