/*
 * Turns a ThemeData into one GTK 3 stylesheet string. For a screen-wide sheet, renderThemeCss
 * writes rules for windows, header bars, focus rings, tooltips, menus and selection, and finally a
 * placeholder colour definition. For a scoped sheet it writes a single rule for the scope element
 * instead. The widget rules for the vdl- classes and the stock inputs follow in both cases, and
 * CssWriter prefixes every selector with the scope class when one is set. Hover and pressed
 * backgrounds are mostly precomputed by compositing a translucent colour over the surface beneath
 * it.
 */
#include "toolkit/core/theme_css.h"

#include <initializer_list>
#include <string_view>

namespace vdl::tk {

namespace {

// Collects rules, prefixing every selector with the scope class when one is set.
class CssWriter {
 public:
  // An empty scope means a screen-wide sheet. Otherwise every selector becomes a descendant of
  // ".scope", and the scope is stored without its dot.
  explicit CssWriter(std::string scope) : _scope(std::move(scope)) {}

  // Example: with scope "dlg", the selectors {"entry", "entry:focus"} and the body " color: x;",
  // it appends ".dlg entry,\n.dlg entry:focus { color: x;}\n".
  void rule(std::initializer_list<std::string_view> selectors, const std::string& body) {
    bool first = true;
    for (std::string_view selector : selectors) {
      // The separator goes before every selector except the first, so the list never ends in a
      // comma.
      if (!first) _out += ",\n";
      first = false;
      // A descendant prefix never matches the scope element itself, which is why scopeRule exists.
      if (!_scope.empty()) {
        _out += '.';
        _out += _scope;
        _out += ' ';
      }
      _out += selector;
    }
    _out += " {";
    _out += body;
    _out += "}\n";
  }
  // A named colour GTK looks up itself (only in screen-wide CSS).
  void defineColor(std::string_view name, const Color& color) {
    // @define-color is sheet-wide, so renderThemeCss calls this only for an unscoped sheet.
    _out += "@define-color " + std::string(name) + " " + color.css() + ";\n";
  }
  // A rule for the scope element itself.
  void scopeRule(const std::string& body) { _out += "." + _scope + " {" + body + "}\n"; }
  bool scoped() const { return !_scope.empty(); }
  // Moves the text out, so it is meant to be called once, after the last rule.
  std::string take() { return std::move(_out); }

 private:
  std::string _scope;
  std::string _out;
};

// Every declaration starts with a space and ends with a semicolon, so concatenated decls form a
// rule body directly: decl("color", c) gives " color: <css>;".
std::string decl(std::string_view property, const Color& color) {
  return std::string(" ") + std::string(property) + ": " + color.css() + ";";
}
// Overload for keywords and lengths, such as decl("border-radius", "4px").
std::string decl(std::string_view property, std::string_view value) {
  return std::string(" ") + std::string(property) + ": " + std::string(value) + ";";
}
// For example, px(12) gives "12px".
std::string px(int value) { return std::to_string(value) + "px"; }

// A state layer: `over` at the given opacity on top of `under`, flattened.
Color layer(Color over, double opacity, Color under) { return composite(over.withOpacity(opacity), under); }

// Strips gradients and shadows so that only background-color shows; it is appended to the bodies
// of buttons, inputs and bars.
constexpr const char* kFlat = " background-image: none; box-shadow: none; text-shadow: none; -gtk-icon-shadow: none;";

struct TypeStyle {
  const char* cssClass;
  int size;
  int weight;
};
// Each entry becomes one rule for its class. For example, the title-medium entry gives font-size
// 16px and font-weight 500.
constexpr TypeStyle kTypeScale[] = {
    {css::kDisplayLarge, 57, 400},  {css::kDisplayMedium, 45, 400}, {css::kDisplaySmall, 36, 400},
    {css::kHeadlineLarge, 32, 400}, {css::kHeadlineMedium, 28, 400}, {css::kHeadlineSmall, 24, 400},
    {css::kTitleLarge, 22, 400},    {css::kTitleMedium, 16, 500},   {css::kTitleSmall, 14, 500},
    {css::kBodyLarge, 16, 400},     {css::kBodyMedium, 14, 400},    {css::kBodySmall, 12, 400},
    {css::kLabelLarge, 14, 500},    {css::kLabelMedium, 12, 500},   {css::kLabelSmall, 11, 500},
};

// Only for unscoped sheets: these selectors target top-level GTK elements, and renderThemeCss
// skips them when a scope is set.
void writeScreenRules(CssWriter& w, const ThemeData& t, const std::string& transition) {
  const ColorScheme& s = t.scheme;
  const Color page = t.resolvedPageBackground();
  // transition is appended to the colour rules and is empty when animationMs is 0 or less.
  w.rule({"window.background", "dialog.background"}, decl("background-color", page) + decl("color", s.onSurface) + transition);
  // The header bar takes the page colour, so the title bar and the window read as one surface.
  w.rule({"headerbar", "window .titlebar"},
         decl("background-color", page) + decl("color", t.resolvedAppBarForeground()) +
             decl("border-color", s.outlineVariant) + kFlat + transition);
  // Buttons and icons inside the header bar get the app-bar foreground explicitly.
  w.rule({"headerbar button", "headerbar button image"}, decl("color", t.resolvedAppBarForeground()));
  // The keyboard focus shows as a solid ring in the primary colour (GTK draws
  // outlines only while the focus is meant to be visible).
  w.rule({"button:focus", "checkbutton:focus", "radiobutton:focus", "switch:focus"},
         decl("outline-color", s.primary) + decl("outline-style", "solid") + decl("outline-width", "2px") +
             decl("outline-offset", "2px"));
  // Tooltips use the inverse surface, so they stand out against the page.
  w.rule({"tooltip", "tooltip.background"},
         decl("background-color", s.inverseSurface) + decl("color", s.onInverseSurface) + decl("border-radius", "4px"));
  w.rule({"tooltip label"}, decl("color", s.onInverseSurface));
  // Menus, context menus and popovers share one container colour and border.
  w.rule({"menu", ".menu", ".context-menu", "popover", "popover.background"},
         decl("background-color", s.surfaceContainer) + decl("color", s.onSurface) +
             decl("border-color", s.outlineVariant));
  w.rule({"menu menuitem", ".menu menuitem"}, decl("color", s.onSurface) + decl("min-height", "24px"));
  // 8 % onSurface composited over surfaceContainer gives an opaque hover colour.
  w.rule({"menu menuitem:hover", ".menu menuitem:hover"},
         decl("background-color", layer(s.onSurface, 0.08, s.surfaceContainer)) + decl("color", s.onSurface));
  // Disabled items show onSurface at 38 % opacity, the same share used for disabledText below.
  w.rule({"menu menuitem:disabled", "menu menuitem:disabled label", ".menu menuitem:disabled label"},
         decl("color", s.onSurface.withOpacity(0.38)));
  // Informative menu items are styled bold in the variant text colour.
  w.rule({"menu menuitem.vdl-menu-informative", "menu menuitem.vdl-menu-informative label"},
         decl("color", s.onSurfaceVariant) + decl("font-weight", "bold"));
  w.rule({"menu menuitem check:checked", "menu menuitem radio:checked"}, decl("color", s.primary));
  w.rule({"selection", "*:selected", "entry selection", "label selection"},
         decl("background-color", s.primary) + decl("color", s.onPrimary));
}

// Written for both scoped and unscoped sheets, after the screen rules or after the scope rule.
void writeWidgetRules(CssWriter& w, const ThemeData& t, const std::string& transition) {
  const ColorScheme& s = t.scheme;
  const Color page = t.resolvedPageBackground();
  const Color card = t.resolvedCardColor();
  const Color fill = t.resolvedInputFill();
  // For example, a cornerRadius of 12 gives "12px" for cards, buttons, fields and drop-downs.
  const std::string radius = px(t.cornerRadius);
  // Shared disabled colours: a 12 % fill or border and 38 % text, both taken from onSurface.
  const Color disabledFill = s.onSurface.withOpacity(0.12);
  const Color disabledText = s.onSurface.withOpacity(0.38);

  // Page frame.
  w.rule({".vdl-page", ".vdl-scaffold"}, decl("background-color", page) + decl("color", s.onSurface) + transition);
  // A 64 px bar with the title centred in it: equal room above and below.
  w.rule({".vdl-app-bar"}, decl("background-color", page) + decl("color", t.resolvedAppBarForeground()) +
                               decl("border", "none") + decl("padding", "8px 16px") + decl("min-height", "48px") +
                               kFlat + transition);
  // Labels, icons and icon buttons inside the app bar are set to its foreground explicitly.
  w.rule({".vdl-app-bar label", ".vdl-app-bar image", ".vdl-app-bar button.vdl-icon-button"},
         decl("color", t.resolvedAppBarForeground()));
  w.rule({".vdl-app-bar-title"}, decl("font-size", "22px"));
  // The card border colour comes from resolvedCardBorder, not from the scheme directly.
  w.rule({".vdl-card"}, decl("background-color", card) + decl("border", "1px solid " + t.resolvedCardBorder().css()) +
                            decl("border-radius", radius) + kFlat + transition);
  // The focus outline's corners are 2 px rounder than the card's: 14px for a 12 px radius.
  w.rule({".vdl-card-clickable:focus"}, decl("-gtk-outline-radius", px(t.cornerRadius + 2)));
  // Hover lays onSurface at 4 % over the card colour; the pressed state below uses 10 %.
  w.rule({".vdl-card-clickable:hover"}, decl("background-color", layer(s.onSurface, 0.04, card)));
  w.rule({".vdl-card-clickable:active"}, decl("background-color", layer(s.onSurface, 0.10, card)));
  w.rule({".vdl-container-primary"}, decl("background-color", s.primaryContainer) +
                                         decl("color", s.onPrimaryContainer) + decl("border-radius", radius) + transition);
  w.rule({".vdl-container-primary image", ".vdl-container-primary label"}, decl("color", s.onPrimaryContainer));
  // A 999px radius rounds both ends fully at any height, which makes a pill.
  w.rule({".vdl-badge"}, decl("background-color", s.surfaceContainerHigh) + decl("color", s.onSurfaceVariant) +
                             decl("border-radius", "999px") + decl("padding", "2px 10px") +
                             decl("font-size", "12px") + decl("font-weight", "500") + transition);
  // Both minimums are 1px, so the divider shows whether it is laid out horizontally or vertically.
  w.rule({".vdl-divider", "separator.vdl-divider"}, decl("background-color", s.outlineVariant) + decl("min-height", "1px") +
                                                      decl("min-width", "1px"));

  // Buttons.
  const std::string shape = decl("border-radius", radius) + decl("padding", "8px 20px") + decl("font-weight", "500") +
                            kFlat + transition;
  // Every button variant carries a 1 px border (coloured, outline or transparent), so all variants
  // have the same outer size.
  w.rule({"button.vdl-filled"}, decl("background-color", s.primary) + decl("color", s.onPrimary) +
                                    decl("border", "1px solid " + s.primary.css()) + shape);
  // Labels and images inside the button get onPrimary explicitly.
  w.rule({"button.vdl-filled label", "button.vdl-filled image"}, decl("color", s.onPrimary));
  // Hover and pressed lay onPrimary at 8 % and 12 % over primary, flattened to opaque colours.
  w.rule({"button.vdl-filled:hover"}, decl("background-color", layer(s.onPrimary, 0.08, s.primary)));
  w.rule({"button.vdl-filled:active"}, decl("background-color", layer(s.onPrimary, 0.12, s.primary)));
  w.rule({"button.vdl-tonal"}, decl("background-color", s.secondaryContainer) + decl("color", s.onSecondaryContainer) +
                                   decl("border", "1px solid " + s.secondaryContainer.css()) + shape);
  w.rule({"button.vdl-tonal label", "button.vdl-tonal image"}, decl("color", s.onSecondaryContainer));
  w.rule({"button.vdl-tonal:hover"}, decl("background-color", layer(s.onSecondaryContainer, 0.08, s.secondaryContainer)));
  // Disabled filled and tonal buttons share one grey fill with a transparent border.
  w.rule({"button.vdl-filled:disabled", "button.vdl-tonal:disabled"},
         decl("background-color", disabledFill) + decl("border-color", "transparent") + decl("color", disabledText));
  w.rule({"button.vdl-outlined"}, decl("background-color", "transparent") + decl("color", s.primary) +
                                      decl("border", "1px solid " + s.outline.css()) + shape);
  // The outlined button's background is transparent, so its hover colour stays translucent instead
  // of being composited.
  w.rule({"button.vdl-outlined:hover"}, decl("background-color", s.primary.withOpacity(0.08)));
  w.rule({"button.vdl-outlined:active"}, decl("background-color", s.primary.withOpacity(0.12)));
  // A disabled outlined button keeps its border, drawn in the 12 % disabled colour.
  w.rule({"button.vdl-outlined:disabled"}, decl("border-color", disabledFill) + decl("color", disabledText));
  w.rule({"button.vdl-outlined label", "button.vdl-outlined image", "button.vdl-text-button label",
          "button.vdl-text-button image"},
         decl("color", s.primary));
  w.rule({"button.vdl-text-button"}, decl("background-color", "transparent") + decl("color", s.primary) +
                                         decl("border", "1px solid transparent") + shape);
  w.rule({"button.vdl-text-button:hover"}, decl("background-color", s.primary.withOpacity(0.08)));
  // A 999px radius with 6px padding makes the icon button round.
  w.rule({"button.vdl-icon-button"}, decl("background-color", "transparent") + decl("color", s.onSurfaceVariant) +
                                         decl("border", "1px solid transparent") + decl("border-radius", "999px") +
                                         decl("padding", "6px") + kFlat + transition);
  w.rule({"button.vdl-icon-button image"}, decl("color", s.onSurfaceVariant));
  w.rule({"button.vdl-icon-button:hover"}, decl("background-color", s.onSurfaceVariant.withOpacity(0.08)));
  w.rule({"button.vdl-icon-button:active"}, decl("background-color", s.onSurfaceVariant.withOpacity(0.12)));
  // The :disabled pseudo-class makes these selectors more specific than the per-variant label and
  // image colours above, so they win.
  w.rule({"button.vdl-filled:disabled label", "button.vdl-filled:disabled image", "button.vdl-tonal:disabled label",
          "button.vdl-tonal:disabled image", "button.vdl-outlined:disabled label", "button.vdl-outlined:disabled image",
          "button.vdl-text-button:disabled label", "button.vdl-text-button:disabled image",
          "button.vdl-icon-button:disabled image"},
         decl("color", disabledText));

  // Plain inputs take the theme's colours; fields and drop-downs get the full shape.
  w.rule({"entry"}, decl("background-color", fill) + decl("color", s.onSurface) + decl("border-color", s.outline) +
                        kFlat + transition);
  // The inset 1 px shadow doubles the visible border to 2 px without changing the entry's size.
  w.rule({"entry:focus"}, decl("border-color", s.primary) + decl("box-shadow", "inset 0 0 0 1px " + s.primary.css()));
  w.rule({"entry:disabled"}, decl("color", disabledText) + decl("border-color", disabledFill));
  w.rule({"entry image"}, decl("color", t.resolvedInputIcon()));
  // The field box draws the visible outline; the entry inside it is stripped further below.
  w.rule({".vdl-field-box"}, decl("background-color", fill) + decl("border", "1px solid " + s.outline.css()) +
                                 decl("border-radius", radius) + decl("padding", "4px 12px") + transition);
  w.rule({".vdl-field-box.vdl-focused"},
         decl("border-color", s.primary) + decl("box-shadow", "inset 0 0 0 1px " + s.primary.css()));
  w.rule({".vdl-field-box.vdl-error"}, decl("border-color", s.error));
  // Traced: for a focused field in error, this three-class rule beats the two-class .vdl-focused
  // shadow. For border-color, the error rule above wins over the focused one because the two are
  // equally specific and the error rule comes later.
  w.rule({".vdl-field-box.vdl-error.vdl-focused"}, decl("box-shadow", "inset 0 0 0 1px " + s.error.css()));
  w.rule({".vdl-field-box.vdl-disabled"}, decl("border-color", disabledFill));
  // The :focus and :disabled variants are listed so that these outrank the plain entry:focus and
  // entry:disabled rules above.
  w.rule({".vdl-field-box entry", ".vdl-field-box entry:focus", ".vdl-field-box entry:disabled"},
         decl("background-color", "transparent") + decl("border", "none") + decl("border-radius", "0") +
             decl("padding", "0") + decl("min-height", "24px") + kFlat);
  w.rule({".vdl-field-label"}, decl("color", s.onSurfaceVariant) + decl("font-size", "12px"));
  // The label follows the box state. When focused and in error at once, the next rule wins because
  // it is as specific and comes later.
  w.rule({".vdl-field-box.vdl-focused .vdl-field-label"}, decl("color", s.primary));
  w.rule({".vdl-field-box.vdl-error .vdl-field-label"}, decl("color", s.error));
  w.rule({".vdl-field-box.vdl-disabled .vdl-field-label", ".vdl-field-box.vdl-disabled entry"},
         decl("color", disabledText));
  w.rule({".vdl-field-icon"}, decl("color", t.resolvedInputIcon()));
  w.rule({".vdl-field-error"}, decl("color", s.error) + decl("font-size", "12px") + decl("padding", "2px 16px 0 16px"));
  // Drop-downs get the same fill, outline, radius and focus treatment as the field box.
  w.rule({"combobox.vdl-dropdown button.combo", ".vdl-dropdown button.combo"},
         decl("background-color", fill) + decl("color", s.onSurface) + decl("border", "1px solid " + s.outline.css()) +
             decl("border-radius", radius) + decl("padding", "8px 12px") + decl("min-height", "24px") + kFlat +
             transition);
  w.rule({".vdl-dropdown button.combo:hover"}, decl("border-color", s.onSurface));
  w.rule({".vdl-dropdown button.combo:focus"},
         decl("border-color", s.primary) + decl("box-shadow", "inset 0 0 0 1px " + s.primary.css()));
  w.rule({".vdl-dropdown button.combo:disabled", ".vdl-dropdown button.combo:disabled label"},
         decl("border-color", disabledFill) + decl("color", disabledText));

  // Small controls.
  w.rule({"check:checked", "radio:checked", "check:indeterminate"},
         decl("background-color", s.primary) + decl("border-color", s.primary) + decl("color", s.onPrimary) + kFlat);
  // A checked switch fills with primary, the same colour as checked checks and radios.
  w.rule({"switch:checked"}, decl("background-color", s.primary) + decl("border-color", s.primary) + kFlat);
  w.rule({"progressbar progress", "scale highlight", "levelbar block.filled"},
         decl("background-color", s.primary) + decl("border-color", s.primary) + kFlat);
  // The progress trough uses secondaryContainer, so the primary-coloured bar stands out from it.
  w.rule({"progressbar trough"}, decl("background-color", s.secondaryContainer) + decl("border-color", s.secondaryContainer) +
                                     kFlat);
  w.rule({"spinner"}, decl("color", s.primary));
  w.rule({"*:link", "label link"}, decl("color", s.primary));

  // Type scale and text colours.
  for (const TypeStyle& style : kTypeScale) {
    // The initializer list views this local string, which lives through the call. For example, a
    // 16 px size with weight 500 gives " font-size: 16px; font-weight: 500;".
    const std::string selector = std::string(".") + style.cssClass;
    w.rule({selector}, decl("font-size", px(style.size)) + decl("font-weight", std::to_string(style.weight)));
  }
  // Helper classes that set a single text weight or colour.
  w.rule({".vdl-bold"}, decl("font-weight", "bold"));
  w.rule({".vdl-on-surface"}, decl("color", s.onSurface));
  w.rule({".vdl-on-surface-variant"}, decl("color", s.onSurfaceVariant));
  w.rule({".vdl-primary-text"}, decl("color", s.primary));
  w.rule({".vdl-error-text"}, decl("color", s.error));

  // Toolkit widgets.
  w.rule({".vdl-message-bar"}, decl("background-color", s.inverseSurface) + decl("color", s.onInverseSurface) +
                                   decl("border-radius", "4px") + decl("padding", "14px 16px") +
                                   decl("margin", "12px") + decl("box-shadow", "0 3px 6px rgba(0,0,0,0.30)"));
  // Message-bar text uses the inverse-surface foreground to match the bar's background.
  w.rule({".vdl-message-text"}, decl("color", s.onInverseSurface) + decl("font-size", "14px"));
  // Both the date picker and its .background node get the raised container colour.
  w.rule({".vdl-date-picker", ".vdl-date-picker.background"},
         decl("background-color", s.surfaceContainerHigh) + decl("color", s.onSurface));
  w.rule({".vdl-date-picker-header"}, decl("border-bottom", "1px solid " + s.outlineVariant.css()) +
                                          decl("padding", "16px 24px 12px 24px"));
  w.rule({".vdl-date-picker-help"}, decl("color", s.onSurfaceVariant) + decl("font-size", "12px") +
                                        decl("font-weight", "500"));
  w.rule({".vdl-date-picker-title"}, decl("color", s.onSurface) + decl("font-size", "28px"));
  w.rule({".vdl-weekday"}, decl("color", s.onSurface) + decl("font-size", "12px"));
  // A 36 px minimum, a 999px radius and zero padding give a round day button that the label does
  // not enlarge.
  w.rule({"button.vdl-day"}, decl("background-color", "transparent") + decl("color", s.onSurface) +
                                 decl("border", "1px solid transparent") + decl("border-radius", "999px") +
                                 decl("min-width", "36px") + decl("min-height", "36px") + decl("padding", "0") + kFlat);
  w.rule({"button.vdl-day label"}, decl("color", s.onSurface));
  w.rule({"button.vdl-day:hover"}, decl("background-color", s.onSurface.withOpacity(0.08)));
  w.rule({"button.vdl-day:disabled label"}, decl("color", disabledText));
  // Today is shown as a primary ring around the day.
  w.rule({"button.vdl-day.vdl-day-today"}, decl("border-color", s.primary));
  w.rule({"button.vdl-day.vdl-day-today label"}, decl("color", s.primary));
  // Traced: a selected day that is also today gets a primary fill and border. Its label takes
  // onPrimary, because the selected-label rule is as specific as the today-label rule and comes
  // after it.
  w.rule({"button.vdl-day.vdl-day-selected", "button.vdl-day.vdl-day-selected:hover"},
         decl("background-color", s.primary) + decl("border-color", s.primary));
  w.rule({"button.vdl-day.vdl-day-selected label"}, decl("color", s.onPrimary));
}

}  // namespace

// Builds one stylesheet from the theme; options.scopeClass decides whether it is scoped or
// screen-wide.
std::string renderThemeCss(const ThemeData& theme, const ThemeCssOptions& options) {
  CssWriter writer(options.scopeClass);
  // For example, animationMs 200 gives " transition: background-color 200ms ease-in-out, color
  // 200ms ease-in-out, border-color 200ms ease-in-out;".
  const std::string transition =
      options.animationMs > 0
          ? decl("transition", "background-color " + std::to_string(options.animationMs) + "ms ease-in-out, color " +
                                   std::to_string(options.animationMs) + "ms ease-in-out, border-color " +
                                   std::to_string(options.animationMs) + "ms ease-in-out")
          : std::string();
  // In a scoped sheet, the scope element itself takes the page background and text colour in place
  // of the window rules.
  if (writer.scoped()) {
    writer.scopeRule(decl("background-color", theme.resolvedPageBackground()) + decl("color", theme.scheme.onSurface) +
                     transition);
  } else {
    writeScreenRules(writer, theme, transition);
  }
  writeWidgetRules(writer, theme, transition);
  // GTK 3 draws entry placeholders in this colour, else in a 50 % grey that
  // reads at under 4:1 on white.
  if (!writer.scoped()) writer.defineColor("placeholder_text_color", theme.scheme.onSurfaceVariant);
  // Returns all rules as one string, in the order they were written.
  return writer.take();
}

}  // namespace vdl::tk
