#pragma once
// A Material-3-style colour scheme derived from one seed colour. Each role is a
// tone (CIE L*) of one of six tonal palettes that keep the seed's hue:
//   primary (seed chroma, at least 40), secondary (chroma 16), tertiary (hue +60,
//   chroma 24), neutral (chroma 4), neutral variant (chroma 8), error (hue 25).
// Light schemes use primary tone 40 on tone 100, containers 90/10; dark schemes
// use tone 80 on 20, containers 30/90. Because tone is L*, pairs 40+ tones apart
// keep at least 3:1 contrast and pairs 50+ apart keep at least 4.5:1.
// Every role is a plain field: themes override roles by assigning them.

#include "toolkit/core/color.h"
#include "toolkit/core/theme_mode.h"

namespace vdl::tk {

// A hue and chroma whose tones (L* 0..100) give a family of colours.
struct TonalPalette {
  double hue = 0;
  double chroma = 0;
  Color tone(double lstar) const { return fromLch({lstar, chroma, hue}); }
};

struct ColorScheme {
  Brightness brightness = Brightness::light;

  Color primary, onPrimary, primaryContainer, onPrimaryContainer;
  Color secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  Color tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  Color error, onError, errorContainer, onErrorContainer;
  Color surface, onSurface, onSurfaceVariant, surfaceVariant;
  Color surfaceDim, surfaceBright;
  Color surfaceContainerLowest, surfaceContainerLow, surfaceContainer;
  Color surfaceContainerHigh, surfaceContainerHighest;
  Color outline, outlineVariant;
  Color inverseSurface, onInverseSurface, inversePrimary;
  Color shadow, scrim;

  static ColorScheme fromSeed(Color seed, Brightness brightness);

  bool operator==(const ColorScheme&) const = default;
};

}  // namespace vdl::tk
