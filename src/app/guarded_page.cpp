/*
 * Keeps a guard, a builder and the store. evaluate runs in the constructor and on every store
 * notification until the page has left: it builds the screen once while the guard allows, and the
 * first time the guard objects it replaces the screen with a redirect view for good.
 */
#include "app/guarded_page.h"

#include <glibmm/main.h>

#include <utility>

#include "toolkit/ui/widget_disposal.h"
#include "features/authorization/ui/authorization_redirect.h"
#include "model/session/memory_session_store.h"

namespace vdl {

GuardedPage::GuardedPage(std::shared_ptr<MemorySessionStore> sessions, Guard guard, ScreenBuilder build)
    : _sessions(std::move(sessions)), _guard(std::move(guard)), _build(std::move(build)) {
  set_name("guarded_page");
  // Back requests go to the screen; with no screen, as while a redirect shows, popping is allowed
  // at once.
  setWillPop([this]() -> tk::Task<bool> {
    if (_screen == nullptr) co_return true;
    co_return co_await _screen->willPop();
  });
  // Evaluated before subscribing, so the first decision is made in the constructor.
  evaluate();
  _subscription = tk::ListenerSubscription(*_sessions, [this] {
    // After the page has left, notifications no longer rebuild or redirect it.
    if (!hasLeft()) evaluate();
  });
}

GuardedPage::~GuardedPage() = default;

void GuardedPage::evaluate() {
  if (_redirect) return;  // a redirect, once shown, stays
  std::optional<RouteRedirect> redirect = _guard();
  if (!redirect) {
    // The screen is built only once; later notifications that still pass leave it as it is.
    if (_screen != nullptr) return;
    std::unique_ptr<tk::Page> screen = _build();
    // Gtk::manage hands ownership to the container, so _screen is a non-owning pointer.
    _screen = Gtk::manage(screen.release());
    add(*_screen);
    _screen->show();
    return;
  }
  _redirect = std::move(redirect);
  if (_screen != nullptr) {
    // The screen goes off at once and is destroyed (leaving and releasing what
    // it owns) on the next turn: the notification may come from its own handler.
    Gtk::Widget* old = _screen;
    _screen = nullptr;
    tk::discardManaged(*old);
  }
  auto* redirectView = Gtk::make_managed<AuthorizationRedirect>(_redirect->target, _redirect->entry);
  add(*redirectView);
  redirectView->show();
}

tk::RoutePtr redirectRoute(const tk::RouteSettings& settings, std::shared_ptr<MemorySessionStore> sessions,
                           RouteRedirect redirect) {
  return tk::Route::create(settings, [sessions = std::move(sessions), redirect](tk::Route&) {
    // A null builder is enough here because this guard always returns a redirect, so evaluate
    // never calls it.
    return std::make_unique<GuardedPage>(sessions, [redirect] { return std::optional(redirect); }, nullptr);
  });
}

}  // namespace vdl
