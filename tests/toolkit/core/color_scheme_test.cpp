/*
 * Tests ColorScheme::fromSeed, which derives a whole set of colour roles from one seed colour and
 * a brightness. The checks cover readable contrast between each background role and its text role
 * for saturated, grey, black and white seeds, the L* tone each role sits at in light and dark
 * schemes, hue kept for accents with near-grey neutrals, and value equality of schemes.
 */
#include "toolkit/core/color_scheme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vdl::tk {
namespace {

// Mixes saturated hues with achromatic seeds (#808080, black, white), whose hue angle carries no
// information, so the contrast rules must hold without a usable hue.
const char* const kSeeds[] = {"#075E59", "#6750A4", "#FF0000", "#0000FF", "#FFEB3B", "#808080", "#000000", "#FFFFFF"};

// std::remainder maps the difference into [-180, 180], so the distance wraps round the circle:
// hues 350 and 10 give remainder(340, 360) = -20, a distance of 20 and not 340.
double hueDistance(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

TEST(ColorSchemeTest, TextRolesKeepReadableContrastForAnySeed) {
  for (const char* seedText : kSeeds) {
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
      SCOPED_TRACE(std::string(seedText) + (brightness == Brightness::dark ? " dark" : " light"));
      // Dereferences the parsed optional; every entry of kSeeds is a valid #RRGGBB string.
      const ColorScheme s = ColorScheme::fromSeed(*Color::parse(seedText), brightness);
      // Pairs are (background, foreground); onSurfaceVariant, primary and error are also checked
      // directly on surface, where they appear as text.
      const std::pair<Color, Color> textPairs[] = {
          {s.primary, s.onPrimary},
          {s.primaryContainer, s.onPrimaryContainer},
          {s.secondary, s.onSecondary},
          {s.secondaryContainer, s.onSecondaryContainer},
          {s.tertiary, s.onTertiary},
          {s.tertiaryContainer, s.onTertiaryContainer},
          {s.error, s.onError},
          {s.errorContainer, s.onErrorContainer},
          {s.surface, s.onSurface},
          {s.surface, s.onSurfaceVariant},
          {s.surfaceContainerHighest, s.onSurface},
          {s.inverseSurface, s.onInverseSurface},
          {s.surface, s.primary},
          {s.surface, s.error},
      };
      for (const auto& [background, foreground] : textPairs) {
        // 4.5 is the WCAG AA minimum contrast ratio for body text.
        EXPECT_GE(contrastRatio(background, foreground), 4.5) << background.hex() << " / " << foreground.hex();
      }
      // Outlines only need to be visible as shapes.
      EXPECT_GE(contrastRatio(s.surface, s.outline), 3.0);
    }
  }
}

TEST(ColorSchemeTest, RolesSitAtTheirTones) {
  const Color seed = *Color::parse("#075E59");
  const ColorScheme light = ColorScheme::fromSeed(seed, Brightness::light);
  const ColorScheme dark = ColorScheme::fromSeed(seed, Brightness::dark);
  // Tones are CIE L* targets from 0 (black) to 100 (white): the light scheme puts accents at 40 on
  // near-white surfaces at 98, the dark one accents at 80 on surfaces at 6.
  const std::tuple<const char*, Color, double> tones[] = {
      {"light primary", light.primary, 40},          {"light onPrimary", light.onPrimary, 100},
      {"light container", light.primaryContainer, 90}, {"light surface", light.surface, 98},
      {"light outline", light.outline, 50},          {"dark primary", dark.primary, 80},
      {"dark onPrimary", dark.onPrimary, 20},        {"dark container", dark.primaryContainer, 30},
      {"dark surface", dark.surface, 6},             {"dark onSurface", dark.onSurface, 90},
  };
  // Each role may miss its target tone by at most 1 L*.
  for (const auto& [name, color, tone] : tones) EXPECT_NEAR(lstar(color), tone, 1.0) << name;
  EXPECT_EQ(light.brightness, Brightness::light);
  EXPECT_EQ(dark.brightness, Brightness::dark);
}

TEST(ColorSchemeTest, AccentsKeepTheSeedHueAndNeutralsStayGrey) {
  // Only chromatic seeds are used here; greys would make the hue comparison meaningless.
  for (const char* seedText : {"#075E59", "#6750A4", "#FF0000", "#0000FF"}) {
    SCOPED_TRACE(seedText);
    const Color seed = *Color::parse(seedText);
    const ColorScheme s = ColorScheme::fromSeed(seed, Brightness::light);
    const double seedHue = toLch(seed).h;
    // Primary and its container must stay within 8 degrees of the seed hue, even though their
    // tones differ from the seed's.
    EXPECT_LT(hueDistance(toLch(s.primary).h, seedHue), 8.0);
    EXPECT_LT(hueDistance(toLch(s.primaryContainer).h, seedHue), 8.0);
    // Tertiary is expected about 60 degrees round the hue circle from the seed, with a looser
    // 10-degree tolerance; hueDistance handles the wrap past 360.
    EXPECT_LT(hueDistance(toLch(s.tertiary).h, seedHue + 60.0), 10.0);
    // A chroma under 6 keeps the surface near-grey even for a fully saturated seed such as
    // #FF0000.
    EXPECT_LT(toLch(s.surface).c, 6.0);
    // Secondary is a muted accent: it must carry less chroma than primary.
    EXPECT_GT(toLch(s.primary).c, toLch(s.secondary).c);
  }
}

TEST(ColorSchemeTest, SchemesAreDeterministicAndOverridable) {
  const Color seed = *Color::parse("#075E59");
  // Equality compares the generated roles by value, so equal inputs must give identical schemes.
  EXPECT_EQ(ColorScheme::fromSeed(seed, Brightness::light), ColorScheme::fromSeed(seed, Brightness::light));
  EXPECT_NE(ColorScheme::fromSeed(seed, Brightness::light), ColorScheme::fromSeed(seed, Brightness::dark));
  ColorScheme overridden = ColorScheme::fromSeed(seed, Brightness::light);
  // Roles are public fields a caller can overwrite after generation; operator== must notice such
  // an override.
  overridden.primary = seed;
  EXPECT_NE(overridden, ColorScheme::fromSeed(seed, Brightness::light));
}

}  // namespace
}  // namespace vdl::tk
