#pragma once
// "Exportar…" on the guide list: asks where to save (the desktop's file
// chooser, through its portal where there is one), then exports every page of
// the list with the applied filters while a progress bar says "Página N de M"
// beside a Cancel button; the page stays usable meanwhile. The outcome is a
// transient message. The button is inert while the chooser is open and while
// an export runs.
//
// Keys: "export_guides", "export_progress", "cancel_export".

#include <gtkmm/box.h>

#include <cstdint>
#include <memory>

#include "features/guides/export/guide_list_exporter.h"
#include "features/guides/guide_list_controller.h"
#include "toolkit/core/lifetime.h"
#include "toolkit/core/task.h"

namespace Gtk {
class Button;
class ProgressBar;
}  // namespace Gtk

namespace vdl {

class GuideExportBar : public Gtk::Box {
 public:
  GuideExportBar(std::shared_ptr<GuideListExporter> exporter, std::shared_ptr<GuideListController> list);
  ~GuideExportBar() override;

 private:
  static tk::Task<void> run(GuideExportBar* bar);
  void update();

  std::shared_ptr<GuideListExporter> _exporter;
  std::shared_ptr<GuideListController> _list;
  Gtk::Button* _exportButton = nullptr;
  Gtk::Box* _progressRow = nullptr;
  Gtk::ProgressBar* _progress = nullptr;
  Gtk::Button* _cancelButton = nullptr;
  bool _choosing = false;
  std::uint64_t _exports = 0;  // exports started from this bar
  tk::Lifetime _lifetime;
};

}  // namespace vdl
