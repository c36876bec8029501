#pragma once
// Turns a ThemeData into GTK 3 CSS. GTK-free (plain text), so the rules can be
// checked without a display; ThemeController installs the result on the screen.
//
// CSS classes the generated rules style (add them with
// widget.get_style_context()->add_class(...)); every name starts with "vdl-":
//
//   Page frame
//     vdl-page              page root: page background, on-surface text
//     vdl-app-bar           application bar: page background (or the override),
//                           app-bar foreground, no shadow or border
//     vdl-app-bar-title     the bar's title label (title-large)
//     vdl-card              card: card colour, 1px card border, rounded, no shadow
//     vdl-card-clickable    a card that reacts to the pointer (hover/active tint)
//     vdl-container-primary primary-container background, on-primary-container text
//     vdl-badge             small rounded label on surface-container-high
//     vdl-divider           a thin separator in outline-variant
//   Buttons (on Gtk::Button)
//     vdl-filled            primary background, on-primary text, rounded
//     vdl-tonal             secondary-container background, on-secondary-container
//     vdl-outlined          transparent, primary text, outline border, rounded
//     vdl-text-button       transparent, primary text
//     vdl-icon-button       flat circular icon button in on-surface-variant
//     Disabled buttons use on-surface at 12% (fill/border) and 38% (text).
//   Inputs
//     vdl-field             a form field (label + box + message), see FormField
//     vdl-field-box         the filled, outlined, rounded box around the entry;
//                           state classes on it: vdl-focused, vdl-error, vdl-disabled
//     vdl-field-label       the floating label (primary when focused, error on error)
//     vdl-field-icon        prefix/suffix icons (input icon colour)
//     vdl-field-error       the message under a field (error colour, body-small)
//     vdl-dropdown          a drop-down (Gtk::ComboBox) styled like a field box
//   Text (type scale, sizes in px)
//     vdl-display-large/-medium/-small, vdl-headline-large/-medium/-small,
//     vdl-title-large/-medium/-small, vdl-body-large/-medium/-small,
//     vdl-label-large/-medium/-small, vdl-bold
//     vdl-on-surface, vdl-on-surface-variant, vdl-primary-text, vdl-error-text
//   Toolkit widgets
//     vdl-message-bar, vdl-message-text, vdl-menu, vdl-date-picker and its parts
//     (vdl-date-picker-header, vdl-date-picker-help, vdl-date-picker-title,
//     vdl-weekday, vdl-day, vdl-day-selected, vdl-day-today)
//
// Plain GTK widgets (window, entries, menus, popovers, tooltips, selections,
// check and radio buttons, progress bars, spinners) also take the theme colours.

#include <string>
#include <string_view>

#include "toolkit/core/theme_data.h"

namespace vdl::tk {

namespace css {
inline constexpr const char* kPage = "vdl-page";
inline constexpr const char* kAppBar = "vdl-app-bar";
inline constexpr const char* kAppBarTitle = "vdl-app-bar-title";
inline constexpr const char* kCard = "vdl-card";
inline constexpr const char* kCardClickable = "vdl-card-clickable";
inline constexpr const char* kContainerPrimary = "vdl-container-primary";
inline constexpr const char* kBadge = "vdl-badge";
inline constexpr const char* kDivider = "vdl-divider";
inline constexpr const char* kFilledButton = "vdl-filled";
inline constexpr const char* kTonalButton = "vdl-tonal";
inline constexpr const char* kOutlinedButton = "vdl-outlined";
inline constexpr const char* kTextButton = "vdl-text-button";
inline constexpr const char* kIconButton = "vdl-icon-button";
inline constexpr const char* kField = "vdl-field";
inline constexpr const char* kFieldBox = "vdl-field-box";
inline constexpr const char* kFieldLabel = "vdl-field-label";
inline constexpr const char* kFieldIcon = "vdl-field-icon";
inline constexpr const char* kFieldError = "vdl-field-error";
inline constexpr const char* kFocused = "vdl-focused";
inline constexpr const char* kError = "vdl-error";
inline constexpr const char* kDisabled = "vdl-disabled";
inline constexpr const char* kDropDown = "vdl-dropdown";
inline constexpr const char* kDisplayLarge = "vdl-display-large";
inline constexpr const char* kDisplayMedium = "vdl-display-medium";
inline constexpr const char* kDisplaySmall = "vdl-display-small";
inline constexpr const char* kHeadlineLarge = "vdl-headline-large";
inline constexpr const char* kHeadlineMedium = "vdl-headline-medium";
inline constexpr const char* kHeadlineSmall = "vdl-headline-small";
inline constexpr const char* kTitleLarge = "vdl-title-large";
inline constexpr const char* kTitleMedium = "vdl-title-medium";
inline constexpr const char* kTitleSmall = "vdl-title-small";
inline constexpr const char* kBodyLarge = "vdl-body-large";
inline constexpr const char* kBodyMedium = "vdl-body-medium";
inline constexpr const char* kBodySmall = "vdl-body-small";
inline constexpr const char* kLabelLarge = "vdl-label-large";
inline constexpr const char* kLabelMedium = "vdl-label-medium";
inline constexpr const char* kLabelSmall = "vdl-label-small";
inline constexpr const char* kBold = "vdl-bold";
inline constexpr const char* kOnSurface = "vdl-on-surface";
inline constexpr const char* kOnSurfaceVariant = "vdl-on-surface-variant";
inline constexpr const char* kPrimaryText = "vdl-primary-text";
inline constexpr const char* kErrorText = "vdl-error-text";
inline constexpr const char* kMessageBar = "vdl-message-bar";
inline constexpr const char* kMessageText = "vdl-message-text";
inline constexpr const char* kMenu = "vdl-menu";
inline constexpr const char* kMenuInformative = "vdl-menu-informative";
inline constexpr const char* kDatePicker = "vdl-date-picker";
inline constexpr const char* kDatePickerHeader = "vdl-date-picker-header";
inline constexpr const char* kDatePickerHelp = "vdl-date-picker-help";
inline constexpr const char* kDatePickerTitle = "vdl-date-picker-title";
inline constexpr const char* kWeekday = "vdl-weekday";
inline constexpr const char* kDay = "vdl-day";
inline constexpr const char* kDaySelected = "vdl-day-selected";
inline constexpr const char* kDayToday = "vdl-day-today";
}  // namespace css

struct ThemeCssOptions {
  // Empty: the rules apply to the whole screen. Otherwise a CSS class name (no
  // dot): the rules apply only inside widgets carrying that class, and the
  // scoped widget itself gets the page background (a re-themed subtree).
  std::string scopeClass;
  // Colour transitions on theme change, in milliseconds (0: none).
  int animationMs = 200;
};

std::string renderThemeCss(const ThemeData& theme, const ThemeCssOptions& options = {});

}  // namespace vdl::tk
