/*
 * Builds a ColorScheme from one seed colour. palettesFor turns the seed's LCh hue and chroma into
 * six tonal palettes. accent fills the four roles of each accent group from tones of one palette,
 * and fromSeed then sets the surface, outline and inverse roles from the neutral palettes. Light
 * and dark schemes differ only in which tone each role takes.
 */
#include "toolkit/core/color_scheme.h"

#include <algorithm>
#include <cmath>

namespace vdl::tk {

namespace {

// Chroma (CIE LCh) of each palette; the primary keeps a vivid seed's own chroma.
constexpr double kMinPrimaryChroma = 40.0;
constexpr double kSecondaryChroma = 16.0;
constexpr double kTertiaryChroma = 24.0;
constexpr double kTertiaryHueShift = 60.0;
constexpr double kNeutralChroma = 4.0;
constexpr double kNeutralVariantChroma = 8.0;
// The error palette ignores the seed: it uses hue 30 and chroma 75 whatever the seed is.
constexpr TonalPalette kErrorPalette{30.0, 75.0};

struct Palettes {
  TonalPalette primary, secondary, tertiary, neutral, neutralVariant, error;
};

Palettes palettesFor(Color seed) {
  const Lch lch = toLch(seed);
  const double hue = lch.h;
  return {
      {hue, std::max(lch.c, kMinPrimaryChroma)},
      {hue, kSecondaryChroma},
      {std::fmod(hue + kTertiaryHueShift, 360.0), kTertiaryChroma},
      {hue, kNeutralChroma},
      {hue, kNeutralVariantChroma},
      kErrorPalette,
  };
}

// Tones of one accent palette: role, on-role, container, on-container.
void accent(const TonalPalette& p, bool dark, Color& role, Color& on, Color& container,
            Color& onContainer) {
  role = p.tone(dark ? 80 : 40);
  on = p.tone(dark ? 20 : 100);
  container = p.tone(dark ? 30 : 90);
  onContainer = p.tone(dark ? 90 : 10);
}

}  // namespace

ColorScheme ColorScheme::fromSeed(Color seed, Brightness brightness) {
  const Palettes p = palettesFor(seed);
  const bool dark = brightness == Brightness::dark;
  ColorScheme s;
  s.brightness = brightness;
  accent(p.primary, dark, s.primary, s.onPrimary, s.primaryContainer, s.onPrimaryContainer);
  accent(p.secondary, dark, s.secondary, s.onSecondary, s.secondaryContainer, s.onSecondaryContainer);
  accent(p.tertiary, dark, s.tertiary, s.onTertiary, s.tertiaryContainer, s.onTertiaryContainer);
  accent(p.error, dark, s.error, s.onError, s.errorContainer, s.onErrorContainer);

  const TonalPalette& n = p.neutral;
  const TonalPalette& nv = p.neutralVariant;
  // In dark schemes surface and surfaceDim share tone 6; in light schemes surface and
  // surfaceBright share tone 98.
  s.surface = n.tone(dark ? 6 : 98);
  s.onSurface = n.tone(dark ? 90 : 10);
  s.surfaceVariant = nv.tone(dark ? 30 : 90);
  s.onSurfaceVariant = nv.tone(dark ? 80 : 30);
  s.surfaceDim = n.tone(dark ? 6 : 87);
  s.surfaceBright = n.tone(dark ? 24 : 98);
  s.surfaceContainerLowest = n.tone(dark ? 4 : 100);
  s.surfaceContainerLow = n.tone(dark ? 10 : 96);
  s.surfaceContainer = n.tone(dark ? 12 : 94);
  s.surfaceContainerHigh = n.tone(dark ? 17 : 92);
  s.surfaceContainerHighest = n.tone(dark ? 22 : 90);
  s.outline = nv.tone(dark ? 60 : 50);
  s.outlineVariant = nv.tone(dark ? 30 : 80);
  s.inverseSurface = n.tone(dark ? 90 : 20);
  s.onInverseSurface = n.tone(dark ? 20 : 95);
  // inversePrimary takes the primary tone of the opposite brightness: 80 in light schemes, 40 in
  // dark ones.
  s.inversePrimary = p.primary.tone(dark ? 40 : 80);
  // Shadow and scrim are black in both brightnesses and do not depend on the seed.
  s.shadow = kBlack;
  s.scrim = kBlack;
  return s;
}

}  // namespace vdl::tk
