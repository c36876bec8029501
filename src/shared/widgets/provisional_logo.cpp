#include "shared/widgets/provisional_logo.h"

#include <gtkmm/label.h>

#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"

namespace vdl {

ProvisionalLogo::ProvisionalLogo() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12) {
  set_name("provisional_logo");
  auto* tile = Gtk::make_managed<Gtk::Box>();
  tile->set_size_request(48, 48);
  tile->set_valign(Gtk::ALIGN_CENTER);
  tile->get_style_context()->add_class(tk::css::kContainerPrimary);
  // U+267B BLACK UNIVERSAL RECYCLING SYMBOL, drawn in the tile's foreground colour.
  auto* symbol = Gtk::make_managed<Gtk::Label>("\u267B");
  symbol->get_style_context()->add_class(tk::css::kHeadlineSmall);
  // Centred by packing, not by expand flags: those would pass up to the page
  // column and open a gap under the logo that grows with the window.
  tile->pack_start(*symbol, Gtk::PACK_EXPAND_WIDGET);
  tk::setAccessibleRole(*symbol, ATK_ROLE_REDUNDANT_OBJECT);  // decoration: the brand name is read
  pack_start(*tile, Gtk::PACK_SHRINK);

  // A brand name: shown as is in every language.
  auto* word = Gtk::make_managed<Gtk::Label>("Tarnix");
  word->get_style_context()->add_class(tk::css::kTitleLarge);
  word->get_style_context()->add_class(tk::css::kBold);
  word->set_ellipsize(Pango::ELLIPSIZE_END);
  word->set_xalign(0);
  pack_start(*word, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

}  // namespace vdl
