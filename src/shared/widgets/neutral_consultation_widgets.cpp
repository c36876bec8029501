/*
 * Gives consultation pages a neutral palette scoped to the kNeutralThemeClass CSS class.
 * neutralTheme copies the active theme and, by its brightness, replaces only the page, card, input
 * and border colours. The first NeutralScaffold registers that palette once as a subtheme,
 * together with extra CSS for buttons and badges, and then adds the class to itself. NeutralPanel,
 * NeutralPageHeader and NeutralBadge are the card, header and badge pieces used inside it.
 */
#include "shared/widgets/neutral_consultation_widgets.h"

#include "toolkit/core/theme_css.h"
#include "toolkit/ui/theme_controller.h"

namespace vdl {

namespace {

constexpr const char* kNeutralBadgeClass = "vdl-neutral-badge";

bool isDark(const tk::ThemeData& theme) { return theme.brightness() == tk::Brightness::dark; }

// Buttons and badges of the neutral frame, drawn over the subtree's own rules.
std::string neutralExtraCss(const tk::ThemeData& active) {
  // The colours come from the neutral palette derived from `active`, so these rules match the
  // subtree's own theme rather than the application's.
  const tk::ThemeData neutral = neutralTheme(active);
  const tk::Color icon = neutral.resolvedInputIcon();
  const tk::Color primary = neutral.scheme.primary;
  // Each rule but one selector is prefixed with this descendant scope, so it affects only widgets
  // inside a neutral scaffold.
  const std::string scope = std::string(".") + kNeutralThemeClass + " ";
  const tk::Color badge = isDark(active) ? tk::Color::fromRgbHex(0x292929) : tk::Color::fromRgbHex(0xF2F3F4);
  std::string css;
  css += scope + "button.vdl-outlined { border-color: " + primary.withOpacity(0.35).css() + "; }\n";
  css += scope + "button.vdl-filled:disabled, " + scope + "button.vdl-tonal:disabled { background-color: " +
         icon.withOpacity(0.12).css() + "; border-color: transparent; }\n";
  css += scope + "button.vdl-outlined:disabled { border-color: " + neutral.resolvedCardBorder().css() + "; }\n";
  css += scope + "button:disabled label, " + scope + "button:disabled image { color: " +
         icon.withOpacity(0.38).css() + "; }\n";
  // As specific as the subtree's own badge rule, and written after it.
  // Appended, not `std::string(literal) + literal`: gcc 12 reports a false array overrun for that at -O2.
  std::string badgeRule = ".vdl-badge.";
  badgeRule += kNeutralBadgeClass;
  // The badge rule is written both unscoped and scoped, so a NeutralBadge gets its grey background
  // even outside a neutral scaffold.
  css += badgeRule + ", " + scope + badgeRule + " { background-color: " + badge.css() + "; color: " +
         neutral.scheme.onSurface.css() + "; }\n";
  return css;
}

void registerNeutralTheme() {
  // A function-local static runs the lambda once, so building many scaffolds registers the
  // subtheme and the "neutral-frame" contributor a single time.
  static const bool registered = [] {
    auto& controller = tk::ThemeController::instance();
    controller.registerSubtheme(kNeutralThemeClass, &neutralTheme);
    controller.setCssContributor("neutral-frame", &neutralExtraCss);
    return true;
  }();
  (void)registered;
}

}  // namespace

tk::ThemeData neutralTheme(const tk::ThemeData& active) {
  const bool dark = isDark(active);
  tk::ThemeData theme = active;
  theme.pageBackground = dark ? tk::Color::fromRgbHex(0x121212) : tk::Color::fromRgbHex(0xF6F7F8);
  theme.cardColor = dark ? tk::Color::fromRgbHex(0x202020) : tk::kWhite;
  theme.inputFill = theme.cardColor;
  theme.cardBorder = dark ? tk::Color::fromRgbHex(0x404040) : tk::Color::fromRgbHex(0xDDE0E3);
  theme.inputIcon = dark ? tk::Color::fromRgbHex(0xEEEEEE) : tk::Color::fromRgbHex(0x303030);
  return theme;
}

NeutralScaffold::NeutralScaffold() {
  registerNeutralTheme();
  get_style_context()->add_class(kNeutralThemeClass);
}

// The padding becomes the child's margin on all four sides, and the child expands to fill the
// card; it is shown here, so it appears whenever the panel does.
NeutralPanel::NeutralPanel(Gtk::Widget& child, int padding) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  get_style_context()->add_class(tk::css::kCard);
  child.set_margin_top(padding);
  child.set_margin_bottom(padding);
  child.set_margin_start(padding);
  child.set_margin_end(padding);
  pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  child.show();
}

// Delegates with a new managed row, because NeutralPanel must take the row as its child before the
// header fills it.
NeutralPageHeader::NeutralPageHeader(const std::string& iconName, std::string description, Gtk::Widget* title)
    : NeutralPageHeader(*Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16), iconName,
                        std::move(description), title) {}

NeutralPageHeader::NeutralPageHeader(Gtk::Box& row, const std::string& iconName, std::string description,
                                     Gtk::Widget* title)
    : NeutralPanel(row, 16) {
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(iconName, Gtk::ICON_SIZE_DND);
  icon->set_valign(Gtk::ALIGN_START);
  icon->get_style_context()->add_class(tk::css::kOnSurfaceVariant);
  row.pack_start(*icon, Gtk::PACK_SHRINK);

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  if (title) column->pack_start(*title, Gtk::PACK_SHRINK);
  _description = Gtk::make_managed<LocalizedText>(
      std::move(description),
      LocalizedText::Options{.styleClasses = {tk::css::kBodyMedium, tk::css::kOnSurfaceVariant}});
  column->pack_start(*_description, Gtk::PACK_SHRINK);
  row.pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  // The icon and text column are packed after the base class has shown the row, so show_all is
  // needed to make them visible.
  row.show_all();
}

// The selector in the extra CSS needs both kBadge and kNeutralBadgeClass on the label, so both are
// added; the text stays on one line.
NeutralBadge::NeutralBadge(std::string label)
    : LocalizedText(std::move(label), Options{.styleClasses = {tk::css::kBadge, kNeutralBadgeClass, tk::css::kLabelMedium},
                                              .wrap = false}) {
  set_halign(Gtk::ALIGN_START);
}

}  // namespace vdl
