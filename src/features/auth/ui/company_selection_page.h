#pragma once
// The company choice right after a sign-in with two or more companies (route
// "/companies"): one button per company and "Cancelar". Going back cancels, and
// leaving without a choice empties the session store (signs the user out).
//
// Keys: "company_<company>" per company, "company_cancel".

#include <memory>
#include <vector>

#include "model/session/access_context.h"
#include "toolkit/ui/page.h"

namespace Gtk {
class Button;
}

namespace vdl {

class AuthDiagnostic;
class MemorySessionStore;

class CompanySelectionPage : public tk::Page {
 public:
  CompanySelectionPage(std::vector<AccessContextPtr> companies, std::shared_ptr<MemorySessionStore> sessions,
                       std::shared_ptr<AuthDiagnostic> diagnostic);
  ~CompanySelectionPage() override;

 private:
  void select(const AccessContextPtr& company);
  void cancel();
  void setLeaving();

  const std::vector<AccessContextPtr> _companies;
  std::shared_ptr<MemorySessionStore> _sessions;
  std::shared_ptr<AuthDiagnostic> _diagnostic;
  std::vector<Gtk::Button*> _buttons;
  bool _leaving = false;
  std::shared_ptr<bool> _moved = std::make_shared<bool>(false);
};

}  // namespace vdl
