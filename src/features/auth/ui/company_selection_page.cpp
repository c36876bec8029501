/*
 * Shows one button per company of a fresh sign-in, plus a cancel button, and makes exactly one of
 * two exits. Choosing a company selects it in the session store, records the choice, finishes the
 * diagnostic and replaces the page with the authorized-contexts route. Cancelling empties the
 * store, records the cancellation, finishes the diagnostic and clears the navigation stack back to
 * the login. setLeaving makes the first exit final by disabling every button. The leave action
 * empties the store unless a selection has set the shared _moved flag.
 */
#include "features/auth/ui/company_selection_page.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "core/navigation/route_names.h"
#include "shared/widgets/control_builders.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/provisional_logo.h"
#include "model/session/auth_diagnostic.h"
#include "model/session/memory_session_store.h"
#include "shared/widgets/max_width_box.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/navigator.h"
#include "toolkit/ui/scaffold.h"

namespace vdl {

namespace {
// Maximum width of the centred content column.
constexpr int kContentWidth = 560;
}

CompanySelectionPage::CompanySelectionPage(std::vector<AccessContextPtr> companies,
                                           std::shared_ptr<MemorySessionStore> sessions,
                                           std::shared_ptr<AuthDiagnostic> diagnostic)
    : _companies(std::move(companies)), _sessions(std::move(sessions)), _diagnostic(std::move(diagnostic)) {
  auto* scaffold = Gtk::make_managed<tk::Scaffold>();
  setPageTitle(scaffold->appBar(), N_("Selecionar empresa"));

  auto* column = &pageColumn(12);
  auto* logo = Gtk::make_managed<ProvisionalLogo>();
  logo->set_halign(Gtk::ALIGN_START);
  column->pack_start(*logo, Gtk::PACK_SHRINK);
  auto* heading = Gtk::make_managed<LocalizedText>(
      N_("Escolha a empresa para continuar"), LocalizedText::Options{.styleClasses = {tk::css::kTitleMedium}});
  tk::setAccessibleRole(*heading, ATK_ROLE_HEADING);
  heading->set_margin_top(12);
  heading->set_margin_bottom(4);
  column->pack_start(*heading, Gtk::PACK_SHRINK);

  for (const AccessContextPtr& company : _companies) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    // The widget name is the test key "company_" followed by the company code.
    button->set_name("company_" + company->company());
    button->get_style_context()->add_class(tk::css::kTonalButton);
    auto* label = Gtk::make_managed<Gtk::Label>(company->companyName());
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    button->add(*label);
    button->set_tooltip_text(company->companyName());
    button->signal_clicked().connect([this, company] { select(company); });
    column->pack_start(*button, Gtk::PACK_SHRINK);
    // Kept so that setLeaving can disable every button, the cancel button included.
    _buttons.push_back(button);
  }

  auto* cancelButton = Gtk::make_managed<Gtk::Button>();
  cancelButton->set_name("company_cancel");
  cancelButton->set_halign(Gtk::ALIGN_CENTER);
  cancelButton->get_style_context()->add_class(tk::css::kTextButton);
  cancelButton->add(controlLabel(N_("Cancelar")));
  cancelButton->signal_clicked().connect([this] { cancel(); });
  column->pack_start(*cancelButton, Gtk::PACK_SHRINK);
  _buttons.push_back(cancelButton);

  scaffold->setBody(scrollingColumn(*column, kContentWidth, /*centred=*/true));
  add(*scaffold);
  show_all();

  // Going back is never a plain pop: it is the cancel.
  setWillPop([this]() -> tk::Task<bool> {
    cancel();
    // Returning false stops the navigator's own pop; cancel has already started the navigation to
    // the login.
    co_return false;
  });
  // Left unfinished (not by a choice): the sign-in is dropped.
  // Values, not the page: a leave action may run after the page is gone.
  onLeave([moved = _moved, sessions = _sessions] {
    // Reads the shared flag rather than a page member, so a true set by select is still seen after
    // the page is gone.
    if (!*moved) sessions->clear();
  });
}

CompanySelectionPage::~CompanySelectionPage() = default;

void CompanySelectionPage::setLeaving() {
  // Guards select and cancel; the disabled buttons also block further clicks while navigation is
  // pending.
  _leaving = true;
  for (Gtk::Button* button : _buttons) button->set_sensitive(false);
}

void CompanySelectionPage::select(const AccessContextPtr& company) {
  // A second click, or a back press after a choice, does nothing.
  if (_leaving) return;
  setLeaving();
  _sessions->select(company);
  _diagnostic->record(AuthDiagnosticStage::contextSelection, AuthDiagnosticCategory::context,
                      AuthDiagnosticCode::contextSelected);
  // If the page has already left, nothing else happens and _moved stays false.
  if (hasLeft()) return;
  // _moved is set before the replacement starts, so the leave action that the replacement triggers
  // keeps the selected session.
  _diagnostic->finish();
  *_moved = true;
  auto done = tk::Navigator::of(*this).pushReplacementNamed(route_names::kAuthorizedContexts);
  (void)done;
}

void CompanySelectionPage::cancel() {
  if (_leaving) return;
  setLeaving();
  // The store is emptied before the record and the navigation, so the login never sees a
  // half-finished sign-in.
  _sessions->clear();
  _diagnostic->record(AuthDiagnosticStage::contextSelection, AuthDiagnosticCategory::context,
                      AuthDiagnosticCode::contextCancelled);
  _diagnostic->finish();
  // removeAll drops every route below, leaving the login as the only page.
  auto done = tk::Navigator::of(*this).pushNamedAndRemoveUntil(route_names::kLogin, tk::Navigator::removeAll());
  (void)done;
}

}  // namespace vdl
