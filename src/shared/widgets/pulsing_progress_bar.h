#pragma once
// An indeterminate progress bar: hidden while idle, shown and pulsing while
// something runs (a save, a print, a company switch).
//
//   auto* progress = Gtk::make_managed<vdl::PulsingProgressBar>();
//   progress->setRunning(busy);

#include <gtkmm/progressbar.h>

#include "toolkit/core/gobject_ptr.h"

namespace vdl {

class PulsingProgressBar : public Gtk::ProgressBar {
 public:
  PulsingProgressBar();
  void setRunning(bool running);
  bool running() const { return _running; }

 private:
  tk::SourceId _pulse;
  bool _running = false;
};

}  // namespace vdl
