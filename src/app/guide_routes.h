#pragma once
// The guide rows of the route table: the guide list of each operational
// profile, with its gate, and the guide detail, which is built only for a
// selection the route can claim. GTK-free header.

#include <memory>
#include <optional>
#include <string_view>

#include "app/app_routes.h"
#include "model/authorization/authorized_context.h"
#include "toolkit/ui/route.h"

namespace vdl {

struct RouteRedirect;

// Where a guide list name sends the user instead of its page, or none.
std::optional<RouteRedirect> guideListGate(const MemorySessionStore& store, AuthorizedProfile profile);
// Where a guide detail goes when its selection cannot be shown.
RouteRedirect guideDetailRedirect(const MemorySessionStore& store);

// The guide list route (after its gate passed).
tk::RoutePtr guideListRoute(const tk::RouteSettings& settings, const AppRouteContext& context,
                            AuthorizedProfile profile);
// The guide detail route, or a redirect when the argument is not a selection of
// this profile's list that can be claimed.
tk::RoutePtr guideDetailRoute(const tk::RouteSettings& settings, const AppRouteContext& context,
                              AuthorizedProfile profile);

}  // namespace vdl
