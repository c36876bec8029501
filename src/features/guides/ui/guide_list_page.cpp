#include "features/guides/ui/guide_list_page.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/expander.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <any>
#include <exception>
#include <utility>

#include "core/navigation/route_names.h"
#include "shared/widgets/accessible_text.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/translate.h"
#include "features/guides/guide_formats.h"
#include "features/guides/ui/guide_card.h"
#include "features/guides/ui/guide_export_bar.h"
#include "features/settings/settings_controller.h"
#include "shared/widgets/app_menu.h"
#include "shared/widgets/live_region_label.h"
#include "shared/widgets/max_width_box.h"
#include "shared/widgets/neutral_consultation_widgets.h"
#include "shared/widgets/pulsing_progress_bar.h"
#include "shared/widgets/pager.h"
#include "shared/widgets/progress_spinner.h"
#include "toolkit/core/date.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/date_picker.h"
#include "toolkit/ui/disclosure.h"
#include "toolkit/ui/drop_down.h"
#include "toolkit/ui/listenable_binding.h"
#include "toolkit/ui/navigator.h"
#include "toolkit/ui/widget_disposal.h"
#include "toolkit/ui/data_text.h"

namespace vdl {
namespace {

constexpr int kContentWidth = 760;
constexpr const char* kAllStates = "";  // the key of "Todos os estados"

const char* loadLabel(LoadStatus status) {
  switch (status) {
    case LoadStatus::failure:
      return N_("Tentar novamente");
    case LoadStatus::success:
      return N_("Atualizar guias");
    case LoadStatus::initial:
    case LoadStatus::loading:
      break;
  }
  return N_("Carregar guias");
}

// The detail route of the profile the list serves.
std::string detailRouteFor(const AuthorizedContextPtr& context) {
  return route_names::guideDetail(context ? context->profile() : AuthorizedProfile::producer);
}

Gtk::Label& plainLabel(std::vector<std::string> classes, bool wrap = true) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_xalign(0.0F);
  if (wrap) tk::wrapDataText(*label);
  for (const std::string& style : classes) label->get_style_context()->add_class(style);
  return *label;
}

Gtk::Button& iconTextButton(const char* key, const char* icon, Gtk::Widget& label, const char* style) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(key);
  button->get_style_context()->add_class(style);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->pack_start(*Gtk::make_managed<Gtk::Image>(icon, Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
  row->pack_start(label, Gtk::PACK_SHRINK);
  button->add(*row);
  return *button;
}

Gtk::Button& textButton(const char* key, const char* source, const char* style) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(key);
  button->get_style_context()->add_class(style);
  button->add(controlLabel(source));
  return *button;
}

LiveRegionLabel& liveRegion(const char* key, const char* style) {
  auto* label = Gtk::make_managed<LiveRegionLabel>();
  label->set_name(key);
  label->get_style_context()->add_class(tk::css::kBodyMedium);
  label->get_style_context()->add_class(style);
  return *label;
}

}  // namespace

GuideListPage::GuideListPage(std::shared_ptr<GuideListController> controller, PageAction onLogout)
    : _controller(own(std::move(controller))), _onLogout(std::move(onLogout)) {
  auto* scaffold = Gtk::make_managed<NeutralScaffold>();
  scaffold->appBar().setTitleWidget(*Gtk::make_managed<LocalizedText>(
      N_("Minhas guias"), LocalizedText::Options{.styleClasses = {tk::css::kAppBarTitle}, .wrap = false}));
  scaffold->appBar().addAction(*Gtk::make_managed<AppMenuButton>());

  Gtk::Box& column = pageColumn(12);
  _profileLabel = &plainLabel({tk::css::kTitleMedium, tk::css::kBold});
  _profileLabel->set_name("current_guide_profile");
  tk::setAccessibleRole(*_profileLabel, ATK_ROLE_HEADING);
  column.pack_start(*Gtk::make_managed<NeutralPageHeader>(
                        "x-office-document-symbolic", N_("Guias locais. A consulta não utiliza APA."), _profileLabel),
                    Gtk::PACK_SHRINK);
  column.pack_start(buildFilterPanel(), Gtk::PACK_SHRINK);

  _loadLabel = &controlLabel(N_("Carregar guias"));
  _loadButton = &iconTextButton("load_guides", "view-refresh-symbolic", *_loadLabel, tk::css::kFilledButton);
  _loadButton->set_halign(Gtk::ALIGN_START);
  _loadButton->signal_clicked().connect([this] { tk::spawn(_controller->load()); });
  column.pack_start(*_loadButton, Gtk::PACK_SHRINK);
  // Every page of the list, with the applied filters, to a spreadsheet file.
  column.pack_start(*Gtk::make_managed<GuideExportBar>(
                        own(std::make_shared<GuideListExporter>(_controller->repositoryFactory(), _controller)),
                        _controller),
                    Gtk::PACK_SHRINK);

  _spinner = Gtk::make_managed<ProgressSpinner>("guides_progress", N_("A carregar guias"));
  column.pack_start(*_spinner, Gtk::PACK_SHRINK);

  // Loading is announced as errors are; the page shown through its badge.
  _status = &liveRegion("guides_status", tk::css::kOnSurfaceVariant);
  column.pack_start(*_status, Gtk::PACK_SHRINK);
  _message = &liveRegion("guides_message", tk::css::kErrorText);
  column.pack_start(*_message, Gtk::PACK_SHRINK);

  _loginButton = &textButton("guides_login", N_("Voltar ao login"), tk::css::kOutlinedButton);
  _loginButton->set_halign(Gtk::ALIGN_START);
  _loginButton->set_no_show_all(true);
  _loginButton->get_child()->show();
  _loginButton->signal_clicked().connect([this] {
    if (_onLogout) _onLogout(*this);
  });
  column.pack_start(*_loginButton, Gtk::PACK_SHRINK);

  _empty = Gtk::make_managed<LocalizedText>(N_("Não existem guias locais nesta página."),
                                            LocalizedText::Options{.styleClasses = {tk::css::kBodyMedium}});
  _empty->set_name("guides_empty");
  _empty->set_no_show_all(true);
  tk::setAccessibleRole(*_empty, ATK_ROLE_NOTIFICATION);
  column.pack_start(*_empty, Gtk::PACK_SHRINK);

  _paginationBadge = &liveRegion("guides_pagination", tk::css::kBadge);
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

  tk::listenWhileAlive(*this, *_controller, [this] { update(); });
  tk::listenWhileAlive(*this, *_controller->statesController(), [this] { update(); });
  tk::listenWhileAlive(*this, SettingsController::instance(), [this] { update(); });
  update();
}

GuideListPage::~GuideListPage() = default;

Gtk::Widget& GuideListPage::buildFilterPanel() {
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  content->set_margin_top(10);

  auto* statesLabel = &controlLabel(N_("Carregar estados"));
  _loadStatesButton = &iconTextButton("load_filter_states", "view-list-symbolic", *statesLabel, tk::css::kTonalButton);
  _loadStatesButton->set_halign(Gtk::ALIGN_START);
  _loadStatesButton->signal_clicked().connect([this] { tk::spawn(_controller->loadStates()); });
  content->pack_start(*_loadStatesButton, Gtk::PACK_SHRINK);
  _statesProgress = Gtk::make_managed<PulsingProgressBar>();
  _statesProgress->set_name("filter_states_progress");
  bindAccessibleName(*_statesProgress, N_("A carregar estados"));
  content->pack_start(*_statesProgress, Gtk::PACK_SHRINK);
  _statesMessage = &liveRegion("filter_states_message", tk::css::kErrorText);
  content->pack_start(*_statesMessage, Gtk::PACK_SHRINK);

  _stateField = Gtk::make_managed<tk::DropDownField>(tr(N_("Estado")), "edit-find-symbolic");
  tk::DropDown& stateList = _stateField->dropDown();
  stateList.set_name("filter_state");
  stateList.setMaxLines(2);
  stateList.onChanged([this](const std::string& code) {
    const GuideListController& current = *_controller;
    _controller->editFilters(current.pendingDateFrom(),
                             code.empty() ? std::nullopt : std::optional<std::string>(code), current.pendingDateTo());
  });
  content->pack_start(*_stateField, Gtk::PACK_SHRINK);

  const auto dateRow = [this, content](Side side) {
    const bool from = side == Side::from;
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    Gtk::Label& label = plainLabel({}, false);
    Gtk::Button& pick = iconTextButton(from ? "filter_from" : "filter_to", "x-office-calendar-symbolic", label,
                                       tk::css::kOutlinedButton);
    pick.signal_clicked().connect([this, side] { tk::spawn(pickDate(side)); });
    auto* clear = Gtk::make_managed<Gtk::Button>();
    clear->set_name(from ? "clear_filter_from" : "clear_filter_to");
    clear->get_style_context()->add_class(tk::css::kIconButton);
    clear->add(*Gtk::make_managed<Gtk::Image>("edit-clear-symbolic", Gtk::ICON_SIZE_BUTTON));
    clear->signal_clicked().connect([this, from] {
      const GuideListController& state = *_controller;
      _controller->editFilters(from ? std::nullopt : state.pendingDateFrom(), state.pendingStateCode(),
                               from ? state.pendingDateTo() : std::nullopt);
    });
    row->pack_start(pick, Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(*clear, Gtk::PACK_SHRINK);
    content->pack_start(*row, Gtk::PACK_SHRINK);
    (from ? _fromButton : _toButton) = &pick;
    (from ? _fromLabel : _toLabel) = &label;
    (from ? _clearFrom : _clearTo) = clear;
  };
  dateRow(Side::from);
  dateRow(Side::to);

  _filterError = &liveRegion("guide_filter_error", tk::css::kErrorText);
  content->pack_start(*_filterError, Gtk::PACK_SHRINK);

  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  _applyButton = &textButton("apply_guide_filters", N_("Aplicar filtros"), tk::css::kFilledButton);
  _applyButton->signal_clicked().connect([this] { tk::spawn(_controller->applyFilters()); });
  _clearButton = &textButton("clear_guide_filters", N_("Limpar filtros"), tk::css::kTextButton);
  _clearButton->signal_clicked().connect([this] { tk::spawn(_controller->clearFilters()); });
  actions->pack_start(*_applyButton, Gtk::PACK_SHRINK);
  actions->pack_start(*_clearButton, Gtk::PACK_SHRINK);
  content->pack_start(*actions, Gtk::PACK_SHRINK);

  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  heading->pack_start(*Gtk::make_managed<LocalizedText>(
                          N_("Filtros"), LocalizedText::Options{.styleClasses = {tk::css::kTitleSmall}, .wrap = false}),
                      Gtk::PACK_SHRINK);
  _filterSubtitle = &plainLabel({tk::css::kBodySmall, tk::css::kOnSurfaceVariant});
  _filterSubtitle->set_name("guide_filters_subtitle");
  heading->pack_start(*_filterSubtitle, Gtk::PACK_SHRINK);

  _filters = Gtk::make_managed<Gtk::Expander>();
  _filters->set_name("guide_filters");
  _filters->set_label_widget(*heading);
  _filters->add(*content);
  // Read as a toggle named "Filtros", expanded or collapsed, with the active
  // filters as its description.
  bindAccessibleName(*_filters, N_("Filtros"));
  tk::makeDisclosure(*_filters);
  return *Gtk::make_managed<NeutralPanel>(*_filters, 12);
}

void GuideListPage::update() {
  if (hasLeft()) return;
  const GuideListController& state = *_controller;
  const LoadStatus status = state.status();
  const bool busy = state.busy();
  const bool success = status == LoadStatus::success;

  _profileLabel->set_text(tr(state.profileLabel()));
  _loadLabel->setSource(loadLabel(status));
  _loadButton->set_sensitive(!busy);
  _spinner->run(busy);
  _status->setMessage(busy ? tr(N_("A carregar guias")) : std::string());
  _message->setMessage(status == LoadStatus::failure ? tr(state.message()) : std::string());
  _loginButton->set_visible(status == LoadStatus::failure && state.sessionRefused());
  _empty->set_visible(success && state.guides().empty());
  const auto& pagination = state.pagination();
  _paginationBadge->setMessage(success && pagination ? tr(N_("Página ")) + std::to_string(pagination->page()) +
                                                           tr(N_(" · Total: ")) +
                                                           std::to_string(pagination->totalRecords())
                                                     : std::string());
  // The pager stays while the next page loads: the button pressed keeps focus.
  _pager->update(success || (busy && _pager->get_visible()), !busy && state.hasPrevious(), !busy && state.hasNext());
  updateFilters();
  rebuildCards();
  if (!busy) _pager->settleFocus(success, [this] { return firstCard(); });
}

Gtk::Widget* GuideListPage::firstCard() const {
  for (const auto& card : _cardButtons) {
    if (card->get_parent() && card->get_visible() && card->is_sensitive()) return card.get();
  }
  return nullptr;
}

void GuideListPage::updateFilters() {
  const GuideListController& state = *_controller;
  const StatesCatalogController& states = *state.statesController();
  const bool busy = state.busy();
  const std::string summary = state.filterSummary([](const char* source) { return tr(source); });
  _filterSubtitle->set_text(summary.empty() ? tr(N_("Sem filtros aplicados")) : tr(N_("Filtros ativos: ")) + summary);
  tk::setAccessibleDescription(*_filters, _filterSubtitle->get_text());

  const bool statesLoading = states.status() == LoadStatus::loading;
  _loadStatesButton->set_sensitive(!busy && !statesLoading);
  _statesProgress->setRunning(statesLoading);
  _statesMessage->setMessage(states.status() == LoadStatus::failure ? tr(states.message()) : std::string());
  rebuildStateList();

  const auto dateText = [](const char* prefix, const std::optional<std::string>& value) {
    return tr(N_("Data do estado — ")) + tr(prefix) + ": " +
           (value ? filterDateForDisplay(*value) : tr(N_("Não definida")));
  };
  _fromLabel->set_text(dateText(N_("de"), state.pendingDateFrom()));
  _toLabel->set_text(dateText(N_("até"), state.pendingDateTo()));
  tk::setIconControlText(*_clearFrom, tr(N_("Limpar data inicial")));
  tk::setIconControlText(*_clearTo, tr(N_("Limpar data final")));
  for (Gtk::Button* button : {_fromButton, _toButton, _clearFrom, _clearTo, _applyButton, _clearButton})
    button->set_sensitive(!busy);
  _filterError->setMessage(state.filterError() ? tr(*state.filterError()) : std::string());
}

void GuideListPage::rebuildStateList() {
  const GuideListController& state = *_controller;
  const StatesCatalogController& states = *state.statesController();
  tk::DropDown& list = _stateField->dropDown();
  const StateListKey key{static_cast<int>(states.status()), states.states().size(),
                         SettingsController::instance().languageCode()};
  std::string selected = kAllStates;
  for (const RecyclingState& recyclingState : states.states())
    if (state.pendingStateCode() == recyclingState.code()) selected = recyclingState.code();
  if (_stateListKey != key) {
    // New items only when the catalogue or the language changed: the list
    // (and the focus on it) stays the same widget whatever is chosen.
    _stateListKey = key;
    _stateField->setLabel(tr(N_("Estado")));
    std::vector<tk::DropDownItem> items{{kAllStates, tr(N_("Todos os estados")), true}};
    for (const RecyclingState& recyclingState : states.states())
      items.push_back({recyclingState.code(), recyclingState.code() + " — " + recyclingState.description(), true});
    list.setItems(items, selected);
  } else if (list.selectedKey() != selected) {
    list.setSelectedKey(selected);
  }
  _stateField->set_sensitive(!state.busy());
}

void GuideListPage::rebuildCards() {
  const GuideListController& state = *_controller;
  std::optional<std::vector<GuideSummaryPtr>> wanted;
  if (state.status() == LoadStatus::success) wanted = state.guides();
  const std::string& language = SettingsController::instance().languageCode();
  if (wanted != _shownGuides || language != _shownLanguage) {
    _shownGuides = wanted;
    _shownLanguage = language;
    const std::size_t count = wanted ? wanted->size() : 0;
    // Cards are kept from page to page and refilled; new ones only when a
    // page holds more guides than any before it.
    while (_cardButtons.size() < count) {
      const std::size_t row = _cardButtons.size();
      auto card = std::make_unique<GuideCard>();
      card->signal_clicked().connect([this, row] {
        if (_shownGuides && row < _shownGuides->size()) tk::spawn(openDetail((*_shownGuides)[row]));
      });
      _cardButtons.push_back(std::move(card));
    }
    // Spare cards leave the list (kept for a longer page): hidden ones would
    // still be children that assistive technology walks.
    for (std::size_t row = 0; row < _cardButtons.size(); ++row) {
      GuideCard& card = *_cardButtons[row];
      if (row < count) {
        if (!card.get_parent()) _cards->pack_start(card, Gtk::PACK_SHRINK);
        card.fill(*(*wanted)[row], static_cast<int>(row) + 1);
      } else {
        card.clear();
        if (card.get_parent()) _cards->remove(card);
      }
    }
  }
  for (const auto& card : _cardButtons) card->set_sensitive(!_opening && !state.busy());
}

tk::Task<void> GuideListPage::pickDate(Side side) {
  const auto watch = lifetime();
  const auto controller = _controller;
  const std::optional<std::string> pending =
      side == Side::from ? controller->pendingDateFrom() : controller->pendingDateTo();
  std::optional<tk::Date> initial;
  if (pending) initial = tk::Date::parseIso(*pending);
  const tk::Date first{1753, 1, 1};
  const tk::Date last = side == Side::from ? tk::Date{9999, 12, 31} : tk::Date{9999, 12, 30};
  Gtk::Button& anchor = side == Side::from ? *_fromButton : *_toButton;
  const std::optional<tk::Date> chosen =
      co_await tk::showDatePicker(anchor, first, initial ? *initial : tk::Date::today(), last);
  if (!chosen || watch.ended() || !controller->valid()) co_return;
  if (side == Side::from) {
    controller->editFilters(chosen->iso(), controller->pendingStateCode(), controller->pendingDateTo());
  } else {
    controller->editFilters(controller->pendingDateFrom(), controller->pendingStateCode(), chosen->iso());
  }
}

tk::Task<void> GuideListPage::openDetail(GuideSummaryPtr guide) {
  if (_opening) co_return;
  const GuideDetailSelectionPtr selection = _controller->selectForDetail(guide);
  if (!selection) co_return;
  const auto watch = lifetime();
  _opening = true;
  rebuildCards();
  std::exception_ptr failure;
  try {
    tk::Navigator& navigator = tk::Navigator::of(*this);
    std::any argument = selection;
    (void)co_await navigator.pushNamed(detailRouteFor(_controller->boundContext()), std::move(argument));
  } catch (...) {
    failure = std::current_exception();
  }
  selection->release();
  if (!watch.ended()) {
    _opening = false;
    rebuildCards();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vdl
