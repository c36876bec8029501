#include "features/guides/ui/guide_card.h"

#include <initializer_list>
#include <string>

#include "shared/widgets/translate.h"
#include "features/guides/guide_formats.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/data_text.h"

namespace vdl {
namespace {

void style(Gtk::Label& label, std::initializer_list<const char*> classes, bool wrap = true) {
  label.set_xalign(0.0F);
  if (wrap) {
    tk::wrapDataText(label);
  } else {
    label.set_ellipsize(Pango::ELLIPSIZE_END);
  }
  for (const char* name : classes) label.get_style_context()->add_class(name);
}

// Sets LABEL to TEXT and shows it, or hides it when there is nothing to say.
void setOptional(Gtk::Label& label, const std::optional<std::string>& text) {
  if (text) label.set_text(*text);
  label.set_visible(text.has_value());
}

}  // namespace

GuideCard::GuideCard() {
  get_style_context()->add_class(tk::css::kCard);
  get_style_context()->add_class(tk::css::kCardClickable);
  set_relief(Gtk::RELIEF_NONE);
  // Short one-line texts do not wrap: wrapping labels cost a height-for-width
  // layout each, and a page draws 25 cards at once.
  style(_title, {tk::css::kTitleSmall, tk::css::kBold}, false);
  style(_badge, {tk::css::kBadge, tk::css::kLabelMedium});
  _badge.set_halign(Gtk::ALIGN_START);
  for (Gtk::Label* line : {&_stateTime, &_wasteCode, &_quantity}) style(*line, {tk::css::kBodyMedium}, false);
  style(_wasteDescription, {tk::css::kOnSurfaceVariant});
  style(_moreText, {tk::css::kLabelLarge, tk::css::kBold}, false);
  _more.set_halign(Gtk::ALIGN_END);
  _more.pack_start(_moreText, Gtk::PACK_SHRINK);
  _more.pack_start(_moreIcon, Gtk::PACK_SHRINK);
  for (Gtk::Widget* child : std::initializer_list<Gtk::Widget*>{&_title, &_badge, &_stateTime, &_wasteCode,
                                                                &_wasteDescription, &_quantity, &_more})
    _content.pack_start(*child, Gtk::PACK_SHRINK);
  _content.show_all();
  add(_content);
  // Only fill() and clear() decide what shows, not a show_all() from above.
  set_no_show_all(true);
  for (Gtk::Label* line : {&_wasteCode, &_wasteDescription, &_quantity}) line->set_no_show_all(true);
}

void GuideCard::fill(const GuideSummary& guide, int index) {
  set_name(guide.guideId() > 0 ? "guide_" + std::to_string(guide.guideId()) : "guide_row_" + std::to_string(index));
  _title.set_text(guide.officialNumber() ? *guide.officialNumber() : tr(N_("Guia local")));
  // A long number is cut on the card: the pointer shows it whole (screen readers
  // read the whole text anyway).
  _title.set_tooltip_text(_title.get_text());
  _badge.set_text(guide.stateCode() + " — " + guide.stateDescription());
  _stateTime.set_text(tr(N_("Estado local: ")) + guideListDateTime(guide.stateAtUtc()));
  setOptional(_wasteCode, guide.wasteCode() ? std::optional(tr(N_("LER: ")) + *guide.wasteCode()) : std::nullopt);
  setOptional(_wasteDescription, guide.wasteDescription());
  setOptional(_quantity, guide.quantity() ? std::optional(tr(N_("Quantidade: ")) + *guide.quantity()) : std::nullopt);
  _moreText.set_text(tr(N_("Ver detalhes")));
  // A screen reader reads the title as the card's name and the other lines
  // shown as its description.
  std::string description;
  for (const Gtk::Label* line : {&_badge, &_stateTime, &_wasteCode, &_wasteDescription, &_quantity, &_moreText}) {
    if (!line->get_visible() || line->get_text().empty()) continue;
    if (!description.empty()) description += ". ";
    description += line->get_text();
  }
  tk::setAccessibleDescription(*this, description);
  set_visible(true);
}

void GuideCard::clear() {
  set_name("");
  set_visible(false);
}

}  // namespace vdl
