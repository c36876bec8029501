/*
 * Builds a clickable menu card from Options: a leading icon, a title with an optional caption and
 * description, and a trailing arrow. Whether a description is given switches between a compact and
 * a detailed layout, which changes padding, spacing, icon sizes and text styles. An accent colour,
 * when given, tints the border, icon, tile and caption. The accessible name and description are
 * rebuilt from the label texts at once and on each language change, and a click runs onTap if one
 * was given.
 */
#include "shared/widgets/profile_panel_widgets.h"

#include <gtkmm/box.h>
#include <gtkmm/image.h>

#include "core/localization/current_language.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/profile_style.h"
#include "shared/widgets/widget_css.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/listenable_binding.h"

namespace vdl {

namespace {

Gtk::Image& icon(const std::string& name, int pixelSize) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(pixelSize);
  return *image;
}

}  // namespace

ProfileMenuCard::ProfileMenuCard(Options options) : _onTap(std::move(options.onTap)) {
  auto style = get_style_context();
  style->add_class(tk::css::kCard);
  style->add_class(tk::css::kCardClickable);
  set_relief(Gtk::RELIEF_NONE);
  if (options.accent) styleOnly(*this, " border-color: " + options.accent->css() + ";");

  const bool detailed = options.description.has_value();
  // Emphasis only counts with a description: padding is 12 compact, 16 detailed and 20 detailed
  // and emphasized.
  const int padding = detailed ? (options.emphasized ? 20 : 16) : 12;
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, detailed ? 16 : 12);
  row->set_margin_top(padding);
  row->set_margin_bottom(padding);
  row->set_margin_start(padding);
  row->set_margin_end(padding);

  Gtk::Image& leading = icon(options.icon, detailed && options.emphasized ? 28 : 22);
  leading.get_style_context()->add_class(tk::css::kPrimaryText);
  if (options.accent) styleOnly(leading, " color: " + options.accent->css() + ";");
  if (detailed) {
    // The icon sits in a small rounded tile, tinted with the accent when given.
    auto* tile = Gtk::make_managed<Gtk::Box>();
    // The tile is 52 pixels square when emphasized, otherwise 44, with the icon at 28 or 22 pixels
    // inside it.
    const int size = options.emphasized ? 52 : 44;
    tile->set_size_request(size, size);
    tile->set_valign(Gtk::ALIGN_CENTER);
    // The icon fills the tile; the tile itself keeps its size in the row.
    tile->set_hexpand(false);
    tile->set_vexpand(false);
    tile->get_style_context()->add_class(tk::css::kContainerPrimary);
    if (options.accent) styleOnly(*tile, " background-color: " + options.accent->withOpacity(0.14).css() + ";");
    leading.set_hexpand(true);
    leading.set_vexpand(true);
    tile->pack_start(leading, Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(*tile, Gtk::PACK_SHRINK);
  } else {
    row->pack_start(leading, Gtk::PACK_SHRINK);
  }

  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  texts->set_valign(Gtk::ALIGN_CENTER);
  auto* title = Gtk::make_managed<LocalizedText>(
      std::move(options.title),
      LocalizedText::Options{.styleClasses = {detailed && options.emphasized ? tk::css::kTitleMedium
                                                                             : tk::css::kBodyLarge,
                                              detailed ? tk::css::kBold : tk::css::kOnSurface}});
  texts->pack_start(*title, Gtk::PACK_SHRINK);
  Gtk::Label* caption = nullptr;
  // The caption appears only in the detailed layout and is a plain label, so its text is shown as
  // given and never translated.
  if (detailed && options.caption) {
    caption = Gtk::make_managed<Gtk::Label>(*options.caption);
    caption->set_name("profile_card_caption");
    caption->set_xalign(0.0F);
    caption->get_style_context()->add_class(tk::css::kTitleSmall);
    // The caption is coloured with readableAccentText of the accent, not the accent itself, unlike
    // the border, icon and tile.
    if (options.accent) styleOnly(*caption, " color: " + readableAccentText(*options.accent).css() + ";");
    texts->pack_start(*caption, Gtk::PACK_SHRINK);
  }
  Gtk::Label* description = nullptr;
  if (detailed) {
    description = Gtk::make_managed<LocalizedText>(
        std::move(*options.description),
        LocalizedText::Options{.styleClasses = {tk::css::kBodyMedium, tk::css::kOnSurfaceVariant}});
    texts->pack_start(*description, Gtk::PACK_SHRINK);
  }
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);

  Gtk::Image& trailing = icon(detailed ? "go-next-symbolic" : "pan-end-symbolic", detailed ? 20 : 16);
  trailing.set_valign(Gtk::ALIGN_CENTER);
  trailing.get_style_context()->add_class(tk::css::kOnSurfaceVariant);
  row->pack_end(trailing, Gtk::PACK_SHRINK);

  add(*row);
  row->show_all();

  // A reader hears the whole card, not only its first label: the title, the
  // option number, then the description.
  const auto describe = [this, title, caption, description] {
    std::string name = title->get_text();
    if (caption) name += ", " + caption->get_text();
    tk::setAccessibleName(*this, name);
    if (description) tk::setAccessibleDescription(*this, description->get_text());
  };
  describe();
  // Runs again on language changes because the title and description are LocalizedText labels
  // whose text follows the language; a title "Guias" with caption "2" gives the name "Guias, 2".
  tk::listenWhileAlive(*this, CurrentLanguage::instance(), describe);
}

// A card with no onTap still looks clickable but does nothing when pressed.
void ProfileMenuCard::on_clicked() {
  if (_onTap) _onTap();
}

}  // namespace vdl
