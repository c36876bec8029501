#pragma once
// "Minhas guias": the guides of the chosen operational context, one page at a
// time, with the state and date filters, paging and one card per guide that
// opens its detail. Owns its controller and disposes it when it leaves.
//
// Keys: "current_guide_profile", "guide_filters", "load_filter_states",
// "filter_state", "filter_from", "filter_to", "clear_filter_from",
// "clear_filter_to", "guide_filter_error", "apply_guide_filters",
// "clear_guide_filters", "load_guides", "guides_progress", "guides_message",
// "guides_status", "guides_empty", "guides_pagination", "guide_<GuideId>" (a card; "guide_row_<n>"
// for a guide that cannot be opened), "previous_guides", "next_guides".
// The export: "export_guides", "export_progress", "cancel_export" (GuideExportBar).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/guides/guide_list_controller.h"
#include "toolkit/ui/page.h"

namespace Gtk {
class Box;
class Button;
class Expander;
class Label;
class Spinner;
}  // namespace Gtk

namespace vdl {

class Pager;
class ProgressSpinner;

namespace tk {
class DropDownField;
}  // namespace tk

class GuideCard;
class LiveRegionLabel;
class LocalizedText;
class PulsingProgressBar;

class GuideListPage : public tk::Page {
 public:
  using PageAction = std::function<void(Gtk::Widget& page)>;

  // `onLogout` signs out when a refused session leaves nothing else to do.
  GuideListPage(std::shared_ptr<GuideListController> controller, PageAction onLogout);
  ~GuideListPage() override;

 private:
  enum class Side { from, to };

  Gtk::Widget& buildFilterPanel();
  void update();
  void updateFilters();
  void rebuildStateList();
  void rebuildCards();
  // The first card that can take focus, or null.
  Gtk::Widget* firstCard() const;
  tk::Task<void> pickDate(Side side);
  tk::Task<void> openDetail(GuideSummaryPtr guide);

  std::shared_ptr<GuideListController> _controller;
  PageAction _onLogout;
  bool _opening = false;

  Gtk::Label* _profileLabel = nullptr;
  Gtk::Expander* _filters = nullptr;
  Gtk::Label* _filterSubtitle = nullptr;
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
  LiveRegionLabel* _filterError = nullptr;
  Gtk::Button* _applyButton = nullptr;
  Gtk::Button* _clearButton = nullptr;
  Gtk::Button* _loadButton = nullptr;
  LocalizedText* _loadLabel = nullptr;
  ProgressSpinner* _spinner = nullptr;
  LiveRegionLabel* _status = nullptr;
  LiveRegionLabel* _message = nullptr;
  Gtk::Button* _loginButton = nullptr;
  LocalizedText* _empty = nullptr;
  LiveRegionLabel* _paginationBadge = nullptr;
  Gtk::Box* _cards = nullptr;
  Pager* _pager = nullptr;
  // One per row of the longest page shown, owned here rather than by the list:
  // spare ones are out of it, and a managed card would be gone (with the list)
  // before this page's destructor could tell which ones to delete.
  std::vector<std::unique_ptr<GuideCard>> _cardButtons;

  // What the state list's items and the cards were last built from.
  struct StateListKey {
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
