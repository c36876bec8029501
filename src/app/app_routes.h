#pragma once
// The route table: every navigation goes by route name. generate() turns a
// request into a page route, or gives nothing for a name it does not know;
// unknown() gives the not-found page for those. Routes that need the session
// re-check the store every time it notifies and redirect once it no longer
// fits. GTK-free header.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/net/https_exchange.h"
#include "features/auth/access_configuration.h"
#include "toolkit/ui/route.h"

namespace Gtk {
class Widget;
}  // namespace Gtk

namespace vdl {

class AuthDiagnostic;
class AuthRepository;
class MemorySessionStore;

// What the application root hands to every route request.
struct AppRouteContext {
  std::shared_ptr<AuthRepository> repository;
  std::shared_ptr<AuthDiagnostic> diagnostic;
  std::shared_ptr<MemorySessionStore> sessions;
  // The endpoint of the service calls; none makes every call fail as unavailable.
  std::optional<AccessConfiguration> endpoint;
  // The time limit of each service call the pages make: the fixed one in the
  // application, a short one in tests that wait for it to run out.
  std::chrono::milliseconds exchangeTimeout = net::kExchangeTimeout;
};

class AppRoutes {
 public:
  // A route for the request, or nullptr when the name is in no row of the table.
  static tk::RoutePtr generate(const tk::RouteSettings& settings, const AppRouteContext& context);
  // The not-found page ("Página não encontrada") for the request.
  static tk::RoutePtr unknown(const tk::RouteSettings& settings);
  // The guide list route of the store's current context.
  static std::string guidesFor(const MemorySessionStore& store);
};

// Sign-out from a page: empties the store and the trace, then shows the login alone.
std::function<void(Gtk::Widget& page)> logoutAction(const AppRouteContext& context);

}  // namespace vdl
