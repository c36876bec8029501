#pragma once
// The home of the chosen profile ("/producer", "/recipient",
// "/transporter/manager"): a header in the profile's accent with "Trocar
// perfil" and "Sair", the "Criar guia" entry (in preparation) and the way to
// the profile's guides. Going back changes the profile instead of leaving.
//
// Keys: "real_panel_header", "switch_profile", "logout", "create_guide",
// "my_guides".

#include <functional>
#include <string>

#include "model/authorization/authorized_context.h"
#include "toolkit/ui/page.h"

namespace vdl {

class ProfileDashboardPage : public tk::Page {
 public:
  // Actions of the route table, run from this page.
  using PageAction = std::function<void(Gtk::Widget& page)>;

  struct Options {
    std::string title;  // source text of the title bar
    PageAction onLogout;
    AuthorizedProfile profile = AuthorizedProfile::producer;
    PageAction onSwitchContext;
  };

  explicit ProfileDashboardPage(Options options);
  ~ProfileDashboardPage() override;

 private:
  void rebuild();
  void switchContext();

  Options _options;
  Gtk::Widget* _content = nullptr;
};

}  // namespace vdl
