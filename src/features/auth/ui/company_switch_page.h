#pragma once
// The company switch, opened from the app menu's "Trocar empresa": one entry per
// company of the sign-in (the selected one marked), each running the switch.
// Going back is allowed except while a switch runs.
//
// Keys: "company_switch_<company>" per company, "company_switch_single",
// "company_switch_progress", "company_switch_error".

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/widgets/app_session_scope.h"
#include "features/auth/company_switch_service.h"
#include "toolkit/core/gobject_ptr.h"
#include "toolkit/ui/page.h"
#include "toolkit/ui/route.h"

namespace Gtk {
class Box;
class Button;
class Label;
}  // namespace Gtk

namespace vdl {

class PulsingProgressBar;

class CompanySwitchPage : public tk::Page {
 public:
  CompanySwitchPage(std::shared_ptr<MemorySessionStore> sessions,
                    std::shared_ptr<const AppSessionScope::ValidateCompany> validateCompany);
  ~CompanySwitchPage() override;

  static tk::RoutePtr route(std::shared_ptr<MemorySessionStore> sessions,
                            std::shared_ptr<const AppSessionScope::ValidateCompany> validateCompany);

 private:
  void rebuildEntries();
  void update();
  static tk::Task<void> select(CompanySwitchPage* page, AccessContextPtr company);

  std::shared_ptr<MemorySessionStore> _sessions;
  std::shared_ptr<const AppSessionScope::ValidateCompany> _validateCompany;
  // Shared with a switch in flight, which may outlive the page.
  std::shared_ptr<CompanySwitchService> _service = std::make_shared<CompanySwitchService>();
  Gtk::Box* _entries = nullptr;
  Gtk::Widget* _single = nullptr;
  Gtk::Widget* _back = nullptr;  // the app bar's back button, refused while a switch runs
  PulsingProgressBar* _progress = nullptr;
  Gtk::Label* _error = nullptr;
  std::vector<Gtk::Button*> _buttons;
  bool _busy = false;
  std::optional<std::string> _errorText;
};

}  // namespace vdl
