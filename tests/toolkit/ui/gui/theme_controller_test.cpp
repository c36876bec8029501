// The theming engine on a real screen: CSS installed, restyled on change,
// system mode from the portal or GTK's own preference.
#include "toolkit/ui/theme_controller.h"

#include <gtest/gtest.h>
#include <gtkmm.h>

#include "toolkit/core/scoped_connection.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/testing/run_until.h"

namespace vdl::tk {
namespace {

using namespace std::chrono_literals;

// Reads the computed background-color for the widget's current state through the C API and rounds
// each 0 to 1 channel to a byte, e.g. 0.98 * 255 + 0.5 = 250.4 gives 250; alpha is dropped and the
// returned GdkRGBA is freed.
Color backgroundOf(Gtk::Widget& widget) {
  GdkRGBA* rgba = nullptr;
  auto* context = widget.get_style_context()->gobj();
  gtk_style_context_get(context, gtk_style_context_get_state(context), "background-color", &rgba, nullptr);
  const Color color = Color::rgb(static_cast<std::uint8_t>(rgba->red * 255 + 0.5),
                                 static_cast<std::uint8_t>(rgba->green * 255 + 0.5),
                                 static_cast<std::uint8_t>(rgba->blue * 255 + 0.5));
  gdk_rgba_free(rgba);
  return color;
}

// Distinct card colours for light and dark let backgroundOf tell which variant is applied.
ThemeSettings testSettings(ThemeMode mode) {
  ThemeSettings settings;
  settings.light.cardColor = Color::parse("#FAFAFA");
  settings.dark.cardColor = Color::parse("#202020");
  settings.mode = mode;
  settings.animation = 0ms;  // computed styles settle at once
  return settings;
}

class ThemeControllerTest : public ::testing::Test {
 protected:
  // _scopedCard sits inside _scope, which carries the vdl-test-neutral class, so a subtheme for
  // that class can restyle it while _card follows the active theme.
  void SetUp() override {
    _card.get_style_context()->add_class(css::kCard);
    _scope.get_style_context()->add_class("vdl-test-neutral");
    _scopedCard.get_style_context()->add_class(css::kCard);
    _scope.add(_scopedCard);
    _box.pack_start(_card);
    _box.pack_start(_scope);
    _window.add(_box);
    _window.show_all();
    // The controller is one instance for the whole process, so a portal preference left by an
    // earlier test is cleared first.
    controller().setPortalPreferenceForTesting(std::nullopt);
  }
  // Restores light mode and the test colours so the shared instance does not carry this test's
  // state into the next.
  void TearDown() override { controller().configure(testSettings(ThemeMode::light)); }
  static ThemeController& controller() { return ThemeController::instance(); }

  Gtk::Window _window;
  Gtk::Box _box{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box _card;
  Gtk::Box _scope;
  Gtk::Box _scopedCard;
};

TEST_F(ThemeControllerTest, InstallsSoundCssAndRestylesOpenWidgetsOnModeChange) {
  controller().configure(testSettings(ThemeMode::light));
  EXPECT_EQ(controller().cssParseErrorCount(), 0);
  EXPECT_EQ(backgroundOf(_card), *Color::parse("#FAFAFA"));

  int notified = 0;
  // Counts change notifications from the controller while the subscription lives.
  ListenerSubscription subscription(controller(), [&] { ++notified; });
  // No main loop runs between setMode and the checks below, so the restyle is expected to happen
  // inside the call.
  controller().setMode(ThemeMode::dark);
  EXPECT_EQ(controller().activeBrightness(), Brightness::dark);
  EXPECT_EQ(backgroundOf(_card), *Color::parse("#202020"));
  EXPECT_EQ(controller().cssParseErrorCount(), 0);
  EXPECT_TRUE(Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme().get_value());
  // Exactly one notification for one mode change.
  EXPECT_EQ(notified, 1);

  // The same settings again change nothing.
  const std::string css = controller().installedCss();
  controller().configure(testSettings(ThemeMode::dark));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(controller().installedCss(), css);
}

// GTK reparses its whole theme on every write of its dark preference, even of
// the value it holds: a restyle that keeps the brightness must not write it.
TEST_F(ThemeControllerTest, GtksDarkPreferenceIsWrittenOnlyWhenTheBrightnessChanges) {
  controller().configure(testSettings(ThemeMode::light));
  int writes = 0;
  auto settings = Gtk::Settings::get_default();
  // The ScopedConnection disconnects the counter when the test ends.
  const ScopedConnection watch = settings->property_gtk_application_prefer_dark_theme().signal_changed().connect(
      [&] { ++writes; });

  ThemeSettings recoloured = testSettings(ThemeMode::light);
  recoloured.light.cardColor = Color::parse("#F0F0F0");
  // Only a colour changes and brightness stays light, so the write count stays 0.
  controller().configure(recoloured);
  EXPECT_EQ(backgroundOf(_card), *Color::parse("#F0F0F0"));
  EXPECT_EQ(writes, 0);

  controller().setMode(ThemeMode::dark);
  EXPECT_TRUE(settings->property_gtk_application_prefer_dark_theme().get_value());
  EXPECT_EQ(writes, 1);
  recoloured.dark.cardColor = Color::parse("#303030");
  recoloured.mode = ThemeMode::dark;
  // Recoloured dark settings keep the dark brightness, so still only the one write from setMode.
  controller().configure(recoloured);
  EXPECT_EQ(backgroundOf(_card), *Color::parse("#303030"));
  EXPECT_EQ(writes, 1);

  controller().setMode(ThemeMode::light);
  EXPECT_FALSE(settings->property_gtk_application_prefer_dark_theme().get_value());
  EXPECT_EQ(writes, 2);
}

TEST_F(ThemeControllerTest, SystemModeFollowsThePortalThenGtksPreference) {
  controller().configure(testSettings(ThemeMode::system));
  auto gtkSettings = Gtk::Settings::get_default();
  // Saved so GTK's theme name can be restored at the end.
  const Glib::ustring themeName = gtkSettings->property_gtk_theme_name().get_value();

  // As asserted here, portal value 1 gives dark and 2 gives light, while 0 leaves the choice to
  // GTK's theme.
  controller().setPortalPreferenceForTesting(1);
  EXPECT_EQ(controller().activeBrightness(), Brightness::dark);
  EXPECT_EQ(backgroundOf(_card), *Color::parse("#202020"));
  controller().setPortalPreferenceForTesting(2);
  EXPECT_EQ(controller().activeBrightness(), Brightness::light);

  // Without the portal's word, GTK's theme decides, and its changes are followed.
  controller().setPortalPreferenceForTesting(0);
  // Changing GTK's theme name alone is enough to restyle: the card colour is checked with no
  // further call on the controller.
  gtkSettings->property_gtk_theme_name() = "Adwaita-dark";
  EXPECT_EQ(controller().systemBrightness(), Brightness::dark);
  EXPECT_EQ(backgroundOf(_card), *Color::parse("#202020"));
  gtkSettings->property_gtk_theme_name() = "Adwaita";
  EXPECT_EQ(controller().systemBrightness(), Brightness::light);
  EXPECT_EQ(backgroundOf(_card), *Color::parse("#FAFAFA"));
  // An explicit mode ignores the desktop.
  controller().setPortalPreferenceForTesting(1);
  // The portal says dark, yet an explicit light mode wins.
  controller().setMode(ThemeMode::light);
  EXPECT_EQ(controller().activeBrightness(), Brightness::light);
  gtkSettings->property_gtk_theme_name() = themeName;
}

TEST_F(ThemeControllerTest, SubthemesAndContributorsFollowTheActiveTheme) {
  controller().configure(testSettings(ThemeMode::light));
  // A subtheme maps the active theme to the one used beneath elements with this class; here only
  // the card colour changes.
  controller().registerSubtheme("vdl-test-neutral", [](const ThemeData& active) {
    ThemeData neutral = active;
    neutral.cardColor = active.brightness() == Brightness::dark ? Color::parse("#303030") : Color::parse("#FFFFFF");
    return neutral;
  });
  // The contributor's CSS is rendered again with each theme, so its badge rule follows the primary
  // colour of whichever brightness is active.
  controller().setCssContributor("test", [](const ThemeData& active) {
    return ".vdl-test-badge { background-color: " + active.scheme.primary.css() + "; }\n";
  });
  EXPECT_EQ(backgroundOf(_card), *Color::parse("#FAFAFA"));
  EXPECT_EQ(backgroundOf(_scopedCard), *Color::parse("#FFFFFF"));
  EXPECT_NE(controller().installedCss().find(".vdl-test-badge { background-color: " +
                                             controller().activeTheme().scheme.primary.css()),
            std::string::npos);

  controller().setMode(ThemeMode::dark);
  EXPECT_EQ(backgroundOf(_card), *Color::parse("#202020"));
  EXPECT_EQ(backgroundOf(_scopedCard), *Color::parse("#303030"));
  EXPECT_NE(controller().installedCss().find(".vdl-test-badge { background-color: " +
                                             controller().settings().dark.scheme.primary.css()),
            std::string::npos);
  EXPECT_EQ(controller().cssParseErrorCount(), 0);
  // Registrations on the shared instance outlive the test, so both are reset to no-ops.
  controller().setCssContributor("test", [](const ThemeData&) { return std::string(); });
  controller().registerSubtheme("vdl-test-neutral", [](const ThemeData& active) { return active; });
}

TEST_F(ThemeControllerTest, ThemeChangeAnimatesTowardsTheNewColours) {
  ThemeSettings settings = testSettings(ThemeMode::light);
  controller().configure(settings);
  // A nonzero duration is expected in the installed CSS, and the card reaches the dark colour only
  // over time, so it is polled for up to 5 seconds.
  settings.animation = 200ms;
  settings.mode = ThemeMode::dark;
  controller().configure(settings);
  EXPECT_NE(controller().installedCss().find("200ms"), std::string::npos);
  ASSERT_TRUE(testing::runUntil([&] { return backgroundOf(_card) == *Color::parse("#202020"); }, 5000ms));
}

}  // namespace
}  // namespace vdl::tk
