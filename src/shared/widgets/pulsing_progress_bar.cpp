/*
 * Shows the bar and pulses it every 120 ms from a GLib timer while running. The timer's id lives
 * in _pulse, which setRunning clears or replaces.
 */
#include "shared/widgets/pulsing_progress_bar.h"

namespace vdl {

PulsingProgressBar::PulsingProgressBar() {
  // Shown only while running, even inside a show_all().
  set_no_show_all(true);
}

void PulsingProgressBar::setRunning(bool running) {
  set_visible(running);
  // Visibility is applied before this early return, so repeating the current state still reapplies
  // it.
  if (running == _running) return;
  _running = running;
  _pulse.reset();
  if (running) {
    _pulse = tk::SourceId(g_timeout_add(
        120,
        [](gpointer bar) -> gboolean {
          static_cast<PulsingProgressBar*>(bar)->pulse();
          return G_SOURCE_CONTINUE;
        },
        this));
  }
}

}  // namespace vdl
