#include "features/authorization/ui/authorization_redirect.h"

#include <gtkmm/spinner.h>

#include <any>
#include <utility>

#include "core/navigation/route_names.h"
#include "shared/widgets/accessible_text.h"
#include "toolkit/ui/frame_callbacks.h"
#include "toolkit/ui/navigator.h"
#include "toolkit/ui/route.h"

namespace vdl {

AuthorizationRedirect::AuthorizationRedirect(std::string target, std::optional<AuthorizedEntry> entry)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _target(std::move(target)), _entry(entry) {
  set_name("authorization_redirect");
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  spinner->set_size_request(40, 40);
  spinner->set_halign(Gtk::ALIGN_CENTER);
  spinner->set_valign(Gtk::ALIGN_CENTER);
  spinner->set_hexpand(true);
  spinner->set_vexpand(true);
  spinner->start();
  bindAccessibleName(*spinner, N_("A abrir página"));
  pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  tk::spawn(redirectWhenCurrent());
}

tk::Task<void> AuthorizationRedirect::redirectWhenCurrent() {
  // Each wait resumes only while this widget exists (false once it is gone).
  while (co_await tk::afterFrame(*this)) {
    tk::Route* route = tk::Route::of(*this);
    if (!route || !route->isActive()) co_return;
    if (!route->isCurrent()) continue;
    tk::Navigator& navigator = *route->navigator();
    if (_target == "/") {
      (void)navigator.pushNamedAndRemoveUntil(route_names::kLogin, tk::Navigator::removeAll());
    } else {
      (void)navigator.pushReplacementNamed(_target, _entry ? std::any(*_entry) : std::any());
    }
    co_return;
  }
}

}  // namespace vdl
