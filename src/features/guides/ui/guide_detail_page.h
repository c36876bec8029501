#pragma once
// "Detalhes da guia": the read-only detail of the guide handed over from the
// list, in six sections (entries without a value and sections without entries
// are left out). Loads after its first frame while the selection is valid.
// The route host owns the controller; this page only shows it.
//
// Keys: "current_guide_profile", "guide_detail_progress", "guide_detail_message",
// "retry_guide_detail", "guide_detail_sections", one card per section
// "guide_section_<n>" (n = 1..6 in the order of the sections), "print_guide_receipt"
// (the receipt printer) and "print_guide" (the desktop's print dialog).

#include <functional>
#include <memory>

#include "features/guides/guide_detail_controller.h"
#include "toolkit/ui/page.h"

namespace Gtk {
class Box;
class Button;
class Label;
}  // namespace Gtk

namespace vdl {

class GuideReceiptController;
class RequestStatusView;

class GuideDetailPage : public tk::Page {
 public:
  using PageAction = std::function<void(Gtk::Widget& page)>;

  // `onLogout` signs out when a refused session leaves nothing else to do.
  GuideDetailPage(std::shared_ptr<GuideDetailController> controller, PageAction onLogout);
  ~GuideDetailPage() override;

 private:
  void update();
  void rebuildSections();
  tk::Task<void> loadAfterFirstFrame();
  tk::Task<void> printReceipt();
  tk::Task<void> printPage();

  std::shared_ptr<GuideDetailController> _controller;
  Gtk::Label* _profileLabel = nullptr;
  RequestStatusView* _status = nullptr;
  PageAction _onLogout;
  std::shared_ptr<GuideReceiptController> _receipt;
  Gtk::Box* _printActions = nullptr;
  Gtk::Button* _receiptButton = nullptr;
  Gtk::Button* _printButton = nullptr;
  bool _printing = false;
  Gtk::Box* _sections = nullptr;
  Gtk::Widget* _note = nullptr;
  const GuideDetail* _shownDetail = nullptr;
  std::string _shownLanguage;
};

}  // namespace vdl
