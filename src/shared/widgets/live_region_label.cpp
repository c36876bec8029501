#include "shared/widgets/live_region_label.h"

#include <atk/atk.h>

namespace vdl {

LiveRegionLabel::LiveRegionLabel() {
  set_xalign(0.0F);
  set_line_wrap(true);
  set_no_show_all(true);
  set_selectable(false);
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(gobj())), ATK_ROLE_NOTIFICATION);
}

void LiveRegionLabel::setMessage(const std::string& text) {
  if (text == get_text() && get_visible() == !text.empty()) return;
  set_text(text);
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(gobj()));
  atk_object_set_name(accessible, text.c_str());
  // Showing again makes screen readers pick the region up as new.
  hide();
  if (!text.empty()) show();
}

}  // namespace vdl
