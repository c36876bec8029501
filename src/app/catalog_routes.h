#pragma once
// The catalog rows of the route table: "/catalogs" (the fixed tables),
// "/catalogs/states" and the three manual catalogs. Each catalog page sits in
// the catalog scope: it shows only while the store still holds the very company
// access and authorized context it was opened with and the session matches.
// GTK-free header.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "app/app_routes.h"
#include "features/catalogs/catalog_repository.h"
#include "toolkit/ui/route.h"

namespace Gtk {
class Widget;
}

namespace vdl {

namespace catalog_routes {

using PageAction = std::function<void(Gtk::Widget& page)>;

// One of "/catalogs", "/catalogs/states", "/catalogs/operations",
// "/catalogs/groups-flows", "/catalogs/ler".
bool isCatalogName(std::string_view name);

// A new catalog repository over the context's store and endpoint for each
// request; a missing or invalid endpoint fails inside the controller that asks.
CatalogRepositoryFactory repositoryFactory(const AppRouteContext& context);

// The route for a catalog name (nullptr for any other name); `logout` is the
// route table's return to the login.
tk::RoutePtr generate(const tk::RouteSettings& settings, const AppRouteContext& context, PageAction logout);

}  // namespace catalog_routes
}  // namespace vdl
