#pragma once
// Follows the desktop's colour-scheme preference through the XDG desktop portal
// (org.freedesktop.portal.Settings, namespace "org.freedesktop.appearance", key
// "color-scheme"): one asynchronous ReadOne (Read for older portals) and then
// every SettingChanged signal. Never blocks and never fails: without a session
// bus or portal, preference() simply stays empty and the caller uses its fallback.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vdl::tk {

// The portal's values: 0 no preference, 1 prefer dark, 2 prefer light.
enum class ColorSchemePreference { noPreference = 0, preferDark = 1, preferLight = 2 };

class ThemePortalWatcher {
 public:
  using Callback = std::function<void(ColorSchemePreference)>;

  // busAddress: a D-Bus address to use instead of the session bus (tests). The
  // session bus is taken from DBUS_SESSION_BUS_ADDRESS or $XDG_RUNTIME_DIR/bus
  // only; no bus is ever auto-launched. onChange runs on the main loop each time
  // the preference becomes known or changes.
  explicit ThemePortalWatcher(Callback onChange, std::optional<std::string> busAddress = std::nullopt);
  ThemePortalWatcher(const ThemePortalWatcher&) = delete;
  ThemePortalWatcher& operator=(const ThemePortalWatcher&) = delete;
  ~ThemePortalWatcher();

  // Nothing until the portal has answered.
  std::optional<ColorSchemePreference> preference() const;

 private:
  struct State;
  std::shared_ptr<State> _state;
};

}  // namespace vdl::tk
