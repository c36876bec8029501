#pragma once
// The screen "Estados das guias" (route "/catalogs/states"): the load button,
// then the states of the service, one card each with its code and the "Aberto"
// and "Final" badges. Disposes its controller when it leaves.
//
// Keys: "load_states", "states_initial", "states_progress", "states_message",
// "states_login", "states_source", "states_empty", "states_list",
// "state_<code>" (one card per state).

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "features/catalogs/states_catalog_controller.h"
#include "toolkit/ui/page.h"

namespace Gtk {
class Box;
class Button;
}  // namespace Gtk

namespace vdl {

class LocalizedText;
class RequestStatusView;

class StatesCatalogPage : public tk::Page {
 public:
  // The route table's return to the login, run from this page.
  using PageAction = std::function<void(Gtk::Widget& page)>;

  StatesCatalogPage(std::shared_ptr<StatesCatalogController> controller, PageAction onLogin);

 private:
  void update();
  void rebuildList();

  std::shared_ptr<StatesCatalogController> _controller;
  PageAction _onLogin;

  Gtk::Button* _loadButton = nullptr;
  LocalizedText* _loadLabel = nullptr;
  LocalizedText* _source = nullptr;
  RequestStatusView* _status = nullptr;
  Gtk::Box* _list = nullptr;
  // What the list shows now; none while it shows nothing.
  std::optional<std::vector<RecyclingState>> _shown;
};

}  // namespace vdl
