#pragma once
// "Minhas guias": the guides of the chosen operational context, one page at a
// time, with the state and date filters, paging and one card per guide that
// opens its detail. Owns its controller and disposes it when it leaves.
//
// Keys: "current_guide_profile", "load_guides", "guides_progress", "guides_message",
// "guides_status", "guides_empty", "guides_pagination", "guide_<GuideId>" (a card; "guide_row_<n>"
// for a guide that cannot be opened), "previous_guides", "next_guides".
// The filters: "guide_filters" and the keys of GuideFilterPanel.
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
class Label;
}  // namespace Gtk

namespace vdl {

class Pager;
class RequestStatusView;
class GuideCard;
class GuideFilterPanel;
class LiveRegionLabel;
class LocalizedText;

class GuideListPage : public tk::Page {
 public:
  using PageAction = std::function<void(Gtk::Widget& page)>;

  // `onLogout` signs out when a refused session leaves nothing else to do.
  GuideListPage(std::shared_ptr<GuideListController> controller, PageAction onLogout);
  ~GuideListPage() override;

 private:
  void update();
  void rebuildCards();
  // The first card that can take focus, or null.
  Gtk::Widget* firstCard() const;
  tk::Task<void> openDetail(GuideSummaryPtr guide);

  std::shared_ptr<GuideListController> _controller;
  PageAction _onLogout;
  bool _opening = false;

  Gtk::Label* _profileLabel = nullptr;
  GuideFilterPanel* _filters = nullptr;
  Gtk::Button* _loadButton = nullptr;
  LocalizedText* _loadLabel = nullptr;
  RequestStatusView* _status = nullptr;
  LiveRegionLabel* _loadingMessage = nullptr;
  LiveRegionLabel* _paginationBadge = nullptr;
  Gtk::Box* _cards = nullptr;
  Pager* _pager = nullptr;
  // One per row of the longest page shown, owned here rather than by the list:
  // spare ones are out of it, and a managed card would be gone (with the list)
  // before this page's destructor could tell which ones to delete.
  std::vector<std::unique_ptr<GuideCard>> _cardButtons;

  // What the cards were last built from.
  std::optional<std::vector<GuideSummaryPtr>> _shownGuides;
  std::string _shownLanguage;
};

}  // namespace vdl
