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
#include "core/soap/mob_client.h"
#include "toolkit/ui/route.h"

namespace Gtk {
class Widget;
}

namespace vdl {

namespace catalog_routes {

using ClientFactory = std::function<std::unique_ptr<MobClient>()>;
using PageAction = std::function<void(Gtk::Widget& page)>;

// One of "/catalogs", "/catalogs/states", "/catalogs/operations",
// "/catalogs/groups-flows", "/catalogs/ler".
bool isCatalogName(std::string_view name);

// The route for a catalog name (nullptr for any other name). The factory makes
// each request's client; `logout` is the route table's return to the login.
tk::RoutePtr generate(const tk::RouteSettings& settings, const AppRouteContext& context, ClientFactory clientFactory,
                      PageAction logout);

}  // namespace catalog_routes
}  // namespace vdl
