#pragma once
// Theme mode chosen by the user and the brightness it resolves to. GTK-free so
// settings and controllers can hold a mode without pulling in the UI.

#include <optional>
#include <string_view>

namespace vdl::tk {

enum class Brightness { light, dark };

// `system` follows the desktop's colour-scheme preference.
enum class ThemeMode { system, light, dark };

// Stable names: "system", "light", "dark".
std::string_view wireName(ThemeMode mode);
std::optional<ThemeMode> themeModeFromWireName(std::string_view name);

// The brightness a mode shows, given what the desktop prefers.
constexpr Brightness resolveBrightness(ThemeMode mode, Brightness system) {
  switch (mode) {
    case ThemeMode::light: return Brightness::light;
    case ThemeMode::dark: return Brightness::dark;
    case ThemeMode::system: break;
  }
  return system;
}

}  // namespace vdl::tk
