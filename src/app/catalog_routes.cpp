/*
 * Recognizes the catalog names and builds their routes. Each route wraps its screen in a
 * GuardedPage whose guard compares the store with the company and context captured when the page
 * was built. Controllers are made once in generate and shared by every page that route builds;
 * each gets a factory that makes a new CatalogRepository per call. The manual catalogs come from a
 * fixed table of names and ManualCatalog values, which both isCatalogName and generate read.
 */
#include "app/catalog_routes.h"

#include <array>
#include <string>
#include <utility>

#include "core/navigation/route_names.h"
#include "app/guarded_page.h"
#include "features/catalogs/manual_catalog_controller.h"
#include "features/catalogs/states_catalog_controller.h"
#include "features/catalogs/ui/fixed_tables_page.h"
#include "features/catalogs/ui/manual_catalog_page.h"
#include "features/catalogs/ui/states_catalog_page.h"
#include "model/session/memory_session_store.h"

namespace vdl::catalog_routes {
namespace {

struct ManualRoute {
  std::string_view name;
  ManualCatalog catalog;
};

// Adding a manual catalog means adding a row here; both the name check and generate then pick it
// up.
constexpr std::array<ManualRoute, 3> kManualRoutes{{
    {"/catalogs/operations", ManualCatalog::operations},
    {"/catalogs/groups-flows", ManualCatalog::groupsAndFlows},
    {"/catalogs/ler", ManualCatalog::ler},
}};

// Nothing while the store still holds the very company access and context the
// catalog was opened with and the session is that access's; otherwise where to go.
std::optional<RouteRedirect> scopeRedirect(const MemorySessionStore& store, const AccessContextPtr& company,
                                           const AuthorizedContextPtr& context) {
  const AccessContextPtr& selected = store.selectedCompany();
  // Company and context are compared as pointers, so an equal company held in a new object counts
  // as changed; the session must also belong to the selected company.
  const bool unchanged = selected && selected == company && store.selectedOperationalContext() == context &&
                         store.session() && store.session()->id() == selected->sessionId();
  if (unchanged) return std::nullopt;
  // Both redirects carry manualRecovery: a signed-out store goes to the login, anything else goes
  // to the context list.
  if (!store.isSignedIn()) return RouteRedirect{route_names::kLogin, AuthorizedEntry::manualRecovery};
  return RouteRedirect{route_names::kAuthorizedContexts, AuthorizedEntry::manualRecovery};
}

// A route whose page is the catalog scope around the screen that `build` makes;
// the company access and context are taken when the page is built.
tk::RoutePtr scopedRoute(const tk::RouteSettings& settings, const AppRouteContext& context,
                         GuardedPage::ScreenBuilder build) {
  return tk::Route::create(settings, [sessions = context.sessions, build = std::move(build)](tk::Route&) {
    // Read when the page is built, not when the route is generated, so the guard protects whatever
    // was selected at that moment.
    const AccessContextPtr company = sessions->selectedCompany();
    const AuthorizedContextPtr authorized = sessions->selectedOperationalContext();
    return std::make_unique<GuardedPage>(
        sessions, [sessions, company, authorized] { return scopeRedirect(*sessions, company, authorized); }, build);
  });
}

}  // namespace

bool isCatalogName(std::string_view name) {
  if (name == "/catalogs" || name == "/catalogs/states") return true;
  for (const ManualRoute& route : kManualRoutes)
    if (route.name == name) return true;
  return false;
}

CatalogRepositoryFactory repositoryFactory(const AppRouteContext& context) {
  return [sessions = context.sessions, endpoint = context.endpoint, timeout = context.exchangeTimeout] {
    // A missing endpoint becomes a default AccessConfiguration, which fails inside the controller
    // that asks for a repository.
    return std::make_unique<CatalogRepository>(*sessions, endpoint ? *endpoint : AccessConfiguration(), timeout);
  };
}

tk::RoutePtr generate(const tk::RouteSettings& settings, const AppRouteContext& context, PageAction logout) {
  const std::string& name = settings.name;
  // The fixed tables need no controller or repository, only the scope guard.
  if (name == "/catalogs") return scopedRoute(settings, context, [] { return std::make_unique<FixedTablesPage>(); });
  if (name == "/catalogs/states") {
    // The controller exists as soon as the route is generated, before the guard first runs.
    auto controller = std::make_shared<StatesCatalogController>(*context.sessions, repositoryFactory(context));
    return scopedRoute(settings, context, [controller, logout = std::move(logout)] {
      return std::make_unique<StatesCatalogPage>(controller, logout);
    });
  }
  for (const ManualRoute& route : kManualRoutes) {
    // Only an exact name match counts; the row names are distinct, so at most one row applies.
    if (route.name != name) continue;
    auto controller =
        std::make_shared<ManualCatalogController>(route.catalog, *context.sessions, repositoryFactory(context));
    return scopedRoute(settings, context, [controller, logout = std::move(logout)] {
      return std::make_unique<ManualCatalogPage>(controller, logout);
    });
  }
  // Any other name gives nullptr; AppRoutes calls this only after isCatalogName agrees.
  return nullptr;
}

}  // namespace vdl::catalog_routes
