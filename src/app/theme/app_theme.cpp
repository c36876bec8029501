#include "app/theme/app_theme.h"

#include "toolkit/core/color.h"
#include "toolkit/ui/theme_controller.h"

namespace vdl {

const tk::ThemeData& AppTheme::light() {
  static const tk::ThemeData theme = build(tk::Brightness::light);
  return theme;
}

const tk::ThemeData& AppTheme::dark() {
  static const tk::ThemeData theme = build(tk::Brightness::dark);
  return theme;
}

tk::ThemeSettings AppTheme::settings(tk::ThemeMode mode) {
  tk::ThemeSettings settings;
  settings.light = light();
  settings.dark = dark();
  settings.mode = mode;
  settings.animation = kThemeAnimation;
  return settings;
}

tk::ThemeData AppTheme::build(tk::Brightness brightness) {
  const bool isLight = brightness == tk::Brightness::light;
  tk::ThemeData theme = tk::ThemeData::fromSeed(kSeed, brightness);
  tk::ColorScheme& scheme = theme.scheme;
  const auto teal = tk::Color::fromRgbHex(0x075E59);
  const auto mint = tk::Color::fromRgbHex(0xA9DED0);
  const auto ink = tk::Color::fromRgbHex(0x101D1B);
  scheme.primary = isLight ? teal : mint;
  scheme.onPrimary = isLight ? tk::kWhite : ink;
  scheme.primaryContainer = isLight ? mint : teal;
  scheme.onPrimaryContainer = isLight ? ink : tk::kWhite;
  scheme.surface = isLight ? tk::kWhite : tk::Color::fromRgbHex(0x192B27);
  theme.pageBackground = isLight ? tk::Color::fromRgbHex(0xF3F8F6) : ink;
  // Secondary texts (field labels, notes, the company name in the menu) read
  // at 4.5:1 on every surface they sit on.
  const tk::Color page = theme.resolvedPageBackground();
  scheme.onSurfaceVariant = tk::readableOn(
      scheme.onSurfaceVariant, {scheme.surface, page, theme.resolvedInputFill(), scheme.surfaceContainer,
                                scheme.surfaceContainerHigh});
  // Cards, inputs and the bar's foreground follow the scheme (surface, outline
  // variant, on-surface), which the theme engine does when nothing overrides them.
  return theme;
}

}  // namespace vdl
