#pragma once
// What a route guard shows instead of its page: a centred progress circle that,
// after its first frame and only while its route is the current one, goes to
// `target` once: to "/" removing every route, or to any other route replacing
// its own, with the entry as the route argument. A redirect drawn while another
// route lies on top waits until it is shown again.

#include <gtkmm/box.h>

#include <optional>
#include <string>

#include "features/authorization/authorized_context_controller.h"

namespace vdl {

class AuthorizationRedirect : public Gtk::Box {
 public:
  explicit AuthorizationRedirect(std::string target, std::optional<AuthorizedEntry> entry = std::nullopt);

 private:
  tk::Task<void> redirectWhenCurrent();

  const std::string _target;
  const std::optional<AuthorizedEntry> _entry;
};

}  // namespace vdl
