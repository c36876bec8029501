#pragma once
// An sRGB colour with alpha, plus the colour maths the theming engine needs:
// WCAG contrast, CIE L* (the "tone" of a tonal palette) and CSS text.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace vdl::tk {

struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  static constexpr Color rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return Color{red, green, blue, 255};
  }
  // 0xRRGGBB, opaque.
  static constexpr Color fromRgbHex(std::uint32_t rgb) {
    return Color{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                 static_cast<std::uint8_t>(rgb), 255};
  }
  // "#RRGGBB" or "#RRGGBBAA" (case-insensitive); nothing for anything else.
  static std::optional<Color> parse(std::string_view text);

  // "#RRGGBB" when opaque, else "#RRGGBBAA" (upper case).
  std::string hex() const;
  // GTK CSS value: "#rrggbb" when opaque, else "rgba(r,g,b,0.xx)".
  std::string css() const;
  // Same colour with alpha = opacity (0..1) times 255, rounded.
  Color withOpacity(double opacity) const;

  bool operator==(const Color&) const = default;
};

inline constexpr Color kWhite = Color::rgb(255, 255, 255);
inline constexpr Color kBlack = Color::rgb(0, 0, 0);

// WCAG 2 relative luminance of the opaque colour (alpha ignored), 0..1.
double relativeLuminance(Color color);
// WCAG 2 contrast ratio, 1..21 (alpha ignored).
double contrastRatio(Color a, Color b);
// CIE L* (0..100) of the opaque colour: perceived lightness, the "tone".
double lstar(Color color);
// `over` composited onto opaque `under` (source-over); the result is opaque.
Color composite(Color over, Color under);

// TEXT when it reaches `minimum` contrast on every one of BACKGROUNDS; else the
// nearest colour of the same hue that does: darker on light backgrounds,
// lighter on dark ones. For accent colours used as text.
Color readableOn(Color text, std::initializer_list<Color> backgrounds, double minimum = 4.5);

// Cylindrical CIE L*C*h (D65) coordinates of a colour.
struct Lch {
  double l = 0;  // 0..100
  double c = 0;  // chroma, >= 0
  double h = 0;  // hue in degrees, [0, 360)
};
Lch toLch(Color color);
// The sRGB colour nearest to (l, c, h): lightness and hue are kept and the chroma
// is reduced until the colour fits in sRGB. Always opaque.
Color fromLch(Lch lch);

}  // namespace vdl::tk
