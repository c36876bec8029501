#pragma once
// "Minhas guias": the guides of the chosen operational context, one page at a
// time, with the state and date filters, paging and one card per guide that
// opens its detail. Owns its controller and disposes it when it leaves.
//
// Keys: "current_guide_profile", "guide_filters", "load_filter_states",
// "filter_state", "filter_from", "filter_to", "clear_filter_from",
// "clear_filter_to", "guide_filter_error", "apply_guide_filters",
// "clear_guide_filters", "load_guides", "guides_progress", "guides_message",
// "guides_empty", "guides_pagination", "guide_<GuideId>" (a card; "guide_row_<n>"
// for a guide that cannot be opened), "previous_guides", "next_guides".

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/guides/guide_list_controller.h"
#include "toolkit/ui/page.h"

namespace Gtk {
class Box;
class Button;
class Label;
class Spinner;
}  // namespace Gtk

namespace vdl {

class GuideCard;
class LiveRegionLabel;
class LocalizedText;
class PulsingProgressBar;

class GuideListPage : public tk::Page {
 public:
  explicit GuideListPage(std::shared_ptr<GuideListController> controller);
  ~GuideListPage() override;

 private:
  enum class Side { from, to };

  Gtk::Widget& buildFilterPanel();
  void update();
  void updateFilters();
  void rebuildStateList();
  void rebuildCards();
  tk::Task<void> pickDate(Side side);
  tk::Task<void> openDetail(GuideSummaryPtr guide);

  std::shared_ptr<GuideListController> _controller;
  bool _opening = false;

  Gtk::Label* _profileLabel = nullptr;
  Gtk::Label* _filterSubtitle = nullptr;
  Gtk::Button* _loadStatesButton = nullptr;
  PulsingProgressBar* _statesProgress = nullptr;
  LiveRegionLabel* _statesMessage = nullptr;
  Gtk::Box* _stateSlot = nullptr;
  Gtk::Button* _fromButton = nullptr;
  Gtk::Button* _toButton = nullptr;
  Gtk::Label* _fromLabel = nullptr;
  Gtk::Label* _toLabel = nullptr;
  Gtk::Button* _clearFrom = nullptr;
  Gtk::Button* _clearTo = nullptr;
  LiveRegionLabel* _filterError = nullptr;
  Gtk::Button* _applyButton = nullptr;
  Gtk::Button* _clearButton = nullptr;
  Gtk::Button* _loadButton = nullptr;
  LocalizedText* _loadLabel = nullptr;
  Gtk::Spinner* _spinner = nullptr;
  LiveRegionLabel* _message = nullptr;
  LocalizedText* _empty = nullptr;
  Gtk::Label* _paginationBadge = nullptr;
  Gtk::Box* _cards = nullptr;
  Gtk::Box* _pager = nullptr;
  Gtk::Button* _previousButton = nullptr;
  Gtk::Button* _nextButton = nullptr;
  std::vector<GuideCard*> _cardButtons;  // one per row of the longest page shown

  // What the state list and the cards were last built from.
  struct StateListKey {
    std::optional<std::string> pending;
    int status = -1;
    std::size_t count = 0;
    std::string language;
    bool operator==(const StateListKey&) const = default;
  };
  std::optional<StateListKey> _stateListKey;
  std::optional<std::vector<GuideSummaryPtr>> _shownGuides;
  std::string _shownLanguage;
};

}  // namespace vdl
