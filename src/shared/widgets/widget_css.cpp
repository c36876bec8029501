#include "shared/widgets/widget_css.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/widget.h>

namespace vdl {

// Gives one widget a new CSS provider, one priority step above application CSS so its declarations
// win over the theme.
void styleOnly(Gtk::Widget& widget, const std::string& declarations) {
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data("* {" + declarations + "}");
  widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
}

}  // namespace vdl
