/*
 * Maps route names to routes. generate() tests names in a fixed order: closed names, the sign-in
 * gate, login, companies, settings, company switch, guide lists, guide details, profile homes,
 * authorized contexts and catalogs; it returns nullptr when none matches. Session-bound pages are
 * GuardedPage instances whose guards read the shared MemorySessionStore each time it notifies. The
 * closures capture shared pointers from AppRouteContext, so each route keeps the store alive for
 * as long as it lives.
 */
#include "app/app_routes.h"

#include <array>
#include <string_view>

#include "core/navigation/route_names.h"
#include "app/catalog_routes.h"
#include "app/guarded_page.h"
#include "app/guide_routes.h"
#include "app/not_found_page.h"
#include "core/soap/mob_client.h"
#include "features/auth/ui/company_selection_page.h"
#include "features/auth/ui/login_page.h"
#include "features/authorization/authorized_context_controller.h"
#include "features/authorization/ui/authorized_context_page.h"
#include "features/auth/ui/company_switch_page.h"
#include "features/dashboard/ui/profile_dashboard_page.h"
#include "model/session/auth_diagnostic.h"
#include "model/session/memory_session_store.h"
#include "model/session/operational_context_check.h"
#include "features/settings/ui/settings_page.h"
#include "shared/widgets/profile_style.h"
#include "toolkit/ui/navigator.h"

namespace vdl {

namespace {

using PageAction = std::function<void(Gtk::Widget& page)>;

// Names that once were screens; they only lead back into the flow.
constexpr std::array<std::string_view, 6> kClosedNames{"/demo",      "/profiles",         "/profiles/transport",
                                                       "/dashboard", "/dashboard/option", "/central"};

// A linear comparison against the six names in kClosedNames.
bool isClosedName(std::string_view name) {
  for (const std::string_view closed : kClosedNames)
    if (name == closed) return true;
  return false;
}

// A new Mob client over the store at each call; a missing or invalid endpoint
// fails inside the controller that asks for the client.
AuthorizedContextController::ClientFactory mobClientFactory(const AppRouteContext& context) {
  // Captures the store pointer, a copy of the optional endpoint and the timeout; a missing
  // endpoint becomes a default AccessConfiguration, which fails inside the controller.
  return [sessions = context.sessions, endpoint = context.endpoint, timeout = context.exchangeTimeout] {
    return std::make_unique<MobClient>(
        *sessions, SoapMobTransport(endpoint ? *endpoint : AccessConfiguration(), MobResponseParser(), timeout));
  };
}


tk::RoutePtr authorizedContextRoute(const tk::RouteSettings& settings, const AppRouteContext& context) {
  // Generating this route already drops the chosen operational context, before any page exists, so
  // the list starts with no selection.
  context.sessions->clearAuthorization();
  // The controller is made once per route and shared by every page the route builds.
  auto controller = std::make_shared<AuthorizedContextController>(*context.sessions, mobClientFactory(context));
  const auto* entry = std::any_cast<AuthorizedEntry>(&settings.arguments);
  // Automatic loading stays on unless the argument is AuthorizedEntry::manualRecovery; no
  // argument, or one of another type, counts as automatic.
  const bool autoLoad = !(entry && *entry == AuthorizedEntry::manualRecovery);
  return tk::Route::create(settings, [context, controller, autoLoad](tk::Route&) {
    const auto sessions = context.sessions;
    return std::make_unique<GuardedPage>(
        sessions,
        [sessions]() -> std::optional<RouteRedirect> {
          // Only sign-in is checked here, so losing the session while on the page turns it into a
          // redirect to the login.
          if (!sessions->isSignedIn()) return RouteRedirect{route_names::kLogin, std::nullopt};
          return std::nullopt;
        },
        [controller, logout = logoutAction(context), autoLoad] {
          return std::make_unique<AuthorizedContextPage>(controller, logout, autoLoad);
        });
  });
}

tk::RoutePtr profileRoute(const tk::RouteSettings& settings, const AppRouteContext& context,
                          AuthorizedProfile profile) {
  return tk::Route::create(settings, [context, profile](tk::Route&) {
    const auto sessions = context.sessions;
    const auto guard = [sessions, profile]() -> std::optional<RouteRedirect> {
      if (!sessions->isSignedIn()) return RouteRedirect{route_names::kLogin, std::nullopt};
      // The home shows only while a context is selected and its profile is the route's; for
      // example, a recipient home with a producer context selected is redirected.
      const AuthorizedContextPtr& chosen = sessions->selectedOperationalContext();
      if (hasSelectedOperationalContext(*sessions) && chosen->profile() == profile) return std::nullopt;
      // A producer home goes to the context list with automatic loading; any other profile goes
      // there with manualRecovery, which turns automatic loading off.
      if (profile == AuthorizedProfile::producer) return RouteRedirect{route_names::kAuthorizedContexts, std::nullopt};
      return RouteRedirect{route_names::kAuthorizedContexts, AuthorizedEntry::manualRecovery};
    };
    const auto build = [context, profile] {
      ProfileDashboardPage::Options options;
      options.title = profileStyle(profile).title;
      options.onLogout = logoutAction(context);
      options.profile = profile;
      options.onSwitchContext = [sessions = context.sessions](Gtk::Widget& page) {
        // The navigator is looked up before clearing, since clearing notifies the store and the
        // guard may then replace this page.
        tk::Navigator* navigator = tk::Navigator::maybeOf(page);
        sessions->clearAuthorization();
        // A replacement keeps the home off the stack; the push's result is ignored.
        if (navigator) (void)navigator->pushReplacementNamed(route_names::kAuthorizedContexts);
      };
      return std::make_unique<ProfileDashboardPage>(std::move(options));
    };
    return std::make_unique<GuardedPage>(sessions, guard, build);
  });
}

}  // namespace

PageAction logoutAction(const AppRouteContext& context) {
  return [sessions = context.sessions, diagnostic = context.diagnostic](Gtk::Widget& page) {
    // The navigator first: clearing the store makes the page's guard take it away.
    tk::Navigator* navigator = tk::Navigator::maybeOf(page);
    // The store is emptied and then the diagnostic trace, before the navigator leaves for the
    // login.
    sessions->clear();
    diagnostic->clear();
    // removeAll empties the stack, so going back cannot return to a signed-in page.
    if (navigator) (void)navigator->pushNamedAndRemoveUntil(route_names::kLogin, tk::Navigator::removeAll());
  };
}

tk::RoutePtr AppRoutes::generate(const tk::RouteSettings& settings, const AppRouteContext& context) {
  const std::string& name = settings.name;
  // A closed name leads to the login when no company is selected, and otherwise to the authorized
  // context list.
  if (isClosedName(name)) {
    if (!context.sessions->selectedCompany()) return redirectRoute(settings, context.sessions, {route_names::kLogin, std::nullopt});
    return redirectRoute(settings, context.sessions, {route_names::kAuthorizedContexts, std::nullopt});
  }
  // The sign-in gate runs before any page is built for these names.
  if ((name == route_names::kAuthorizedContexts || catalog_routes::isCatalogName(name)) && !context.sessions->isSignedIn())
    return redirectRoute(settings, context.sessions, {route_names::kLogin, std::nullopt});

  if (name == route_names::kLogin) {
    // Back at the login the chosen operational context is dropped; company and session stay.
    context.sessions->clearAuthorization();
    // A failure kind passed as the argument is shown on the login page; an argument of any other
    // type gives none.
    const auto* failure = std::any_cast<AuthFailureKind>(&settings.arguments);
    const std::optional<AuthFailureKind> initialFailure = failure ? std::optional(*failure) : std::nullopt;
    return tk::Route::create(settings, [context, initialFailure](tk::Route&) {
      return std::make_unique<LoginPage>(context.repository, initialFailure, context.diagnostic);
    });
  }
  if (name == route_names::kCompanies) {
    const auto* companies = std::any_cast<std::vector<AccessContextPtr>>(&settings.arguments);
    // Without a company vector, this name gets the not-found page rather than nullptr.
    if (!companies) return unknown(settings);
    return tk::Route::create(settings, [context, list = *companies](tk::Route&) {
      return std::make_unique<CompanySelectionPage>(list, context.sessions, context.diagnostic);
    });
  }
  if (name == route_names::kSettings)
    return tk::Route::create(settings, [](tk::Route&) { return std::make_unique<SettingsPage>(); });
  if (name == route_names::kCompanySwitch) {
    // The validation operation travels with the request: the menu takes it from its scope.
    using Validate = std::shared_ptr<const AppSessionScope::ValidateCompany>;
    const auto* validate = std::any_cast<Validate>(&settings.arguments);
    // A missing or wrongly typed argument hands the page a null validation.
    return tk::Route::create(settings, [sessions = context.sessions, validate = validate ? *validate : nullptr](tk::Route&) {
      return std::make_unique<CompanySwitchPage>(sessions, validate);
    });
  }
  // Guide list gate, then the guide detail names (which claim their selection) and the lists.
  if (const auto profile = route_names::profileOfGuideList(name)) {
    // The guide list gate may send the user elsewhere; otherwise the list route for that profile
    // is built.
    if (auto redirect = guideListGate(*context.sessions, *profile)) return redirectRoute(settings, context.sessions, *redirect);
    return guideListRoute(settings, context, *profile);
  }
  if (const auto profile = route_names::profileOfGuideDetail(name)) return guideDetailRoute(settings, context, *profile);
  if (const auto profile = route_names::profileOfHome(name)) return profileRoute(settings, context, *profile);
  if (name == route_names::kAuthorizedContexts) return authorizedContextRoute(settings, context);
  // Catalog routes get their own logout action built from the same context.
  if (catalog_routes::isCatalogName(name))
    return catalog_routes::generate(settings, context, logoutAction(context));
  // The guide and catalog rows are added with their screens; until then their
  // names go to unknown().
  return nullptr;
}

tk::RoutePtr AppRoutes::unknown(const tk::RouteSettings& settings) {
  return tk::Route::create(settings, [](tk::Route&) { return std::make_unique<NotFoundPage>(); });
}

std::string AppRoutes::guidesFor(const MemorySessionStore& store) {
  // An active transporter manager wins over any selected context; a recipient context gives the
  // recipient list, and any other case, including no selection, the producer list.
  if (store.activeTransporterManager()) return route_names::guideList(AuthorizedProfile::transporter);
  const AuthorizedContextPtr& chosen = store.selectedOperationalContext();
  if (chosen && chosen->profile() == AuthorizedProfile::recipient) return route_names::guideList(AuthorizedProfile::recipient);
  return route_names::guideList(AuthorizedProfile::producer);
}

}  // namespace vdl
