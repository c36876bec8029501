#pragma once
// One complete theme: a colour scheme plus the surface colours and shape that an
// application sets explicitly. Unset overrides follow the scheme (see the
// accessors). GTK-free; ThemeController turns it into CSS.
//
//   ThemeData light = ThemeData::fromSeed(*Color::parse("#075E59"), Brightness::light);
//   light.scheme.primary = ...;                 // override any role
//   light.pageBackground = Color::fromRgbHex(0xF3F8F6);

#include <optional>

#include "toolkit/core/color_scheme.h"

namespace vdl::tk {

struct ThemeData {
  ColorScheme scheme;

  // Window, page and application bar background. Default: scheme.surface.
  std::optional<Color> pageBackground;
  // Application bar text and icons. Default: scheme.onSurface.
  std::optional<Color> appBarForeground;
  // Card background. Default: scheme.surface.
  std::optional<Color> cardColor;
  // Card border. Default: scheme.outlineVariant.
  std::optional<Color> cardBorder;
  // Fill of text fields and drop-downs. Default: scheme.surface.
  std::optional<Color> inputFill;
  // Prefix/suffix icons in inputs. Default: scheme.onSurfaceVariant.
  std::optional<Color> inputIcon;

  // Corner radius in pixels of cards, buttons and inputs.
  int cornerRadius = 12;

  static ThemeData fromScheme(ColorScheme scheme) {
    ThemeData theme;
    theme.scheme = scheme;
    return theme;
  }
  static ThemeData fromSeed(Color seed, Brightness brightness) {
    return fromScheme(ColorScheme::fromSeed(seed, brightness));
  }

  Brightness brightness() const { return scheme.brightness; }
  Color resolvedPageBackground() const { return pageBackground.value_or(scheme.surface); }
  Color resolvedAppBarForeground() const { return appBarForeground.value_or(scheme.onSurface); }
  Color resolvedCardColor() const { return cardColor.value_or(scheme.surface); }
  Color resolvedCardBorder() const { return cardBorder.value_or(scheme.outlineVariant); }
  Color resolvedInputFill() const { return inputFill.value_or(scheme.surface); }
  Color resolvedInputIcon() const { return inputIcon.value_or(scheme.onSurfaceVariant); }

  bool operator==(const ThemeData&) const = default;
};

}  // namespace vdl::tk
