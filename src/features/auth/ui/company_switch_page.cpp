/*
 * Lets a signed-in user switch to another company of the same sign-in. The entry list is rebuilt
 * from the session store whenever the store notifies. update copies _busy and _errorText into the
 * buttons, back button, progress bar and error label, and also runs on a language change. A click
 * spawns select, which marks the page busy, runs CompanySwitchService::switchTo with a validator
 * wrapping the app's ValidateCompany, and then navigates according to the outcome. After every
 * wait, select checks the page lifetime before touching the page.
 */
#include "features/auth/ui/company_switch_page.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "core/navigation/route_names.h"
#include "core/localization/current_language.h"
#include "shared/widgets/accessible_text.h"
#include "shared/widgets/control_builders.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/translate.h"
#include "features/auth/auth_failure_kind.h"
#include "shared/widgets/max_width_box.h"
#include "shared/widgets/pulsing_progress_bar.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/listenable_binding.h"
#include "toolkit/ui/message_bar.h"
#include "toolkit/ui/navigator.h"
#include "toolkit/ui/scaffold.h"
#include "toolkit/ui/widget_disposal.h"

namespace vdl {

namespace {
constexpr int kContentWidth = 640;
// How long the "previous company restored" message stays visible: 4000 ms.
constexpr std::chrono::milliseconds kRestoredMessageDuration{4000};
}  // namespace

// Each navigation to "company-switch" builds a new page that shares the same store and validator.
tk::RoutePtr CompanySwitchPage::route(std::shared_ptr<MemorySessionStore> sessions,
                                      std::shared_ptr<const AppSessionScope::ValidateCompany> validateCompany) {
  return tk::Route::create({"company-switch", {}}, [sessions, validateCompany](tk::Route&) {
    return std::make_unique<CompanySwitchPage>(sessions, validateCompany);
  });
}

CompanySwitchPage::CompanySwitchPage(std::shared_ptr<MemorySessionStore> sessions,
                                     std::shared_ptr<const AppSessionScope::ValidateCompany> validateCompany)
    : _sessions(std::move(sessions)), _validateCompany(std::move(validateCompany)) {
  auto* scaffold = Gtk::make_managed<tk::Scaffold>();
  setPageTitle(scaffold->appBar(), N_("Trocar empresa"), /*menu=*/false);
  // Kept so that update can disable going back while a switch runs.
  _back = &scaffold->appBar().backButton();

  auto* column = &pageColumn(12);
  auto* heading = Gtk::make_managed<LocalizedText>(N_("Escolha a empresa para continuar"),
                                                   LocalizedText::Options{.styleClasses = {tk::css::kTitleMedium}});
  tk::setAccessibleRole(*heading, ATK_ROLE_HEADING);
  column->pack_start(*heading, Gtk::PACK_SHRINK);
  auto* single = Gtk::make_managed<LocalizedText>(
      N_("Só existe uma empresa disponível neste acesso."),
      LocalizedText::Options{.styleClasses = {tk::css::kBodyMedium, tk::css::kOnSurfaceVariant}});
  single->set_name("company_switch_single");
  // With no_show_all, show_all below leaves this hidden; rebuildEntries alone decides whether it
  // shows.
  single->set_no_show_all(true);
  _single = single;
  column->pack_start(*single, Gtk::PACK_SHRINK);
  _entries = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->pack_start(*_entries, Gtk::PACK_SHRINK);
  _progress = Gtk::make_managed<PulsingProgressBar>();
  _progress->set_name("company_switch_progress");
  bindAccessibleName(*_progress, N_("A trocar de empresa"));
  column->pack_start(*_progress, Gtk::PACK_SHRINK);
  _error = Gtk::make_managed<Gtk::Label>();
  _error->set_name("company_switch_error");
  _error->set_xalign(0.0F);
  _error->set_line_wrap(true);
  // Hidden until update finds an error text to show.
  _error->set_no_show_all(true);
  _error->get_style_context()->add_class(tk::css::kBodyMedium);
  _error->get_style_context()->add_class(tk::css::kErrorText);
  column->pack_start(*_error, Gtk::PACK_SHRINK);

  scaffold->setBody(scrollingColumn(*column, kContentWidth));
  add(*scaffold);
  show_all();

  // Back is refused while a switch is running and allowed otherwise.
  setWillPop([this]() -> tk::Task<bool> { co_return !_busy; });
  // Built once before the listeners are attached, so the page opens with the current list and
  // state.
  rebuildEntries();
  update();
  // The list follows the store (a selection made elsewhere moves the check mark).
  tk::listenWhileAlive(*this, *_sessions, [this] {
    // A store change after the page has left is ignored.
    if (!hasLeft()) rebuildEntries();
  });
  // update re-translates the stored error source, so a shown error follows the language.
  tk::listenWhileAlive(*this, CurrentLanguage::instance(), [this] { update(); });
}

CompanySwitchPage::~CompanySwitchPage() = default;

void CompanySwitchPage::rebuildEntries() {
  // Deleted on a later turn: the clicked entry's handler may be what changed the store.
  for (Gtk::Button* button : _buttons) tk::discardManaged(*button);
  _buttons.clear();
  const auto& companies = _sessions->companies();
  for (const AccessContextPtr& company : companies) {
    // Only the entry equal to the store's selected company gets the bold name, the check icon and
    // the "Empresa atual" description.
    const bool selected = company == _sessions->selectedCompany();
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name("company_switch_" + company->company());
    button->get_style_context()->add_class(tk::css::kCard);
    button->get_style_context()->add_class(tk::css::kCardClickable);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_margin_top(6);
    row->set_margin_bottom(6);
    row->set_margin_start(6);
    row->set_margin_end(6);
    row->pack_start(*Gtk::make_managed<Gtk::Image>("vdl-building-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR),
                    Gtk::PACK_SHRINK);
    auto* name = Gtk::make_managed<Gtk::Label>(company->companyName());
    name->set_xalign(0.0F);
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    name->get_style_context()->add_class(tk::css::kBodyLarge);
    if (selected) name->get_style_context()->add_class(tk::css::kBold);
    row->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
    row->pack_end(*Gtk::make_managed<Gtk::Image>(selected ? "object-select-symbolic" : "go-next-symbolic",
                                                 Gtk::ICON_SIZE_BUTTON),
                  Gtk::PACK_SHRINK);
    button->add(*row);
    if (selected) bindAccessibleDescription(*button, N_("Empresa atual"));
    // Entries rebuilt during a switch start disabled, matching the ones update disabled.
    button->set_sensitive(!_busy);
    // select is static and takes the page pointer, so the spawned task can outlive the page and
    // test its lifetime itself.
    button->signal_clicked().connect([this, company] { tk::spawn(select(this, company)); });
    _entries->pack_start(*button, Gtk::PACK_SHRINK);
    // The container is already shown, so each new entry needs its own show_all.
    button->show_all();
    _buttons.push_back(button);
  }
  // Shown for zero or one company; with one company the note appears below that single entry.
  _single->set_visible(companies.size() <= 1);
}

void CompanySwitchPage::update() {
  for (Gtk::Button* button : _buttons) button->set_sensitive(!_busy);
  _back->set_sensitive(!_busy);
  _progress->setRunning(_busy);
  _error->set_text(_errorText ? tr(*_errorText) : "");
  _error->set_visible(_errorText.has_value());
}

tk::Task<void> CompanySwitchPage::select(CompanySwitchPage* page, AccessContextPtr company) {
  // A click that arrives while a switch is running is dropped.
  if (page->_busy) co_return;
  // The lifetime watch is taken before the first suspension, so later checks can tell whether the
  // page still exists.
  const auto watch = page->lifetime();
  page->_busy = true;
  page->_errorText.reset();
  page->update();
  // Held across the waits: the page may close meanwhile.
  const auto sessions = page->_sessions;
  const auto validateCompany = page->_validateCompany;
  const auto service = page->_service;
  // The wrapper yields false when no validator was given or it is empty, instead of calling it.
  CompanySwitchService::Validator validate = [validateCompany](AccessContextPtr access) -> tk::Task<bool> {
    if (!validateCompany || !*validateCompany) co_return false;
    co_return co_await (*validateCompany)(std::move(access));
  };
  std::optional<CompanySwitchOutcome> outcome;
  try {
    outcome = co_await service->switchTo(*sessions, std::move(company), std::move(validate));
  } catch (const std::exception&) {
    outcome.reset();
  }
  // If the page closed during the switch, nothing on it is touched.
  if (watch.ended()) co_return;
  if (!outcome) {
    // Holds the untranslated source; update passes it through tr.
    page->_errorText = N_("Não foi possível trocar de empresa.");
  } else {
    auto& navigator = tk::Navigator::of(*page);
    switch (*outcome) {
      // Signing out sends the user to the login with sessionInvalid as the reason, clearing the
      // whole stack.
      case CompanySwitchOutcome::signedOut: {
        // The login says why the user is back there.
        auto done = navigator.pushNamedAndRemoveUntil(route_names::kLogin, tk::Navigator::removeAll(), AuthFailureKind::sessionInvalid);
        (void)done;
        break;
      }
      case CompanySwitchOutcome::cancelled:
        // A cancelled switch simply returns to the previous page.
        navigator.pop();
        break;
      case CompanySwitchOutcome::restored:
        // The restored case shows its message and then takes the same navigation as a successful
        // switch.
        tk::showMessage(*page, tr(N_("Não foi possível trocar de empresa. A empresa anterior foi restaurada.")),
                        kRestoredMessageDuration);
        [[fallthrough]];
      case CompanySwitchOutcome::switched: {
        // The authorized-contexts page becomes the only route.
        auto done = navigator.pushNamedAndRemoveUntil(route_names::kAuthorizedContexts, tk::Navigator::removeAll());
        (void)done;
        break;
      }
    }
  }
  // The navigation may itself have ended the page, so the lifetime is checked again. An error
  // outcome reaches here with the page still open; busy is cleared and update shows the error.
  if (watch.ended()) co_return;
  page->_busy = false;
  page->update();
}

}  // namespace vdl
