/*
 * Builds the redirect as a running spinner, then starts a task that checks the route after each
 * frame and navigates once.
 */
#include "features/authorization/ui/authorization_redirect.h"

#include <any>
#include <utility>

#include "core/navigation/route_names.h"
#include "model/text/source_text.h"
#include "shared/widgets/progress_spinner.h"
#include "toolkit/ui/frame_callbacks.h"
#include "toolkit/ui/navigator.h"
#include "toolkit/ui/route.h"

namespace vdl {

AuthorizationRedirect::AuthorizationRedirect(std::string target, std::optional<AuthorizedEntry> entry)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _target(std::move(target)), _entry(entry) {
  set_name("authorization_redirect");
  auto* spinner = Gtk::make_managed<ProgressSpinner>("authorization_progress", N_("A abrir página"), 40);
  spinner->set_valign(Gtk::ALIGN_CENTER);
  spinner->set_hexpand(true);
  spinner->set_vexpand(true);
  spinner->run(true);
  pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  tk::spawn(redirectWhenCurrent());
}

tk::Task<void> AuthorizationRedirect::redirectWhenCurrent() {
  // Each wait resumes only while this widget exists (false once it is gone).
  while (co_await tk::afterFrame(*this)) {
    tk::Route* route = tk::Route::of(*this);
    // An inactive route ends the task without navigating.
    if (!route || !route->isActive()) co_return;
    // While another route is on top, it waits for the next frame and checks again.
    if (!route->isCurrent()) continue;
    tk::Navigator& navigator = *route->navigator();
    // "/" goes to the login route with every route removed. Any other target replaces this route,
    // with the entry as its argument or an empty std::any.
    if (_target == "/") {
      (void)navigator.pushNamedAndRemoveUntil(route_names::kLogin, tk::Navigator::removeAll());
    } else {
      (void)navigator.pushReplacementNamed(_target, _entry ? std::any(*_entry) : std::any());
    }
    co_return;
  }
}

}  // namespace vdl
