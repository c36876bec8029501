/*
 * Maps each ThemeMode to its stable wire name and back, scanning one shared table so both
 * directions always agree.
 */
#include "toolkit/core/theme_mode.h"

#include <array>
#include <utility>

namespace vdl::tk {

namespace {
constexpr std::array<std::pair<ThemeMode, std::string_view>, 3> kNames = {{
    {ThemeMode::system, "system"},
    {ThemeMode::light, "light"},
    {ThemeMode::dark, "dark"},
}};
}  // namespace

std::string_view wireName(ThemeMode mode) {
  for (const auto& [value, name] : kNames) {
    if (value == mode) return name;
  }
  // Reached only for a value outside the table; it falls back to "system".
  return "system";
}

std::optional<ThemeMode> themeModeFromWireName(std::string_view name) {
  for (const auto& [value, text] : kNames) {
    if (text == name) return value;
  }
  // Matching is exact and case-sensitive, so "Dark" gives nullopt.
  return std::nullopt;
}

}  // namespace vdl::tk
