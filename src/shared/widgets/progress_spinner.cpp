/*
 * Builds a centred square spinner that stays hidden through a parent's show_all and is shown only
 * while run(true) keeps it spinning.
 */
#include "shared/widgets/progress_spinner.h"

#include "shared/widgets/accessible_text.h"

namespace vdl {

ProgressSpinner::ProgressSpinner(const std::string& key, const char* accessibleSource, int size) {
  set_name(key);
  set_size_request(size, size);
  set_halign(Gtk::ALIGN_CENTER);
  set_no_show_all(true);
  bindAccessibleName(*this, accessibleSource);
}

void ProgressSpinner::run(bool busy) {
  if (busy) {
    start();
  } else {
    stop();
  }
  set_visible(busy);
}

}  // namespace vdl
