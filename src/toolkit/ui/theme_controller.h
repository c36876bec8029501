#pragma once
// The theming engine: holds the light and dark ThemeData and the ThemeMode, works
// out which one is active, and installs it as GTK CSS on the default screen (one
// Gtk::CssProvider at application priority, reloaded on every change, so every
// open window is restyled at once). `system` follows the desktop portal's
// colour-scheme preference, falling back to GTK's own preference (the
// gtk-application-prefer-dark-theme setting as found at start, or a theme name
// with a dark variant such as "Adwaita-dark"). GTK-free header.
//
// The application root calls configure() on every rebuild; nothing is reloaded
// when nothing changed. Listeners are notified when the active theme changes.
//
// Subthemes re-theme a subtree: registerSubtheme("vdl-neutral", derive) renders
// the same rules for derive(activeTheme) scoped to widgets with that CSS class.
// Contributors add CSS of their own computed from the active theme (badges,
// logo tiles...); both are re-rendered on every change.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/core/listenable.h"
#include "toolkit/core/theme_data.h"
#include "toolkit/core/theme_mode.h"

namespace vdl::tk {

// Until the application configures its own, the toolkit shows a scheme from a
// neutral violet seed.
struct ThemeSettings {
  ThemeData light = ThemeData::fromSeed(Color::rgb(0x67, 0x50, 0xA4), Brightness::light);
  ThemeData dark = ThemeData::fromSeed(Color::rgb(0x67, 0x50, 0xA4), Brightness::dark);
  ThemeMode mode = ThemeMode::system;
  std::chrono::milliseconds animation{200};

  bool operator==(const ThemeSettings&) const = default;
};

class ThemeController : public Listenable {
 public:
  // The one controller of the process. Needs GTK initialised before the first
  // configure(); until then nothing is installed.
  static ThemeController& instance();

  // Replaces all settings; reinstalls the CSS only when the rendered CSS changed.
  void configure(const ThemeSettings& settings);
  void setMode(ThemeMode mode);
  const ThemeSettings& settings() const;
  ThemeMode mode() const { return settings().mode; }

  // What the desktop prefers right now (portal, else GTK's preference).
  Brightness systemBrightness() const;
  Brightness activeBrightness() const;
  const ThemeData& activeTheme() const;

  using Derive = std::function<ThemeData(const ThemeData& active)>;
  using Contributor = std::function<std::string(const ThemeData& active)>;
  // Registering again under the same class or id replaces the earlier one.
  void registerSubtheme(const std::string& cssClass, Derive derive);
  void setCssContributor(const std::string& id, Contributor contributor);

  // The CSS currently installed (diagnostics and tests), and how many parse
  // errors GTK reported for it (0 for a sound theme).
  const std::string& installedCss() const;
  int cssParseErrorCount() const;

  // Tests: pretend the desktop portal answered this preference (nothing = the
  // portal is silent and GTK's preference decides).
  void setPortalPreferenceForTesting(std::optional<int> colorScheme);

  ~ThemeController() override;

 private:
  ThemeController();
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace vdl::tk
