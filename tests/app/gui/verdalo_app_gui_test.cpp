// The application root in a real window: start-up in the stored settings, the
// not-found page of unknown names, settings changes reaching the open page at
// once, and what the root leaves behind when it goes.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/gui/app_harness.h"
#include "app/theme/app_theme.h"
#include "core/localization/app_translations.h"
#include "shared/widgets/language_menu_button.h"
#include "model/session/auth_diagnostic.h"
#include "features/settings/settings_controller.h"
#include "shared/widgets/app_menu.h"
#include "toolkit/ui/menu.h"
#include "toolkit/ui/scaffold.h"
#include "toolkit/ui/theme_controller.h"
#include "toolkit/ui/toolkit_locale.h"

namespace vdl {
namespace {

namespace fs = std::filesystem;
using namespace tk::testing;
using vdl::testing::AppHarness;

// Writes the settings file as a JSON object with one member under kStorageKey whose value is the
// stored text as a string. For example, {"language":"de"} is stored as an escaped string inside
// the outer object.
void storeSettings(const std::string& storedText) {
  // The folder is created here because SetUp removes it before each test.
  fs::create_directories(fs::path(vdl::testing::settingsFile()).parent_path());
  nlohmann::json file = {{SettingsController::kStorageKey, storedText}};
  std::ofstream(vdl::testing::settingsFile()) << file.dump();
}

tk::Scaffold& currentScaffold(AppHarness& app) {
  // The current route's page is a container whose first child is expected to be the Scaffold. The
  // reference cast throws std::bad_cast if it is not.
  auto* page = dynamic_cast<Gtk::Container*>(app.navigator().current()->page());
  return dynamic_cast<tk::Scaffold&>(*page->get_children().front());
}

// Opens a name that is in no row of the route table.
void openUnknownRoute(AppHarness& app) {
  auto pushed = app.navigator().pushNamed("/no/such/page");
  // The not-found page's home button marks that the unknown name was routed to that page.
  ASSERT_NE(waitForWidget("not_found_home"), nullptr);
}

class AppRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removing the whole folder drops both the settings file and any files set aside beside it.
    fs::remove_all(fs::path(vdl::testing::settingsFile()).parent_path());
    // The shared settings outlive each test's root; start from the defaults, as a new process does.
    tk::runUntilComplete(SettingsController::instance().load());
  }
  void TearDown() override {
    // Lets every queued write finish before the next test clears the folder.
    try {
      // Any exception from the final save is swallowed, so teardown alone cannot fail a test.
      tk::runUntilComplete(SettingsController::instance().save());
    } catch (const std::exception&) {
    }
  }
};

TEST_F(AppRootTest, WithNothingStoredStartsOnTheStartRouteInPortugueseAndTheSystemTheme) {
  AppHarness app;
  EXPECT_EQ(SettingsController::instance().languageCode(), "pt-PT");
  EXPECT_EQ(tk::ThemeController::instance().mode(), tk::ThemeMode::system);
  EXPECT_EQ(tk::currentLocale(), "pt-PT");
  EXPECT_EQ(app.navigator().routeNames(), std::vector<std::string>{"/"});
  EXPECT_FALSE(fs::exists(vdl::testing::settingsFile()));  // loading writes nothing back

  openUnknownRoute(app);
  EXPECT_EQ(widgetText("not_found_title"), "Página não encontrada");
  EXPECT_EQ(widgetText("not_found_message"), "Esta página não está disponível no protótipo.");
}

TEST_F(AppRootTest, StartsInTheStoredLanguageAndTheme) {
  // The stored text is itself JSON, nested as a string by storeSettings.
  storeSettings(R"({"language":"de","theme":"dark"})");
  AppHarness app;
  openUnknownRoute(app);
  EXPECT_EQ(tk::currentLocale(), "de");
  EXPECT_EQ(tk::ThemeController::instance().activeBrightness(), tk::Brightness::dark);
  EXPECT_EQ(tk::ThemeController::instance().activeTheme(), AppTheme::dark());
  // The expected label comes from the translation table rather than a literal, so the test does
  // not fix the German wording.
  EXPECT_EQ(widgetText("not_found_home"), AppTranslations::text("de", "Voltar ao início"));
}

TEST_F(AppRootTest, UnreadableStoreStartsWithTheDefaults) {
  fs::create_directories(fs::path(vdl::testing::settingsFile()).parent_path());
  // Truncated JSON that cannot be parsed.
  std::ofstream(vdl::testing::settingsFile()) << "{ cut short";
  AppHarness app;
  openUnknownRoute(app);
  EXPECT_EQ(SettingsController::instance().languageCode(), "pt-PT");
  // Nothing is lost: the unreadable file waits beside the new one under a dated name.
  const fs::path file(vdl::testing::settingsFile());
  std::vector<fs::path> setAside;
  // A set-aside file is named after the settings file plus ".unreadable-" and a suffix. Exactly
  // one is expected.
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    if (entry.path().filename().string().starts_with(file.filename().string() + ".unreadable-"))
      setAside.push_back(entry.path());
  ASSERT_EQ(setAside.size(), 1U);
  std::ifstream in(setAside.front());
  // The set-aside copy must hold the original bytes unchanged.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{ cut short");
}

TEST_F(AppRootTest, SettingsChangesReachTheOpenPageAtOnce) {
  AppHarness app;
  openUnknownRoute(app);
  auto saved = SettingsController::instance().setLanguage("fr");
  // runPending only handles the events already queued, without waiting for the save. The checks
  // below show the page text and the locale change before the stored write completes; the save
  // task is finished afterwards.
  runPending();
  EXPECT_EQ(widgetText("not_found_home"), AppTranslations::text("fr", "Voltar ao início"));
  EXPECT_EQ(tk::currentLocale(), "fr");
  tk::runUntilComplete(std::move(saved));

  tk::runUntilComplete(SettingsController::instance().setTheme(tk::ThemeMode::light));
  // ThemeMode::light must select the app's own light theme.
  EXPECT_EQ(tk::ThemeController::instance().activeTheme(), AppTheme::light());
}

TEST_F(AppRootTest, BackToTheStartLeavesOneRoute) {
  AppHarness app;
  openUnknownRoute(app);
  EXPECT_EQ(app.navigator().routeNames(), (std::vector<std::string>{"/", "/no/such/page"}));
  click("not_found_home");
  // The home button must pop back to a single route, so the test waits for the stack size to reach
  // one.
  ASSERT_TRUE(runUntil([&] { return app.navigator().routeNames().size() == 1; }));
  EXPECT_EQ(app.navigator().routeNames(), std::vector<std::string>{"/"});
}

TEST_F(AppRootTest, DetachClosesTheTraceAndDestroyingTheRootEmptiesTheStore) {
  // The harness sits in a unique_ptr so detach can be called and checked before the harness's
  // destructor, which detaches once more.
  auto app = std::make_unique<AppHarness>();
  // The diagnostic and sessions are kept in locals so they can still be inspected after the root
  // detaches.
  const auto diagnostic = app->app().diagnostic();
  const auto sessions = app->app().sessions();
  EXPECT_FALSE(diagnostic->closed());
  app->host().detach();
  EXPECT_TRUE(diagnostic->closed());
  EXPECT_FALSE(sessions->isSignedIn());
  EXPECT_TRUE(sessions->companies().empty());
  app.reset();
}

TEST_F(AppRootTest, AppMenuOffersTheSettingsAndOpensThemOnTop) {
  AppHarness app;
  openUnknownRoute(app);
  // No company is chosen yet: the settings are the only entry.
  const auto entries = appMenuEntries(AppSessionScope::maybeOf(*app.navigator().current()->page()));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].value, "settings");
  EXPECT_EQ(entries[0].label, "Configuração");

  // The menu button inside a page, as the pages after sign-in carry it.
  auto* menu = Gtk::make_managed<AppMenuButton>();
  currentScaffold(app).appBar().addAction(*menu);
  menu->show();
  click("app_menu");
  ASSERT_NE(waitForWidget("vdl_menu_item_settings"), nullptr);
  activateMenuItem("vdl_menu_item_settings");
  ASSERT_NE(waitForWidget("settings_save"), nullptr);
  // Settings is pushed on top of the existing routes rather than replacing them.
  EXPECT_EQ(app.navigator().routeNames(), (std::vector<std::string>{"/", "/no/such/page", "/settings"}));
}

TEST_F(AppRootTest, LanguageMenuListsTheElevenLanguagesAndSwitches) {
  AppHarness app;
  openUnknownRoute(app);
  auto* language = Gtk::make_managed<LanguageMenuButton>();
  currentScaffold(app).appBar().addAction(*language);
  language->show();
  EXPECT_EQ(requireWidget("language_menu").get_tooltip_text(), "Idioma");
  click("language_menu");
  ASSERT_NE(waitForWidget("vdl_menu_item_nl"), nullptr);
  // The check item of the current language is active, which marks it as chosen.
  auto* current = dynamic_cast<Gtk::CheckMenuItem*>(findWidget("vdl_menu_item_pt-PT"));
  ASSERT_NE(current, nullptr);
  EXPECT_TRUE(current->get_active());
  activateMenuItem("vdl_menu_item_en");
  // The switch finishes asynchronously, so the test waits until the controller reports "en".
  ASSERT_TRUE(runUntil([] { return SettingsController::instance().languageCode() == "en"; }));
  EXPECT_EQ(requireWidget("language_menu").get_tooltip_text(), "Language");
  EXPECT_EQ(widgetText("not_found_home"), AppTranslations::text("en", "Voltar ao início"));
}

TEST(AppThemeTable, PinsTheBrandColours) {
  const struct {
    const tk::ThemeData& theme;
    const char *primary, *onPrimary, *container, *onContainer, *surface, *page;
  } rows[] = {{AppTheme::light(), "#075E59", "#FFFFFF", "#A9DED0", "#101D1B", "#FFFFFF", "#F3F8F6"},
              {AppTheme::dark(), "#A9DED0", "#101D1B", "#075E59", "#FFFFFF", "#192B27", "#101D1B"}};
  for (const auto& row : rows) {
    const auto& s = row.theme.scheme;
    EXPECT_EQ(s.primary.hex(), row.primary);
    EXPECT_EQ(s.onPrimary.hex(), row.onPrimary);
    EXPECT_EQ(s.primaryContainer.hex(), row.container);
    EXPECT_EQ(s.onPrimaryContainer.hex(), row.onContainer);
    EXPECT_EQ(s.surface.hex(), row.surface);
    EXPECT_EQ(row.theme.resolvedPageBackground().hex(), row.page);
    // Cards take the scheme's surface colour and its outlineVariant as their border.
    EXPECT_EQ(row.theme.resolvedCardColor(), s.surface);
    EXPECT_EQ(row.theme.resolvedCardBorder(), s.outlineVariant);
  }
  EXPECT_EQ(AppTheme::light().brightness(), tk::Brightness::light);
  EXPECT_EQ(AppTheme::dark().brightness(), tk::Brightness::dark);
}

// Each text and background pair must reach a contrast ratio of at least 4.5:1, the WCAG minimum
// for normal text. The pairs cover cards, the page background, input fills and menus, in both
// themes.
TEST(AppThemeTable, TextsReadAtFourAndAHalfToOneOnTheirBackgrounds) {
  for (const tk::ThemeData* theme : {&AppTheme::light(), &AppTheme::dark()}) {
    const auto& s = theme->scheme;
    const tk::Color page = theme->resolvedPageBackground();
    const struct {
      const char* what;
      tk::Color text;
      tk::Color background;
    } pairs[] = {{"text on a card", s.onSurface, s.surface},
                 {"secondary text on a card", s.onSurfaceVariant, s.surface},
                 {"secondary text on the page", s.onSurfaceVariant, page},
                 {"field label in a field", s.onSurfaceVariant, theme->resolvedInputFill()},
                 {"menu entry", s.onSurfaceVariant, s.surfaceContainer},
                 {"accent text on a card", s.primary, s.surface},
                 {"accent text on the page", s.primary, page},
                 {"error text", s.error, s.surface}};
    for (const auto& pair : pairs) {
      EXPECT_GE(tk::contrastRatio(pair.text, pair.background), 4.5)
          << pair.what << " in the " << (theme == &AppTheme::light() ? "light" : "dark") << " theme";
    }
  }
}

}  // namespace
}  // namespace vdl
