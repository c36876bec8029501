#pragma once
// The "Filtros" disclosure of the guide list: the state drop-down with the
// button that loads its states, the two date fields with their date picker
// and clear buttons, "Aplicar filtros" and "Limpar filtros", and a subtitle
// naming the applied filters. It edits the list controller's filters; the page
// calls update() whenever the controller, the states or the language change.
//
// Keys: "guide_filters", "guide_filters_subtitle", "load_filter_states",
// "filter_states_progress", "filter_states_message", "filter_state",
// "filter_from", "filter_to", "clear_filter_from", "clear_filter_to",
// "guide_filter_error", "apply_guide_filters", "clear_guide_filters".

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "features/guides/guide_list_controller.h"
#include "shared/widgets/neutral_consultation_widgets.h"
#include "toolkit/core/lifetime.h"
#include "toolkit/core/task.h"

namespace Gtk {
class Button;
class Expander;
class Label;
}  // namespace Gtk

namespace vdl {

class LiveRegionLabel;
class PulsingProgressBar;

namespace tk {
class DropDownField;
}  // namespace tk

class GuideFilterPanel : public NeutralPanel {
 public:
  explicit GuideFilterPanel(std::shared_ptr<GuideListController> list);
  ~GuideFilterPanel() override;

  void update();

 private:
  enum class Side { from, to };

  GuideFilterPanel(Gtk::Expander& expander, std::shared_ptr<GuideListController> list);
  void buildDateRow(Gtk::Box& content, Side side);
  void updateStateList();
  tk::Task<void> pickDate(Side side);

  std::shared_ptr<GuideListController> _list;
  Gtk::Expander* _expander = nullptr;
  Gtk::Label* _subtitle = nullptr;
  Gtk::Button* _loadStatesButton = nullptr;
  PulsingProgressBar* _statesProgress = nullptr;
  LiveRegionLabel* _statesMessage = nullptr;
  tk::DropDownField* _stateField = nullptr;
  Gtk::Button* _fromButton = nullptr;
  Gtk::Button* _toButton = nullptr;
  Gtk::Label* _fromLabel = nullptr;
  Gtk::Label* _toLabel = nullptr;
  Gtk::Button* _clearFrom = nullptr;
  Gtk::Button* _clearTo = nullptr;
  LiveRegionLabel* _error = nullptr;
  Gtk::Button* _applyButton = nullptr;
  Gtk::Button* _clearButton = nullptr;

  // What the state list's items were last built from.
  struct StateListKey {
    int status = -1;
    std::size_t count = 0;
    std::string language;
    bool operator==(const StateListKey&) const = default;
  };
  std::optional<StateListKey> _stateListKey;
  tk::Lifetime _lifetime;
};

}  // namespace vdl
