/*
 * Keeps one application-priority CSS provider on the default screen and reloads it with CSS
 * rendered from the active theme, each registered subtheme scoped to its class, and contributor
 * snippets. The active theme is chosen light or dark from the configured mode and the system
 * brightness. The system brightness comes from the portal preference when it states one, else from
 * GTK's dark preference, the GTK_THEME variable or the theme name. Every setter stores its value
 * and calls refresh, which starts the controller lazily once a screen exists and reinstalls only
 * when the CSS or brightness changed. refresh then mirrors the brightness into GTK's prefer-dark
 * setting and notifies listeners.
 */
#include "toolkit/ui/theme_controller.h"

#include <gdkmm/screen.h>
#include <gtk/gtk.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "toolkit/core/theme_css.h"
#include "toolkit/core/theme_portal.h"
#include "toolkit/ui/builtin_texts.h"

namespace vdl::tk {

namespace {

// Works on a lowercased copy, so "Adwaita-Dark" and "theme:DARK" count as dark, while a name with
// "dark" elsewhere, such as "Darkroom", does not.
bool nameLooksDark(std::string_view name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.ends_with("-dark") || lower.ends_with(":dark") || lower.ends_with("_dark");
}

}  // namespace

struct ThemeController::Impl {
  ThemeController& owner;
  ThemeSettings settings;
  // Subthemes are kept in registration order, which is also their order in the rendered CSS.
  std::vector<std::pair<std::string, Derive>> subthemes;
  // The map orders contributors by id, so their snippets follow in id order regardless of when
  // they were set.
  std::map<std::string, Contributor> contributors;

  bool started = false;
  Glib::RefPtr<Gtk::CssProvider> provider;
  std::string installedCss;
  int parseErrors = 0;
  Brightness installedBrightness = Brightness::light;
  bool installedOnce = false;

  // GTK's own preference as the desktop set it, captured before this controller
  // starts setting gtk-application-prefer-dark-theme itself.
  bool gtkPrefersDark = false;
  std::unique_ptr<ThemePortalWatcher> portal;
  bool portalOverridden = false;
  // portalOverridden separates "overridden to no value" from "not overridden", so a test can hide
  // the portal's value.
  std::optional<ColorSchemePreference> portalOverride;

  explicit Impl(ThemeController& controller) : owner(controller) {}

  std::optional<ColorSchemePreference> portalPreference() const {
    // Once overridden, even to nullopt, the real portal is no longer consulted.
    if (portalOverridden) return portalOverride;
    return portal ? portal->preference() : std::nullopt;
  }

  bool gtkFallbackDark() const {
    if (gtkPrefersDark) return true;
    if (const char* forced = std::getenv("GTK_THEME"); forced && nameLooksDark(forced)) return true;
    auto gtkSettings = Gtk::Settings::get_default();
    return gtkSettings && nameLooksDark(gtkSettings->property_gtk_theme_name().get_value().raw());
  }

  Brightness systemBrightness() const {
    switch (portalPreference().value_or(ColorSchemePreference::noPreference)) {
      // A stated portal preference wins; only noPreference or no value at all falls through to the
      // GTK checks.
      case ColorSchemePreference::preferDark: return Brightness::dark;
      case ColorSchemePreference::preferLight: return Brightness::light;
      case ColorSchemePreference::noPreference: break;
    }
    return gtkFallbackDark() ? Brightness::dark : Brightness::light;
  }

  const ThemeData& active() const {
    return resolveBrightness(settings.mode, systemBrightness()) == Brightness::dark ? settings.dark : settings.light;
  }

  void start() {
    if (started) return;
    auto screen = Gdk::Screen::get_default();
    if (!screen) return;  // GTK not up yet; the next configure() starts.
    started = true;
    auto gtkSettings = Gtk::Settings::get_default();
    if (gtkSettings) {
      // Read once before refresh starts writing this property, so later reads reflect the
      // desktop's value and not the controller's own.
      gtkPrefersDark = gtkSettings->property_gtk_application_prefer_dark_theme().get_value();
      // A theme name change can flip the GTK fallback, so it re-renders.
      gtkSettings->property_gtk_theme_name().signal_changed().connect([this] { refresh(); });
    }
    provider = Gtk::CssProvider::create();
    provider->signal_parsing_error().connect([this](const Glib::RefPtr<const Gtk::CssSection>& section,
                                                    const Glib::Error& error) {
      ++parseErrors;
      // The section's line is zero-based, hence +1; 0 is printed when the error has no section.
      g_warning("theme CSS, line %u: %s", section ? section->get_start_line() + 1 : 0, error.what().c_str());
    });
    Gtk::StyleContext::add_provider_for_screen(screen, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The new preference itself is ignored; refresh reads it again through portalPreference.
    portal = std::make_unique<ThemePortalWatcher>([this](ColorSchemePreference) { refresh(); });
    installTextContextMenus();
  }

  std::string render(const ThemeData& theme) const {
    ThemeCssOptions options;
    // The animation duration reaches the CSS renderer as whole milliseconds.
    options.animationMs = static_cast<int>(settings.animation.count());
    std::string css = renderThemeCss(theme, options);
    for (const auto& [cssClass, derive] : subthemes) {
      ThemeCssOptions scoped = options;
      scoped.scopeClass = cssClass;
      // Each subtheme is derived from the active theme and rendered under its own scope class.
      css += renderThemeCss(derive(theme), scoped);
    }
    for (const auto& [id, contributor] : contributors) {
      // Each snippet is prefixed with a CSS comment naming its contributor id.
      css += "/* " + id + " */\n" + contributor(theme);
    }
    return css;
  }

  void refresh() {
    // refresh can be the first call; before a screen exists it does nothing and keeps nothing from
    // this call.
    start();
    if (!started) return;
    const ThemeData& theme = active();
    std::string css = render(theme);
    // The first install always counts as a brightness change, so the first refresh loads the
    // provider and notifies even when the CSS is empty and equal to the initial installedCss.
    const bool brightnessChanged = !installedOnce || installedBrightness != theme.brightness();
    if (css == installedCss && !brightnessChanged) return;
    const bool themeChanged = css != installedCss;
    // Reset before loading, so the count reflects only this load's parse errors.
    parseErrors = 0;
    // Reloading the one provider restyles every widget on the screen at once.
    gtk_css_provider_load_from_data(provider->gobj(), css.data(), static_cast<gssize>(css.size()), nullptr);
    installedCss = std::move(css);
    installedBrightness = theme.brightness();
    installedOnce = true;
    if (auto gtkSettings = Gtk::Settings::get_default()) {
      // Plain GTK widgets (scrollbars, dialogs) follow with the theme's own
      // variant. GTK reloads and reparses its whole theme on every write of this
      // property, even of the value it already has, so only a change is written.
      auto preferDark = gtkSettings->property_gtk_application_prefer_dark_theme();
      const bool dark = theme.brightness() == Brightness::dark;
      if (preferDark.get_value() != dark) preferDark = dark;
    }
    // Listeners are notified only after the new CSS and the GTK preference are in place.
    if (themeChanged || brightnessChanged) owner.notifyListeners();
  }
};

ThemeController::ThemeController() : _impl(std::make_unique<Impl>(*this)) {}
ThemeController::~ThemeController() = default;

ThemeController& ThemeController::instance() {
  // Heap-allocated and never deleted, so the controller and its provider are not destroyed during
  // static destruction.
  static ThemeController* controller = new ThemeController();  // lives as long as the screen
  return *controller;
}

void ThemeController::configure(const ThemeSettings& settings) {
  _impl->settings = settings;
  _impl->refresh();
}

void ThemeController::setMode(ThemeMode mode) {
  _impl->settings.mode = mode;
  _impl->refresh();
}

const ThemeSettings& ThemeController::settings() const { return _impl->settings; }
Brightness ThemeController::systemBrightness() const { return _impl->systemBrightness(); }
Brightness ThemeController::activeBrightness() const { return _impl->active().brightness(); }
const ThemeData& ThemeController::activeTheme() const { return _impl->active(); }

void ThemeController::registerSubtheme(const std::string& cssClass, Derive derive) {
  auto& list = _impl->subthemes;
  // Registering an existing class replaces its derive function in place, keeping its position in
  // the CSS.
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == cssClass; });
  if (it != list.end()) {
    it->second = std::move(derive);
  } else {
    list.emplace_back(cssClass, std::move(derive));
  }
  _impl->refresh();
}

void ThemeController::setCssContributor(const std::string& id, Contributor contributor) {
  // Setting an existing id replaces that contributor; its snippet stays in the same id-ordered
  // place.
  _impl->contributors[id] = std::move(contributor);
  _impl->refresh();
}

const std::string& ThemeController::installedCss() const { return _impl->installedCss; }
int ThemeController::cssParseErrorCount() const { return _impl->parseErrors; }

void ThemeController::setPortalPreferenceForTesting(std::optional<int> colorScheme) {
  _impl->portalOverridden = true;
  // The int is cast straight to ColorSchemePreference; nullopt leaves the GTK fallback to decide
  // the brightness.
  _impl->portalOverride = colorScheme ? std::optional(static_cast<ColorSchemePreference>(*colorScheme)) : std::nullopt;
  _impl->refresh();
}

}  // namespace vdl::tk
