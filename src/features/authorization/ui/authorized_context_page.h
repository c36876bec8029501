#pragma once
// The choice of the authorized operational context (route
// "/authorization/contexts"): the fixed tables entry, then the contexts of the
// selected company, one card per supported operational context. Loads by itself
// after its first frame unless opened for manual recovery; going back then
// signs out.
//
// Keys: "logout", "fixed_tables", "load_authorized_contexts",
// "authorized_login", "select_authorized_<sequence>".

#include <functional>
#include <memory>
#include <vector>

#include "features/authorization/authorized_context_controller.h"
#include "toolkit/ui/page.h"

namespace Gtk {
class Box;
class Button;
}  // namespace Gtk

namespace vdl {

class LocalizedText;
class RequestStatusView;

class AuthorizedContextPage : public tk::Page {
 public:
  // The route table's sign-out, run from this page.
  using PageAction = std::function<void(Gtk::Widget& page)>;

  AuthorizedContextPage(std::shared_ptr<AuthorizedContextController> controller, PageAction onLogout, bool autoLoad);
  ~AuthorizedContextPage() override;

 private:
  void update();
  void rebuildCards();
  void choose(const AuthorizedContextPtr& context);
  void logout();
  tk::Task<void> loadAfterFirstFrame();

  std::shared_ptr<AuthorizedContextController> _controller;
  PageAction _onLogout;
  const bool _autoLoad;
  // Lets detached work tell whether the page still exists after a wait.

  Gtk::Button* _loadButton = nullptr;
  LocalizedText* _loadLabel = nullptr;
  RequestStatusView* _status = nullptr;
  LocalizedText* _selectionFailed = nullptr;
  Gtk::Label* _count = nullptr;
  Gtk::Box* _cards = nullptr;
  std::vector<Gtk::Button*> _cardButtons;
  std::vector<AuthorizedContextPtr> _shownContexts;
};

}  // namespace vdl
