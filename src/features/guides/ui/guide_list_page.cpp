/*
 * Builds the guide list page as one scrolling column: the profile header, the filter panel, the
 * load button, the export bar, the request status view, a live loading message, the pagination
 * badge, the box of guide cards, the pager and a footnote. The controller, its states controller
 * and the language settings each trigger update() when they change, and update() reads every
 * widget's state from the controller. Guide cards are kept in `_cardButtons` and refilled in place
 * rather than rebuilt. openDetail pushes the detail route for one guide and keeps every card
 * disabled until that route returns.
 */
#include "features/guides/ui/guide_list_page.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <any>
#include <exception>
#include <utility>

#include "core/navigation/route_names.h"
#include "shared/widgets/control_builders.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/translate.h"
#include "features/guides/ui/guide_card.h"
#include "features/guides/ui/guide_export_bar.h"
#include "features/guides/ui/guide_filter_panel.h"
#include "features/settings/settings_controller.h"
#include "shared/widgets/live_region_label.h"
#include "shared/widgets/max_width_box.h"
#include "shared/widgets/neutral_consultation_widgets.h"
#include "shared/widgets/pager.h"
#include "shared/widgets/request_status_view.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/listenable_binding.h"
#include "toolkit/ui/navigator.h"
#include "toolkit/ui/widget_disposal.h"

namespace vdl {
namespace {

constexpr int kContentWidth = 760;

// The detail route of the profile the list serves.
std::string detailRouteFor(const AuthorizedContextPtr& context) {
  // Without a bound context the list falls back to the producer profile's detail route.
  return route_names::guideDetail(context ? context->profile() : AuthorizedProfile::producer);
}

}  // namespace


GuideListPage::GuideListPage(std::shared_ptr<GuideListController> controller, PageAction onLogout)
    : _controller(own(std::move(controller))), _onLogout(std::move(onLogout)) {
  auto* scaffold = Gtk::make_managed<NeutralScaffold>();
  setPageTitle(scaffold->appBar(), N_("Minhas guias"));

  Gtk::Box& column = pageColumn(12);
  _profileLabel = &plainLabel({tk::css::kTitleMedium, tk::css::kBold});
  _profileLabel->set_name("current_guide_profile");
  tk::setAccessibleRole(*_profileLabel, ATK_ROLE_HEADING);
  column.pack_start(*Gtk::make_managed<NeutralPageHeader>(
                        "x-office-document-symbolic", N_("Guias locais. A consulta não utiliza APA."), _profileLabel),
                    Gtk::PACK_SHRINK);
  _filters = Gtk::make_managed<GuideFilterPanel>(_controller);
  column.pack_start(*_filters, Gtk::PACK_SHRINK);

  _loadLabel = &controlLabel(N_("Carregar guias"));
  _loadButton = &iconTextButton("load_guides", "view-refresh-symbolic", *_loadLabel, tk::css::kFilledButton);
  _loadButton->set_halign(Gtk::ALIGN_START);
  // The task is started and not awaited; a second press is prevented by update() making the button
  // insensitive while the controller is busy.
  _loadButton->signal_clicked().connect([this] { tk::spawn(_controller->load()); });
  column.pack_start(*_loadButton, Gtk::PACK_SHRINK);
  // Every page of the list, with the applied filters, to a spreadsheet file.
  column.pack_start(*Gtk::make_managed<GuideExportBar>(
                        own(std::make_shared<GuideListExporter>(_controller->repositoryFactory(), _controller)),
                        _controller),
                    Gtk::PACK_SHRINK);

  _status = Gtk::make_managed<RequestStatusView>(RequestStatusView::Options{
      .key = "guides",
      .progressSource = N_("A carregar guias"),
      .onLogin = [this] { if (_onLogout) _onLogout(*this); },
      .loginStyle = tk::css::kOutlinedButton,
      .emptySource = N_("Não existem guias locais nesta página.")});
  column.pack_start(*_status, Gtk::PACK_SHRINK);
  // Loading is announced as errors are; the page shown through its badge.
  _loadingMessage = &liveRegion("guides_status", tk::css::kOnSurfaceVariant);
  column.pack_start(*_loadingMessage, Gtk::PACK_SHRINK);

  _paginationBadge = &liveRegion("guides_pagination", tk::css::kBadge);
  // The badge swaps the live region's body text style for the larger label style and stays on one
  // line, aligned to the start.
  _paginationBadge->get_style_context()->remove_class(tk::css::kBodyMedium);
  _paginationBadge->get_style_context()->add_class(tk::css::kLabelLarge);
  _paginationBadge->set_line_wrap(false);
  _paginationBadge->set_halign(Gtk::ALIGN_START);
  column.pack_start(*_paginationBadge, Gtk::PACK_SHRINK);

  _cards = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  _cards->set_name("guide_cards");
  column.pack_start(*_cards, Gtk::PACK_SHRINK);

  _pager = Gtk::make_managed<Pager>(
      "previous_guides", "next_guides", [this] { tk::spawn(_controller->previous()); },
      [this] { tk::spawn(_controller->next()); });
  column.pack_start(*_pager, Gtk::PACK_SHRINK);

  column.pack_start(*Gtk::make_managed<LocalizedText>(
                        N_("Data do estado local; fuso não confirmado. Toque numa guia para ver detalhes."),
                        LocalizedText::Options{.styleClasses = {tk::css::kBodySmall, tk::css::kOnSurfaceVariant}}),
                    Gtk::PACK_SHRINK);

  scaffold->setBody(scrollingColumn(column, kContentWidth));
  add(*scaffold);
  show_all();

  // The three listeners share one handler, and the final direct call fills the page before any of
  // them fires.
  tk::listenWhileAlive(*this, *_controller, [this] { update(); });
  tk::listenWhileAlive(*this, *_controller->statesController(), [this] { update(); });
  tk::listenWhileAlive(*this, SettingsController::instance(), [this] { update(); });
  update();
}

GuideListPage::~GuideListPage() = default;

void GuideListPage::update() {
  // Once the page has left, a late notification changes none of its widgets.
  if (hasLeft()) return;
  const GuideListController& state = *_controller;
  const LoadStatus status = state.status();
  const bool busy = state.busy();
  const bool success = status == LoadStatus::success;

  _profileLabel->set_text(tr(state.profileLabel()));
  _loadLabel->setSource(loadButtonSource(status, N_("Carregar guias"), N_("Atualizar guias")));
  _loadButton->set_sensitive(!busy);
  // The status view is told whether the list is empty, so it can show the empty message on an
  // otherwise successful load.
  _status->showState(requestViewOf(status, busy, state.guides().empty()),
                     {.message = tr(state.message()), .login = state.sessionRefused()});
  _loadingMessage->setMessage(busy ? tr(N_("A carregar guias")) : std::string());
  const auto& pagination = state.pagination();
  // The badge appears only after a successful load that returned pagination; page 2 of 57 records
  // reads "Página 2 · Total: 57" in the current language. Otherwise the message is empty.
  _paginationBadge->setMessage(success && pagination ? tr(N_("Página ")) + std::to_string(pagination->page()) +
                                                           tr(N_(" · Total: ")) +
                                                           std::to_string(pagination->totalRecords())
                                                     : std::string());
  // The pager stays while the next page loads: the button pressed keeps focus.
  _pager->update(success || (busy && _pager->get_visible()), !busy && state.hasPrevious(), !busy && state.hasNext());
  _filters->update();
  rebuildCards();
  // Focus is settled only once loading ends; the first usable card is offered as the target when
  // the load succeeded.
  if (!busy) _pager->settleFocus(success, [this] { return firstCard(); });
}

Gtk::Widget* GuideListPage::firstCard() const {
  // Spare cards that were taken out of the list, hidden ones and disabled ones are all skipped.
  for (const auto& card : _cardButtons) {
    if (card->get_parent() && card->get_visible() && card->is_sensitive()) return card.get();
  }
  return nullptr;
}

void GuideListPage::rebuildCards() {
  const GuideListController& state = *_controller;
  std::optional<std::vector<GuideSummaryPtr>> wanted;
  if (state.status() == LoadStatus::success) wanted = state.guides();
  const std::string& language = SettingsController::instance().languageCode();
  // Nothing is refilled unless the shown guides or the interface language changed. `wanted` is
  // empty whenever the last load did not succeed, so a failure or a reload clears the cards.
  if (wanted != _shownGuides || language != _shownLanguage) {
    _shownGuides = wanted;
    _shownLanguage = language;
    const std::size_t count = wanted ? wanted->size() : 0;
    // Cards are kept from page to page and refilled; new ones only when a
    // page holds more guides than any before it.
    while (_cardButtons.size() < count) {
      // A card remembers only its row. The click handler looks the guide up in `_shownGuides` when
      // it is pressed, so a card reused on page 2 opens page 2's guide. The bounds check ignores a
      // row the current page no longer has.
      const std::size_t row = _cardButtons.size();
      auto card = std::make_unique<GuideCard>();
      card->signal_clicked().connect([this, row] {
        if (_shownGuides && row < _shownGuides->size()) tk::spawn(openDetail((*_shownGuides)[row]));
      });
      _cardButtons.push_back(std::move(card));
    }
    // Spare cards leave the list (kept for a longer page): hidden ones would
    // still be children that assistive technology walks. While the next page
    // loads they only hide: taking them out and back would build every card's
    // window and style again in the frame that shows the page.
    const bool nextPageLoading = !wanted && state.busy();
    for (std::size_t row = 0; row < _cardButtons.size(); ++row) {
      GuideCard& card = *_cardButtons[row];
      if (row < count) {
        if (!card.get_parent()) _cards->pack_start(card, Gtk::PACK_SHRINK);
        // Cards are numbered from 1 for the reader.
        card.fill(*(*wanted)[row], static_cast<int>(row) + 1);
      } else {
        card.clear();
        if (card.get_parent() && !nextPageLoading) _cards->remove(card);
      }
    }
  }
  // Sensitivity is set on every update, even without a refill, so all cards are disabled while a
  // detail is opening or the list is busy.
  for (const auto& card : _cardButtons) card->set_sensitive(!_opening && !state.busy());
}

tk::Task<void> GuideListPage::openDetail(GuideSummaryPtr guide) {
  // Only one detail opens at a time; clicks on other cards while it is open return at once.
  if (_opening) co_return;
  const GuideDetailSelectionPtr selection = _controller->selectForDetail(guide);
  // A guide the controller will not select for detail opens nothing.
  if (!selection) co_return;
  // The lifetime is taken before the first wait because the page may be gone when navigation
  // returns.
  const auto watch = lifetime();
  _opening = true;
  // This rebuild disables the cards for as long as the detail route is shown.
  rebuildCards();
  std::exception_ptr failure;
  try {
    tk::Navigator& navigator = tk::Navigator::of(*this);
    std::any argument = selection;
    (void)co_await navigator.pushNamed(detailRouteFor(_controller->boundContext()), std::move(argument));
  } catch (...) {
    // The failure is kept rather than left to propagate, so the selection is released and the page
    // state reset on both paths before it is rethrown.
    failure = std::current_exception();
  }
  // The selection is released once the pushed route has completed, or after a failure.
  selection->release();
  // `_opening` and the cards are touched only if the page still exists.
  if (!watch.ended()) {
    _opening = false;
    rebuildCards();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vdl
