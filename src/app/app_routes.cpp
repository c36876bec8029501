#include "app/app_routes.h"

#include "app/not_found_page.h"

namespace vdl {

tk::RoutePtr AppRoutes::generate(const tk::RouteSettings& settings, const AppRouteContext& context) {
  // Rows are added here as their screens land ("/" with the login page first);
  // until then every name, "/" included, goes to unknown().
  (void)settings;
  (void)context;
  return nullptr;
}

tk::RoutePtr AppRoutes::unknown(const tk::RouteSettings& settings) {
  return tk::Route::create(settings, [](tk::Route&) { return std::make_unique<NotFoundPage>(); });
}

}  // namespace vdl
