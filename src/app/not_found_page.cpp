/*
 * Builds a centred column with a localized message and a filled button inside a scaffold whose app
 * bar shows the title without a menu. Clicking the button pushes the login route through this
 * page's navigator and removes every route beneath it.
 */
#include "app/not_found_page.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include "core/navigation/route_names.h"
#include "shared/widgets/control_builders.h"
#include "shared/widgets/localized_text.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/navigator.h"
#include "toolkit/ui/scaffold.h"

namespace vdl {

NotFoundPage::NotFoundPage() {
  auto* scaffold = Gtk::make_managed<tk::Scaffold>();
  // The name is set on the title widget that setPageTitle returns, not on the scaffold.
  setPageTitle(scaffold->appBar(), N_("Página não encontrada"), /*menu=*/false).set_name("not_found_title");

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
  column->set_halign(Gtk::ALIGN_CENTER);
  column->set_valign(Gtk::ALIGN_CENTER);
  column->set_margin_start(24);
  column->set_margin_end(24);
  auto* text = Gtk::make_managed<LocalizedText>(
      N_("Esta página não está disponível no protótipo."),
      LocalizedText::Options{.styleClasses = {tk::css::kBodyLarge}, .xalign = 0.5F, .justify = Gtk::JUSTIFY_CENTER});
  text->set_name("not_found_message");
  column->pack_start(*text, Gtk::PACK_SHRINK);

  auto* home = Gtk::make_managed<Gtk::Button>();
  home->set_name("not_found_home");
  home->set_halign(Gtk::ALIGN_CENTER);
  home->get_style_context()->add_class(tk::css::kFilledButton);
  home->add(controlLabel(N_("Voltar ao início")));
  home->signal_clicked().connect([this] {
    // The removeAll predicate drops every earlier route, so login is left alone on the stack.
    auto done = tk::Navigator::of(*this).pushNamedAndRemoveUntil(route_names::kLogin, tk::Navigator::removeAll());
    (void)done;  // the new route is shown at once; its result is not awaited
  });
  column->pack_start(*home, Gtk::PACK_SHRINK);

  scaffold->setBody(*column);
  add(*scaffold);
  show_all();
}

}  // namespace vdl
