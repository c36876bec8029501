#include "app/app_routes.h"

#include "app/not_found_page.h"
#include "features/auth/ui/company_selection_page.h"
#include "features/auth/ui/login_page.h"
#include "features/session/memory_session_store.h"

namespace vdl {

tk::RoutePtr AppRoutes::generate(const tk::RouteSettings& settings, const AppRouteContext& context) {
  // --- sign-in rows ("/", "/companies") ---
  if (settings.name == "/") {
    // Back at the login the chosen operational context is dropped; company and session stay.
    context.sessions->clearAuthorization();
    const auto* failure = std::any_cast<AuthFailureKind>(&settings.arguments);
    const std::optional<AuthFailureKind> initialFailure = failure ? std::optional(*failure) : std::nullopt;
    return tk::Route::create(settings, [context, initialFailure](tk::Route&) {
      return std::make_unique<LoginPage>(context.repository, initialFailure, context.diagnostic);
    });
  }
  if (settings.name == "/companies") {
    const auto* companies = std::any_cast<std::vector<AccessContextPtr>>(&settings.arguments);
    if (!companies) return nullptr;
    return tk::Route::create(settings, [context, list = *companies](tk::Route&) {
      return std::make_unique<CompanySelectionPage>(list, context.sessions, context.diagnostic);
    });
  }
  // --- end of sign-in rows ---
  // Further rows are added here as their screens land; other names go to unknown().
  return nullptr;
}

tk::RoutePtr AppRoutes::unknown(const tk::RouteSettings& settings) {
  return tk::Route::create(settings, [](tk::Route&) { return std::make_unique<NotFoundPage>(); });
}

}  // namespace vdl
