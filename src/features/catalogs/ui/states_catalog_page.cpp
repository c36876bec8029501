/*
 * Builds the states screen and keeps it in step with a StatesCatalogController. The constructor
 * lays out the header, the load button, a hidden source line, the status view and the list box. It
 * then subscribes update() to the controller and to the language settings. update() sets the
 * button label, sensitivity, source visibility and status view from the controller's status. It
 * then calls rebuildList(), which compares the states it would show with those on screen and
 * rebuilds the cards only when they differ.
 */
#include "features/catalogs/ui/states_catalog_page.h"

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/button.h>

#include <string>
#include <utility>

#include "shared/widgets/control_builders.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/translate.h"
#include "shared/widgets/catalog_widgets.h"
#include "features/settings/settings_controller.h"
#include "shared/widgets/max_width_box.h"
#include "shared/widgets/neutral_consultation_widgets.h"
#include "shared/widgets/request_status_view.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/listenable_binding.h"

namespace vdl {
namespace {

constexpr int kContentWidth = 760;
constexpr const char* kLoading = N_("A carregar estados");

}  // namespace

StatesCatalogPage::StatesCatalogPage(std::shared_ptr<StatesCatalogController> controller, PageAction onLogin)
    : _controller(own(std::move(controller))), _onLogin(std::move(onLogin)) {
  auto* scaffold = Gtk::make_managed<NeutralScaffold>();
  setPageTitle(scaffold->appBar(), N_("Estados das guias"));

  Gtk::Box& column = pageColumn(12);
  column.pack_start(*Gtk::make_managed<NeutralPageHeader>("view-list-symbolic",
                                                          N_("Consulte as situações disponíveis para as guias.")),
                    Gtk::PACK_SHRINK);

  _loadButton = &catalogMainButton("load_states", "view-refresh-symbolic", _loadLabel);
  // Each click spawns a load. The controller ignores it while a load runs, and the button is
  // disabled then as well.
  _loadButton->signal_clicked().connect([this] { tk::spawn(_controller->load()); });
  column.pack_start(*_loadButton, Gtk::PACK_SHRINK);

  _source = &bodyText("states_source", N_("Dados do ambiente de teste"), {tk::css::kBodySmall, tk::css::kOnSurfaceVariant});
  // no_show_all keeps the show_all at the end of the constructor from revealing this line; only
  // update() sets its visibility.
  _source->set_no_show_all(true);
  column.pack_start(*_source, Gtk::PACK_SHRINK);
  // After the source line, shown only with an answer: the empty text reads below it.
  _status = Gtk::make_managed<RequestStatusView>(RequestStatusView::Options{
      .key = "states",
      .progressSource = kLoading,
      .onLogin = [this] { if (_onLogin) _onLogin(*this); },
      .initialSource = startHint(N_("Carregar estados")),
      .emptySource = N_("Não foram encontrados estados.")});
  column.pack_start(*_status, Gtk::PACK_SHRINK);

  _list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  _list->set_name("states_list");
  column.pack_start(*_list, Gtk::PACK_SHRINK);

  scaffold->setBody(scrollingColumn(column, kContentWidth));
  add(*scaffold);
  show_all();

  tk::listenWhileAlive(*this, *_controller, [this] { update(); });
  // The failure text and the progress label are translated here, not by a label of their own.
  tk::listenWhileAlive(*this, SettingsController::instance(), [this] { update(); });
  // Run once now so the initial hint and labels show before any notification.
  update();
}

void StatesCatalogPage::update() {
  const StatesCatalogController& state = *_controller;
  const LoadStatus status = state.status();
  const bool success = status == LoadStatus::success;

  _loadLabel->setSource(loadButtonSource(status, N_("Carregar estados"), N_("Atualizar")));
  _loadButton->set_sensitive(status != LoadStatus::loading);
  _source->set_visible(success);
  // The empty flag lets the status view show its empty text when the service sent no states.
  _status->showState(requestViewOf(status, status == LoadStatus::loading, state.states().empty()),
                     {.message = tr(state.message()), .login = state.sessionRefused()});
  rebuildList();
}

void StatesCatalogPage::rebuildList() {
  const StatesCatalogController& state = *_controller;
  std::optional<std::vector<RecyclingState>> wanted;
  // wanted stays empty unless the load succeeded on a live controller, so failure, loading and
  // dispose all clear the list.
  if (state.status() == LoadStatus::success && !state.disposed()) wanted = state.states();
  // Whole vectors are compared, so a refresh that returns the same states leaves the cards
  // untouched.
  if (wanted == _shown) return;
  _shown = std::move(wanted);
  clearRows(*_list);
  if (!_shown) return;
  // An empty list gets no total line; the status view's empty text covers that case.
  if (!_shown->empty())
    _list->pack_start(announcedTotal("states_total", static_cast<std::int64_t>(_shown->size())), Gtk::PACK_SHRINK);
  for (const RecyclingState& recyclingState : *_shown) {
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    content->pack_start(itemTitle(recyclingState.description()), Gtk::PACK_SHRINK);
    content->pack_start(*Gtk::make_managed<LocalizedText>(
                            codeBadge(recyclingState.code()),
                            LocalizedText::Options{.styleClasses = {tk::css::kBodyMedium, tk::css::kOnSurfaceVariant}}),
                        Gtk::PACK_SHRINK);
    // Open and final each become a fixed source badge, "Sim" or "Não", translated like other
    // source texts.
    content->pack_start(badgeRow({recyclingState.isOpen() ? N_("Aberto: Sim") : N_("Aberto: Não"),
                                  recyclingState.isFinal() ? N_("Final: Sim") : N_("Final: Não")}),
                        Gtk::PACK_SHRINK);
    auto& card = *Gtk::make_managed<NeutralPanel>(*content, 12);
    // Each card is named "state_" followed by the state's code.
    card.set_name("state_" + recyclingState.code());
    _list->pack_start(card, Gtk::PACK_SHRINK);
  }
  _list->show_all();
}

}  // namespace vdl
