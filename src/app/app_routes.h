#pragma once
// The route table: every navigation goes by route name. generate() turns a
// request into a page route, or gives nothing for a name it does not know;
// unknown() gives the not-found page for those. GTK-free header.

#include <memory>

#include "toolkit/ui/route.h"

namespace vdl {

class AuthDiagnostic;
class AuthRepository;
class MemorySessionStore;

// What the application root hands to every route request.
struct AppRouteContext {
  std::shared_ptr<AuthRepository> repository;
  std::shared_ptr<AuthDiagnostic> diagnostic;
  std::shared_ptr<MemorySessionStore> sessions;
};

class AppRoutes {
 public:
  // A route for the request, or nullptr when the name is in no row of the table.
  static tk::RoutePtr generate(const tk::RouteSettings& settings, const AppRouteContext& context);
  // The not-found page ("Página não encontrada") for the request.
  static tk::RoutePtr unknown(const tk::RouteSettings& settings);
};

}  // namespace vdl
