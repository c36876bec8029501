/*
 * Tests Color parsing and printing in hex and CSS form, WCAG contrast and CIE L* lightness against
 * reference values, alpha compositing, the round trip through LCh, gamut mapping of out-of-range
 * LCh requests, and readableOn. Later checks rest on the earlier ones: contrastRatio, lstar and
 * toLch are the measures used to judge composite, fromLch and readableOn.
 */
#include "toolkit/core/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace vdl::tk {
namespace {

TEST(ColorTest, ParsesAndPrintsHex) {
  // parsed is nullopt for input that must be rejected; hex is only read when parsed holds a value.
  struct Case {
    const char* text;
    std::optional<Color> parsed;
    const char* hex;
  };
  // Only '#' followed by 6 or 8 hex digits, in either case, parses; eight digits put alpha last.
  // hex() prints uppercase, with alpha only when the colour is not opaque.
  const Case cases[] = {
      {"#075E59", Color::rgb(0x07, 0x5E, 0x59), "#075E59"},
      {"#a9ded0", Color::rgb(0xA9, 0xDE, 0xD0), "#A9DED0"},
      {"#10203040", Color{0x10, 0x20, 0x30, 0x40}, "#10203040"},
      {"075E59", std::nullopt, nullptr},
      {"#075E5", std::nullopt, nullptr},
      {"#075E5G", std::nullopt, nullptr},
      {"", std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Color::parse(c.text), c.parsed);
    if (c.parsed) {
      EXPECT_EQ(c.parsed->hex(), c.hex);
    }
  }
  // fromRgbHex takes a 24-bit 0xRRGGBB integer and gives an opaque colour equal to rgb().
  EXPECT_EQ(Color::fromRgbHex(0xF3F8F6), Color::rgb(0xF3, 0xF8, 0xF6));
}

TEST(ColorTest, CssTextCarriesAlphaOnlyWhenTranslucent) {
  // css() prints lowercase #rrggbb for opaque colours and rgba() with a three-decimal alpha once
  // translucent.
  EXPECT_EQ(Color::rgb(0x07, 0x5E, 0x59).css(), "#075e59");
  EXPECT_EQ(kBlack.withOpacity(0.38).css(), "rgba(0,0,0,0.380)");
  // Alpha is stored as a byte and rounded: 0.12 * 255 = 30.6 becomes 31, not 30.
  EXPECT_EQ(kWhite.withOpacity(0.12).a, 31);
}

TEST(ColorTest, ContrastAndLightnessMatchReferenceValues) {
  EXPECT_NEAR(contrastRatio(kBlack, kWhite), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(kWhite, kBlack), 21.0, 1e-9);
  // #777777 on white comes out at 4.48, just under the 4.5 text threshold, so this value sits at
  // the edge that readableOn and the scheme tests depend on.
  EXPECT_NEAR(contrastRatio(Color::rgb(0x77, 0x77, 0x77), kWhite), 4.48, 0.01);
  EXPECT_NEAR(lstar(kWhite), 100.0, 1e-6);
  EXPECT_NEAR(lstar(kBlack), 0.0, 1e-6);
  // The same grey sits at L* about 50, the middle of the lightness scale.
  EXPECT_NEAR(lstar(Color::rgb(0x77, 0x77, 0x77)), 50.0, 0.5);
}

TEST(ColorTest, CompositesOverAnOpaqueColour) {
  // Each channel mixes alpha * foreground + (1 - alpha) * background; half-opaque black over white
  // gives 127.
  EXPECT_EQ(composite(kBlack.withOpacity(0.5), kWhite), Color::rgb(127, 127, 127));
  EXPECT_EQ(composite(Color::rgb(10, 20, 30), kWhite), Color::rgb(10, 20, 30));
  // A fully transparent foreground leaves the background untouched.
  EXPECT_EQ(composite(Color::rgb(10, 20, 30).withOpacity(0), kWhite), kWhite);
}

TEST(ColorTest, LchRoundTripsSrgbColours) {
  for (const char* text : {"#075E59", "#A9DED0", "#101D1B", "#F3F8F6", "#FF0000", "#00FF00", "#0000FF", "#FFFFFF",
                           "#000000", "#808080", "#B3261E"}) {
    SCOPED_TRACE(text);
    const Color color = *Color::parse(text);
    // Goes sRGB to LCh and back; a difference of one step per channel allows for floating-point
    // rounding.
    const Color back = fromLch(toLch(color));
    EXPECT_LE(std::abs(back.r - color.r), 1);
    EXPECT_LE(std::abs(back.g - color.g), 1);
    EXPECT_LE(std::abs(back.b - color.b), 1);
  }
}

TEST(ColorTest, OutOfGamutRequestKeepsLightnessAndHue) {
  // A chroma far beyond sRGB at several lightness levels and hues.
  for (double hue : {0.0, 120.0, 190.0, 300.0}) {
    for (double tone : {10.0, 40.0, 80.0, 95.0}) {
      // Chroma 200 lies outside sRGB at every tone here, so fromLch has to drop chroma while
      // keeping L* within 1 and the hue.
      const Color color = fromLch({tone, 200.0, hue});
      EXPECT_NEAR(lstar(color), tone, 1.0) << "hue " << hue << " tone " << tone;
      const Lch lch = toLch(color);
      // The hue is only checked when some chroma survives, since the hue angle of a near-grey
      // result is unstable.
      if (lch.c > 10) {
        const double hueError = std::fabs(std::remainder(lch.h - hue, 360.0));
        EXPECT_LT(hueError, 6.0) << "hue " << hue << " tone " << tone;
      }
    }
  }
}

TEST(ColorTest, ReadableOnShiftsOnlyTheLightnessUntilTheTextReadsOnEveryBackground) {
  const Color orange = Color::fromRgbHex(0xEF6C00);
  // A faint tint of 8 percent orange over a light page, a second background the orange text must
  // also read on.
  const Color tint = composite(orange.withOpacity(0.08), Color::fromRgbHex(0xF3F8F6));
  const struct {
    Color text;
    std::initializer_list<Color> backgrounds;
    bool darker;
  } cases[] = {
      {orange, {kWhite, tint}, true},                                      // light theme: darker
      {Color::fromRgbHex(0x2E7D32), {Color::fromRgbHex(0x101D1B)}, false},  // dark theme: lighter
  };
  for (const auto& c : cases) {
    // readableOn moves only the lightness of the text until it reaches 4.5 against every
    // background in the list.
    const Color readable = readableOn(c.text, c.backgrounds);
    for (const Color background : c.backgrounds) EXPECT_GE(contrastRatio(readable, background), 4.5);
    // Light backgrounds need darker text and dark backgrounds lighter text; darker records which
    // way the tone must move.
    EXPECT_EQ(lstar(readable) < lstar(c.text), c.darker);
    EXPECT_NEAR(toLch(readable).h, toLch(c.text).h, 3.0) << "the hue stays";
  }
  // Already readable: untouched.
  EXPECT_EQ(readableOn(Color::fromRgbHex(0x075E59), {kWhite}), Color::fromRgbHex(0x075E59));
}

}  // namespace
}  // namespace vdl::tk
