#pragma once
// The application's light and dark themes: a scheme derived from the seed
// #075E59 with the brand colours pinned. Built once, on first use, by one builder
// that takes the brightness. GTK-free.

#include <chrono>

#include "toolkit/core/theme_data.h"
#include "toolkit/core/theme_mode.h"

namespace vdl::tk {
struct ThemeSettings;
}

namespace vdl {

class AppTheme {
 public:
  static constexpr tk::Color kSeed = tk::Color::fromRgbHex(0x075E59);
  static constexpr std::chrono::milliseconds kThemeAnimation{200};

  static const tk::ThemeData& light();
  static const tk::ThemeData& dark();

  // Both themes with the given mode, as the application root installs them.
  static tk::ThemeSettings settings(tk::ThemeMode mode);

 private:
  static tk::ThemeData build(tk::Brightness brightness);
};

}  // namespace vdl
