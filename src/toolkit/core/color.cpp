/*
 * Colour maths in sRGB, CIE XYZ, L*a*b* and LCh against a D65 white. Provides hex parsing and
 * printing, relative luminance, the contrast ratio, alpha compositing, and LCh conversion that
 * fits out-of-gamut colours by lowering chroma. readableOn ties these together. It measures a text
 * colour's worst contrast over several backgrounds. When that falls short, it moves the text's L*
 * one unit at a time toward black or white until the minimum is met.
 */
#include "toolkit/core/color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace vdl::tk {

namespace {

// D65 reference white.
constexpr double kWhiteX = 0.95047;
constexpr double kWhiteY = 1.0;
constexpr double kWhiteZ = 1.08883;
// Epsilon and kappa mark where the L* curve switches from its cube-root part to the linear part
// used near black.
constexpr double kEpsilon = 216.0 / 24389.0;  // (6/29)^3
constexpr double kKappa = 24389.0 / 27.0;

double linearize(std::uint8_t channel) {
  const double c = channel / 255.0;
  // The sRGB transfer curve: values at or below 0.04045 use the linear segment. Byte 0 gives 0.0
  // and byte 255 gives 1.0.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double delinearize(double linear) {
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

// labF and labFInverse are inverse pieces of the same curve, so L* to Y and back returns the
// starting value.
double labF(double t) { return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0; }
double labFInverse(double f) {
  const double cube = f * f * f;
  return cube > kEpsilon ? cube : (116.0 * f - 16.0) / kKappa;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::uint8_t toByte(double unit) {
  // Clamping before scaling makes out-of-range values saturate at 0 or 255 instead of wrapping.
  // For example, 0.5 gives 127.5, which lround takes to 128.
  return static_cast<std::uint8_t>(std::lround(std::clamp(unit, 0.0, 1.0) * 255.0));
}

struct Linear {
  double r, g, b;
};

// Linear sRGB of an L*a*b* colour; channels may fall outside 0..1 (out of gamut).
Linear labToLinear(double l, double a, double b) {
  const double fy = (l + 16.0) / 116.0;
  const double x = kWhiteX * labFInverse(fy + a / 500.0);
  const double y = kWhiteY * labFInverse(fy);
  const double z = kWhiteZ * labFInverse(fy - b / 200.0);
  // The XYZ to linear sRGB matrix, the inverse of the one toLch uses.
  return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
          -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
          0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

bool inGamut(const Linear& c) {
  // The slack absorbs rounding, so colours lying on the sRGB boundary still count as in gamut.
  constexpr double kSlack = 1e-6;
  return c.r >= -kSlack && c.r <= 1 + kSlack && c.g >= -kSlack && c.g <= 1 + kSlack &&
         c.b >= -kSlack && c.b <= 1 + kSlack;
}

Linear lchToLinear(double l, double c, double hDegrees) {
  const double h = hDegrees * std::numbers::pi / 180.0;
  return labToLinear(l, c * std::cos(h), c * std::sin(h));
}

}  // namespace

std::optional<Color> Color::parse(std::string_view text) {
  // Accepts only "#RRGGBB" or "#RRGGBBAA". Without the pair for alpha, it stays 255.
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  std::uint8_t bytes[4] = {0, 0, 0, 255};
  // i points at each pair's high digit and n at its byte. The length check keeps i + 1 in range.
  // For example, "1A" gives 1*16 + 10 = 26.
  for (std::size_t i = 1, n = 0; i < text.size(); i += 2, ++n) {
    const int high = hexDigit(text[i]);
    const int low = hexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[n] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return Color{bytes[0], bytes[1], bytes[2], bytes[3]};
}

std::string Color::hex() const {
  char buffer[10];
  // Uppercase, with alpha written only when not opaque, so parse(hex()) returns the same colour.
  if (a == 255) {
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", r, g, b);
  } else {
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", r, g, b, a);
  }
  return buffer;
}

std::string Color::css() const {
  char buffer[40];
  // Lowercase hex when opaque; otherwise rgba with alpha as a fraction to three places, so a = 128
  // prints 0.502.
  if (a == 255) {
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", r, g, b);
  } else {
    std::snprintf(buffer, sizeof buffer, "rgba(%d,%d,%d,%.3f)", r, g, b, a / 255.0);
  }
  return buffer;
}

Color Color::withOpacity(double opacity) const {
  return Color{r, g, b, toByte(opacity)};
}

// Alpha is ignored: a translucent colour is measured as if opaque.
double relativeLuminance(Color color) {
  return 0.2126 * linearize(color.r) + 0.7152 * linearize(color.g) + 0.0722 * linearize(color.b);
}

double contrastRatio(Color a, Color b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  // Ranges from 1, for equal luminance, to 21, for black on white: (1 + 0.05) / (0 + 0.05).
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// L* comes from luminance alone, with no hue involved: white gives 100 and black gives 0.
double lstar(Color color) { return 116.0 * labF(relativeLuminance(color) / kWhiteY) - 16.0; }

Color composite(Color over, Color under) {
  const double alpha = over.a / 255.0;
  auto mix = [alpha](std::uint8_t top, std::uint8_t bottom) {
    return static_cast<std::uint8_t>(std::lround(top * alpha + bottom * (1.0 - alpha)));
  };
  // The result is always opaque. For example, a 0 channel at alpha 0.14 over 255 gives lround(255
  // * 0.86) = 219.
  return Color::rgb(mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b));
}

Lch toLch(Color color) {
  const double r = linearize(color.r);
  const double g = linearize(color.g);
  const double b = linearize(color.b);
  const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
  const double fx = labF(x / kWhiteX);
  const double fy = labF(y / kWhiteY);
  const double fz = labF(z / kWhiteZ);
  const double labA = 500.0 * (fx - fy);
  const double labB = 200.0 * (fy - fz);
  double hue = std::atan2(labB, labA) * 180.0 / std::numbers::pi;
  // atan2 gives -180..180, so the hue is shifted into 0..360.
  if (hue < 0) hue += 360.0;
  return {116.0 * fy - 16.0, std::hypot(labA, labB), hue};
}

Color fromLch(Lch lch) {
  const double l = std::clamp(lch.l, 0.0, 100.0);
  double chroma = std::max(lch.c, 0.0);
  // Only out-of-gamut input pays for the search; in-gamut colours keep their chroma.
  if (!inGamut(lchToLinear(l, chroma, lch.h))) {
    // Keep lightness and hue; find the largest chroma that still fits in sRGB.
    double low = 0.0;
    double high = chroma;
    // low starts at chroma 0, a neutral grey, and moves only to chromas tested in gamut. high
    // moves only to failures. After 24 halvings, the gap between them is chroma / 2^24.
    for (int i = 0; i < 24; ++i) {
      const double mid = (low + high) / 2.0;
      (inGamut(lchToLinear(l, mid, lch.h)) ? low : high) = mid;
    }
    chroma = low;
  }
  const Linear c = lchToLinear(l, chroma, lch.h);
  return Color::rgb(toByte(delinearize(c.r)), toByte(delinearize(c.g)), toByte(delinearize(c.b)));
}

Color readableOn(Color text, std::initializer_list<Color> backgrounds, double minimum) {
  const auto worst = [&](Color candidate) {
    // Starts at 21, the highest ratio possible, so the minimum over all backgrounds is the worst
    // case.
    double ratio = 21.0;
    for (const Color background : backgrounds) ratio = std::min(ratio, contrastRatio(candidate, background));
    return ratio;
  };
  // An empty background list, or text that already meets the minimum, returns the text unchanged.
  if (backgrounds.size() == 0 || worst(text) >= minimum) return text;
  double lightness = 0;
  for (const Color background : backgrounds) lightness += lstar(background);
  // An average L* of 50 or more counts as light backgrounds, so the text darkens. For example,
  // backgrounds at 95 and 20 average 57.5, so it darkens.
  const bool darken = lightness / static_cast<double>(backgrounds.size()) >= 50.0;
  Lch lch = toLch(text);
  // Each pass moves L* by one unit, so the loop ends within about 100 steps, at 0 or 100. Every
  // candidate keeps the original alpha, though contrast ignores it.
  while (lch.l > 0.0 && lch.l < 100.0) {
    lch.l = std::clamp(lch.l + (darken ? -1.0 : 1.0), 0.0, 100.0);
    Color candidate = fromLch(lch);
    candidate.a = text.a;
    if (worst(candidate) >= minimum) return candidate;
  }
  // Reached when no step met the minimum: the extreme in the chosen direction, with the text's
  // alpha.
  Color extreme = darken ? kBlack : kWhite;
  extreme.a = text.a;
  return extreme;
}

}  // namespace vdl::tk
