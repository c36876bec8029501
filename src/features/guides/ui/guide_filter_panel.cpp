/*
 * Builds the collapsible filter panel over the guide list controller: a state drop-down, two date
 * pickers each with a clear button, and apply and clear actions, all inside an expander that forms
 * the panel's body. Every edit goes to the controller as pending values through editFilters, which
 * always receives all three values (from date, state, to date), so one edit keeps the other two.
 * Apply and clear start tasks on the controller. update() refreshes the subtitle, the progress and
 * messages of the states catalogue, the date labels, sensitivity and errors. updateStateList
 * replaces the drop-down items only when the catalogue or the language changes. Date picking runs
 * as a task watched by _lifetime, which the destructor ends.
 */
#include "features/guides/ui/guide_filter_panel.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/expander.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <utility>
#include <vector>

#include "features/guides/guide_formats.h"
#include "features/settings/settings_controller.h"
#include "shared/widgets/control_builders.h"
#include "shared/widgets/accessible_text.h"
#include "shared/widgets/live_region_label.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/pulsing_progress_bar.h"
#include "shared/widgets/translate.h"
#include "toolkit/core/date.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/date_picker.h"
#include "toolkit/ui/disclosure.h"
#include "toolkit/ui/drop_down.h"

namespace vdl {
namespace {

// An empty key stands for no state filter; the change handler turns it into nullopt.
constexpr const char* kAllStates = "";  // the key of "Todos os estados"

}  // namespace


// The expander is made first, so the NeutralPanel base can wrap it before the members are built.
GuideFilterPanel::GuideFilterPanel(std::shared_ptr<GuideListController> list)
    : GuideFilterPanel(*Gtk::make_managed<Gtk::Expander>(), std::move(list)) {}

GuideFilterPanel::GuideFilterPanel(Gtk::Expander& expander, std::shared_ptr<GuideListController> list)
    : NeutralPanel(expander, 12), _list(std::move(list)), _expander(&expander) {
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  content->set_margin_top(10);

  auto* statesLabel = &controlLabel(N_("Carregar estados"));
  _loadStatesButton = &iconTextButton("load_filter_states", "view-list-symbolic", *statesLabel, tk::css::kTonalButton);
  _loadStatesButton->set_halign(Gtk::ALIGN_START);
  _loadStatesButton->signal_clicked().connect([this] { tk::spawn(_list->loadStates()); });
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
    const GuideFilters& filters = _list->filters();
    // The pending dates are passed back unchanged, so only the state changes, and an empty code
    // clears it.
    _list->editFilters(filters.pendingDateFrom(), code.empty() ? std::nullopt : std::optional<std::string>(code),
                       filters.pendingDateTo());
  });
  content->pack_start(*_stateField, Gtk::PACK_SHRINK);

  // From row first, then the to row, in that order on screen.
  buildDateRow(*content, Side::from);
  buildDateRow(*content, Side::to);

  _error = &liveRegion("guide_filter_error", tk::css::kErrorText);
  content->pack_start(*_error, Gtk::PACK_SHRINK);

  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  _applyButton = &textButton("apply_guide_filters", N_("Aplicar filtros"), tk::css::kFilledButton);
  _applyButton->signal_clicked().connect([this] { tk::spawn(_list->applyFilters()); });
  _clearButton = &textButton("clear_guide_filters", N_("Limpar filtros"), tk::css::kTextButton);
  _clearButton->signal_clicked().connect([this] { tk::spawn(_list->clearFilters()); });
  actions->pack_start(*_applyButton, Gtk::PACK_SHRINK);
  actions->pack_start(*_clearButton, Gtk::PACK_SHRINK);
  content->pack_start(*actions, Gtk::PACK_SHRINK);

  auto* heading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  heading->pack_start(*Gtk::make_managed<LocalizedText>(
                          N_("Filtros"), LocalizedText::Options{.styleClasses = {tk::css::kTitleSmall}, .wrap = false}),
                      Gtk::PACK_SHRINK);
  _subtitle = &plainLabel({tk::css::kBodySmall, tk::css::kOnSurfaceVariant});
  _subtitle->set_name("guide_filters_subtitle");
  heading->pack_start(*_subtitle, Gtk::PACK_SHRINK);

  _expander->set_name("guide_filters");
  _expander->set_label_widget(*heading);
  _expander->add(*content);
  // Read as a toggle named "Filtros", expanded or collapsed, with the active
  // filters as its description.
  bindAccessibleName(*_expander, N_("Filtros"));
  tk::makeDisclosure(*_expander);
}

GuideFilterPanel::~GuideFilterPanel() { _lifetime.end(); }

void GuideFilterPanel::buildDateRow(Gtk::Box& content, Side side) {
  // buildDateRow stores the pick button, its label and the clear button into the from or to
  // members, chosen through conditional lvalues at the end.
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
    const GuideFilters& filters = _list->filters();
    // Clearing from passes nullopt for from and keeps to, clearing to does the reverse, and the
    // state is always kept.
    _list->editFilters(from ? std::nullopt : filters.pendingDateFrom(), filters.pendingStateCode(),
                       from ? filters.pendingDateTo() : std::nullopt);
  });
  row->pack_start(pick, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*clear, Gtk::PACK_SHRINK);
  content.pack_start(*row, Gtk::PACK_SHRINK);
  (from ? _fromButton : _toButton) = &pick;
  (from ? _fromLabel : _toLabel) = &label;
  (from ? _clearFrom : _clearTo) = clear;
}

void GuideFilterPanel::update() {
  const GuideListController& list = *_list;
  const GuideFilters& filters = list.filters();
  const StatesCatalogController& states = *list.statesController();
  const bool busy = list.busy();
  // The summary is translated through the lambda; an empty summary is shown as "Sem filtros
  // aplicados".
  const std::string summary = filters.summary([](const char* source) { return tr(source); });
  _subtitle->set_text(summary.empty() ? tr(N_("Sem filtros aplicados")) : tr(N_("Filtros ativos: ")) + summary);
  // The expander's accessible description is the same text as the subtitle.
  tk::setAccessibleDescription(*_expander, _subtitle->get_text());

  const bool statesLoading = states.status() == LoadStatus::loading;
  // Loading states is blocked while the list is busy or the catalogue is already loading.
  _loadStatesButton->set_sensitive(!busy && !statesLoading);
  _statesProgress->setRunning(statesLoading);
  // A message appears only on failure; the empty string clears an older one.
  _statesMessage->setMessage(states.status() == LoadStatus::failure ? tr(states.message()) : std::string());
  updateStateList();

  const auto dateText = [](const char* prefix, const std::optional<std::string>& value) {
    return tr(N_("Data do estado — ")) + tr(prefix) + ": " +
           (value ? filterDateForDisplay(*value) : tr(N_("Não definida")));
  };
  _fromLabel->set_text(dateText(N_("de"), filters.pendingDateFrom()));
  _toLabel->set_text(dateText(N_("até"), filters.pendingDateTo()));
  tk::setIconControlText(*_clearFrom, tr(N_("Limpar data inicial")));
  tk::setIconControlText(*_clearTo, tr(N_("Limpar data final")));
  // Every date, apply and clear button is inert while the list is busy.
  for (Gtk::Button* button : {_fromButton, _toButton, _clearFrom, _clearTo, _applyButton, _clearButton})
    button->set_sensitive(!busy);
  _error->setMessage(filters.error() ? tr(*filters.error()) : std::string());
}

void GuideFilterPanel::updateStateList() {
  const StatesCatalogController& states = *_list->statesController();
  tk::DropDown& dropDown = _stateField->dropDown();
  // Key from catalogue status, number of states and language. Going from loading with 0 states to
  // loaded with 12 changes the key and rebuilds the items. Picking a state changes none of the
  // three, so only the selection is updated.
  const StateListKey key{static_cast<int>(states.status()), states.states().size(),
                         SettingsController::instance().languageCode()};
  std::string selected = kAllStates;
  // Falls back to "all states" when the pending code is not in the catalogue, for example before
  // the catalogue has loaded.
  for (const RecyclingState& state : states.states())
    if (_list->filters().pendingStateCode() == state.code()) selected = state.code();
  if (_stateListKey != key) {
    // New items only when the catalogue or the language changed: the list
    // (and the focus on it) stays the same widget whatever is chosen.
    _stateListKey = key;
    _stateField->setLabel(tr(N_("Estado")));
    std::vector<tk::DropDownItem> items{{kAllStates, tr(N_("Todos os estados")), true}};
    for (const RecyclingState& state : states.states())
      items.push_back({state.code(), state.code() + " — " + state.description(), true});
    dropDown.setItems(items, selected);
  } else if (dropDown.selectedKey() != selected) {
    dropDown.setSelectedKey(selected);
  }
  // The field itself is inert while the list is busy.
  _stateField->set_sensitive(!_list->busy());
}

tk::Task<void> GuideFilterPanel::pickDate(Side side) {
  const auto watch = _lifetime.watch();
  // A copy of the shared pointer, so the controller stays alive while the picker is open.
  const auto list = _list;
  const std::optional<std::string> pending =
      side == Side::from ? list->filters().pendingDateFrom() : list->filters().pendingDateTo();
  std::optional<tk::Date> initial;
  // With no pending date, the picker opens on today.
  if (pending) initial = tk::Date::parseIso(*pending);
  // The picker allows 1753-01-01 to 9999-12-31 for the from date, and up to 9999-12-30 for the to
  // date.
  const tk::Date first{1753, 1, 1};
  const tk::Date last = side == Side::from ? tk::Date{9999, 12, 31} : tk::Date{9999, 12, 30};
  Gtk::Button& anchor = side == Side::from ? *_fromButton : *_toButton;
  const std::optional<tk::Date> chosen =
      co_await tk::showDatePicker(anchor, first, initial ? *initial : tk::Date::today(), last);
  // Returns on cancel, when the panel ended, or when the list is no longer valid.
  if (!chosen || watch.ended() || !list->valid()) co_return;
  // The filters are read again after the wait, so changes made while the picker was open, such as
  // a new state, are kept.
  const GuideFilters& filters = list->filters();
  if (side == Side::from) {
    list->editFilters(chosen->iso(), filters.pendingStateCode(), filters.pendingDateTo());
  } else {
    list->editFilters(filters.pendingDateFrom(), filters.pendingStateCode(), chosen->iso());
  }
}

}  // namespace vdl
