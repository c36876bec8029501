/*
 * Builds the parts of catalog pages: the main action button, a panel with a row of neutral badges
 * above a wrapped title, the code badge and start hint texts, the announced total line, and the
 * clearing of a result list. Each widget is created managed, so the container it is packed into
 * owns it.
 */
#include "shared/widgets/catalog_widgets.h"

#include <atk/atk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "shared/widgets/control_builders.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/translate.h"
#include "shared/widgets/neutral_consultation_widgets.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/widget_disposal.h"
#include "toolkit/ui/data_text.h"

namespace vdl {

// LABEL is set to an empty control label held by the button, so the caller can give it text later.
Gtk::Button& catalogMainButton(const std::string& key, const std::string& iconName, LocalizedText*& label) {
  label = &controlLabel("");
  Gtk::Button& button = iconTextButton(key, iconName.c_str(), *label, tk::css::kTonalButton);
  button.set_halign(Gtk::ALIGN_START);
  return button;
}

Gtk::Widget& badgeRow(const std::vector<std::string>& badgeSources) {
  // Badges sit side by side at their natural width, aligned to the start.
  auto* badges = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  badges->set_halign(Gtk::ALIGN_START);
  for (const std::string& source : badgeSources) {
    auto* badge = Gtk::make_managed<NeutralBadge>(source);
    badge->set_valign(Gtk::ALIGN_CENTER);
    badges->pack_start(*badge, Gtk::PACK_SHRINK);
  }
  return *badges;
}

Gtk::Widget& itemTitle(const std::string& description) {
  auto* title = Gtk::make_managed<Gtk::Label>(description);
  title->set_xalign(0.0F);
  tk::wrapDataText(*title);
  title->get_style_context()->add_class(tk::css::kTitleSmall);
  return *title;
}

Gtk::Widget& catalogItemPanel(const std::vector<std::string>& badgeSources, const std::string& description) {
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  content->pack_start(badgeRow(badgeSources), Gtk::PACK_SHRINK);
  content->pack_start(itemTitle(description), Gtk::PACK_SHRINK);
  return *Gtk::make_managed<NeutralPanel>(*content, 12);
}

// N_ only marks the word for extraction, so the result stays in the source language; code 42 gives
// "Código: 42".
std::string codeBadge(const std::string& code) { return std::string(N_("Código")) + ": " + code; }

// The hint is built in the source language around whatever label is passed in.
std::string startHint(std::string_view buttonLabel) {
  return std::string("Toque em ") + std::string(buttonLabel) + " para iniciar a consulta.";
}

LocalizedText& announcedTotal(const std::string& key, std::int64_t total) {
  // The lookup translates "Total" and keeps the number.
  auto* line = Gtk::make_managed<LocalizedText>(std::string(N_("Total")) + ": " + std::to_string(total),
                                                LocalizedText::Options{.styleClasses = {tk::css::kBodyMedium}});
  line->set_name(key);
  // The notification role marks the line as an announcement for assistive technology.
  tk::setAccessibleRole(*line, ATK_ROLE_NOTIFICATION);
  return *line;
}

void clearRows(Gtk::Box& rows) {
  // get_children returns its own vector, so discarding children does not change the list being
  // walked.
  for (Gtk::Widget* child : rows.get_children()) tk::discardManaged(*child);
}

}  // namespace vdl
