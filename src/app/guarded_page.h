#pragma once
// The page of a route that needs the session: it asks its guard on creation and
// again every time the session store notifies, and shows either the screen or,
// once the guard says so, a redirect (which then stays). The screen is built on
// the first "show" and kept; it leaves (releasing its controllers) when the
// redirect replaces it. The back action goes to the screen.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "features/authorization/authorized_context_controller.h"
#include "toolkit/core/listenable.h"
#include "toolkit/ui/page.h"
#include "toolkit/ui/route.h"

namespace vdl {

class MemorySessionStore;

// Where a guard sends the user instead of the screen.
struct RouteRedirect {
  std::string target;
  std::optional<AuthorizedEntry> entry;
  bool operator==(const RouteRedirect&) const = default;
};

// A route whose page only redirects.
tk::RoutePtr redirectRoute(const tk::RouteSettings& settings, std::shared_ptr<MemorySessionStore> sessions,
                           RouteRedirect redirect);

class GuardedPage : public tk::Page {
 public:
  // Nothing: show the screen.
  using Guard = std::function<std::optional<RouteRedirect>()>;
  using ScreenBuilder = std::function<std::unique_ptr<tk::Page>()>;

  GuardedPage(std::shared_ptr<MemorySessionStore> sessions, Guard guard, ScreenBuilder build);
  ~GuardedPage() override;

 private:
  void evaluate();

  std::shared_ptr<MemorySessionStore> _sessions;
  Guard _guard;
  ScreenBuilder _build;
  tk::Page* _screen = nullptr;
  std::optional<RouteRedirect> _redirect;
  tk::ListenerSubscription _subscription;
};

}  // namespace vdl
