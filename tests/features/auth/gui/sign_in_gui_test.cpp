// Signing in through the real screens against the sandbox on loopback: the
// login, the company choice, the app menu and the company switch.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <filesystem>

#include "app/gui/app_harness.h"
#include "features/auth/auth_mode_configuration.h"
#include "features/auth/ui/company_switch_page.h"
#include "features/session/auth_diagnostic.h"
#include "features/session/memory_session_store.h"
#include "features/settings/settings_controller.h"
#include "features/settings/ui/app_menu.h"
#include "app/app_session_scope.h"
#include "core/localization/ui/translate.h"
#include "toolkit/ui/page.h"
#include "sandbox/integration/plain_https_client.h"
#include "sandbox/integration/sandbox_process.h"
#include "toolkit/ui/menu.h"
#include "toolkit/ui/message_bar.h"
#include "toolkit/ui/theme_controller.h"

namespace vdl {
namespace {

using namespace std::chrono_literals;
using namespace tk::testing;

constexpr const char* kRefused = "Não foi possível iniciar sessão. Verifique os dados informados.";
constexpr const char* kThreeCompanyUser = "rui.costa";
constexpr const char* kSecondCompany = "507918264";

class SignInGuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { _sandbox = new test::SandboxProcess(); }
  static void TearDownTestSuite() {
    delete _sandbox;
    _sandbox = nullptr;
  }

  void SetUp() override {
    _window.set_default_size(1024, 720);
    _host = std::make_unique<tk::ContainerAppHost>(_window, std::vector<std::string>{});
    _host->runApp(std::make_unique<VerdaloApp>(
        *_host, AuthModeConfiguration::resolve(_sandbox->url("/service.asmx"), test::kCaFile)));
    _window.show();
    ASSERT_TRUE(runUntil([this] { return _window.get_mapped(); }));
    ASSERT_TRUE(waitForWidget("login_submit"));
  }
  void TearDown() override {
    _host->detach();
    _window.hide();
    runPending();
  }

  VerdaloApp& app() { return dynamic_cast<VerdaloApp&>(*_host->root()); }
  tk::Navigator& navigator() { return app().navigator(); }
  std::string currentRoute() {
    const tk::Route* route = navigator().current();
    return route ? route->name() : "";
  }
  bool waitForRoute(const std::string& name) {
    return runUntil([&] { return currentRoute() == name; }, 20s);
  }
  void signIn(const std::string& username, const std::string& password) {
    enterText("login_username", username);
    enterText("login_password", password);
    click("login_submit");
  }
  std::string entryText(const std::string& key) { return widgetText(requireWidget(key)); }
  // The labels and states of the app menu of the current page.
  std::vector<tk::MenuEntry> menuEntries() {
    return appMenuEntries(AppSessionScope::maybeOf(requireWidget("app_menu")));
  }
  std::vector<std::string> labels(const std::vector<tk::MenuEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) out.push_back(entry.label);
    return out;
  }
  void chooseSecondCompany() {
    signIn(kThreeCompanyUser, "rui.demo");
    ASSERT_TRUE(waitForRoute("/companies"));
    ASSERT_TRUE(waitForWidget(std::string("company_") + kSecondCompany));
  }

  static test::SandboxProcess* _sandbox;
  Gtk::Window _window;
  std::unique_ptr<tk::ContainerAppHost> _host;
};

test::SandboxProcess* SignInGuiTest::_sandbox = nullptr;

TEST_F(SignInGuiTest, OneCompanyLandsOnContextsAndForgetsTheUsername) {
  signIn("  ana.silva ", "ana.demo");
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/authorization/contexts"});
  ASSERT_TRUE(app().sessions()->selectedCompany());
  EXPECT_EQ(app().sessions()->selectedCompany()->company(), "503217845");
}

TEST_F(SignInGuiTest, KeyboardMovesToPasswordAndSubmits) {
  enterText("login_username", "ana.silva");
  requireWidget("login_username").grab_focus();
  pressKey(_window, GDK_KEY_Return);
  EXPECT_TRUE(requireWidget("login_password").has_focus());
  enterText("login_password", "ana.demo");
  pressKey(_window, GDK_KEY_Return);
  EXPECT_TRUE(waitForRoute("/authorization/contexts"));
}

TEST_F(SignInGuiTest, RefusedSignInKeepsUsernameAndEmptiesPassword) {
  signIn("ana.silva", "wrong");
  ASSERT_TRUE(runUntil([] { return isShown("login_message"); }, 20s));
  EXPECT_EQ(widgetText("login_message"), tr(kRefused));
  EXPECT_EQ(entryText("login_username"), "ana.silva");
  EXPECT_EQ(entryText("login_password"), "");
  EXPECT_EQ(currentRoute(), "/");
  // Editing removes the message.
  enterText("login_password", "x");
  EXPECT_FALSE(isShown("login_message"));
}

TEST_F(SignInGuiTest, BlankFieldsShowFieldMessages) {
  click("login_submit");
  EXPECT_TRUE(isShown("login_username_error"));
  EXPECT_TRUE(isShown("login_password_error"));
  EXPECT_EQ(widgetText("login_username_error"), tr("Informe o utilizador."));
  EXPECT_EQ(widgetText("login_password_error"), tr("Informe a senha."));
}

TEST_F(SignInGuiTest, ServiceFaultShowsItsFailureMessage) {
  test::PlainHttpsClient http;
  ASSERT_EQ(http.post(_sandbox->url("/control"), "application/json",
                      R"({"fault":"soapFault","scope":"next","operation":"Access"})")
                .status,
            200U);
  signIn("ana.silva", "ana.demo");
  ASSERT_TRUE(runUntil([] { return isShown("login_message"); }, 20s));
  EXPECT_EQ(widgetText("login_message"), tr(message(AuthFailureKind::soapFault)));
  EXPECT_EQ(entryText("login_password"), "");
}

TEST_F(SignInGuiTest, EnterTwiceSendsOneSignIn) {
  enterText("login_username", "ana.silva");
  enterText("login_password", "ana.demo");
  auto& submit = dynamic_cast<Gtk::Button&>(requireWidget("login_submit"));
  submit.clicked();
  EXPECT_FALSE(submit.get_sensitive()) << "disabled while signing in";
  EXPECT_TRUE(requireWidget("login_progress").get_visible());
  submit.clicked();  // a second press that slipped through still sends nothing
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  EXPECT_EQ(app().diagnostic()->accessDispatches(), 1);
}

TEST_F(SignInGuiTest, ThreeCompaniesChooseTheSecond) {
  chooseSecondCompany();
  EXPECT_EQ(labels(menuEntries()), std::vector<std::string>{"Configuração"}) << "no company chosen yet";
  const auto& companies = app().sessions()->companies();
  ASSERT_EQ(companies.size(), 3U);
  click(std::string("company_") + kSecondCompany);
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  EXPECT_EQ(app().sessions()->selectedCompany(), companies[1]);
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/authorization/contexts"});
}

TEST_F(SignInGuiTest, BackOnCompanyChoiceReturnsToEmptyLogin) {
  chooseSecondCompany();
  // The company choice is the only route, so the toolkit's back action has
  // nothing to pop; the page's own back handler is asked directly.
  auto* page = dynamic_cast<tk::Page*>(navigator().current()->page());
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(tk::runUntilComplete(page->willPop())) << "back is refused and turned into the cancel";
  ASSERT_TRUE(waitForRoute("/"));
  ASSERT_TRUE(waitForWidget("login_username"));
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/"});
  EXPECT_EQ(entryText("login_username"), "");
  EXPECT_EQ(entryText("login_password"), "");
  EXPECT_TRUE(app().sessions()->companies().empty());
  EXPECT_FALSE(app().sessions()->selectedCompany());
}

TEST_F(SignInGuiTest, AppMenuAfterChoiceAndSignOut) {
  chooseSecondCompany();
  click(std::string("company_") + kSecondCompany);
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  // A page of its own carries the menu, inside the root's session scope.
  auto pushed = navigator().push(tk::Route::create({"menu-host", {}}, [](tk::Route&) {
    auto page = std::make_unique<tk::Page>();
    page->add(*Gtk::make_managed<AppMenuButton>());
    page->show_all();
    return page;
  }));
  (void)pushed;
  ASSERT_TRUE(waitForWidget("app_menu"));
  const auto entries = menuEntries();
  EXPECT_EQ(labels(entries), (std::vector<std::string>{"Transportes Douro Litoral, Lda.", "Configuração",
                                                        "Trocar empresa", "Sair"}));
  ASSERT_FALSE(entries.empty());
  EXPECT_FALSE(entries[0].enabled);

  click("app_menu");
  ASSERT_TRUE(waitForWidget("vdl_menu_item_logout"));
  activateMenuItem("vdl_menu_item_logout");
  ASSERT_TRUE(waitForRoute("/"));
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/"});
  EXPECT_FALSE(app().sessions()->selectedCompany());
  EXPECT_TRUE(app().sessions()->companies().empty());
}

TEST_F(SignInGuiTest, SwitchRefusedKeepsOldCompanyWithMessage) {
  chooseSecondCompany();
  const auto companies = app().sessions()->companies();
  click(std::string("company_") + kSecondCompany);
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  // The target's session is unknown to the service: validation fails; the
  // current one still validates.
  auto validate = std::make_shared<const AppSessionScope::ValidateCompany>(
      [current = companies[1]](AccessContextPtr access) -> tk::Task<bool> { co_return access == current; });
  auto pushed = navigator().push(CompanySwitchPage::route(app().sessions(), validate));
  (void)pushed;
  ASSERT_TRUE(waitForWidget("company_switch_510482391"));
  click("company_switch_510482391");
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/authorization/contexts"});
  EXPECT_EQ(app().sessions()->selectedCompany(), companies[1]);
  EXPECT_TRUE(runUntil([] {
    return widgetText("vdl_message_text") == tr("Não foi possível trocar de empresa. A empresa anterior foi restaurada.");
  }));
}

// Pictures of the three screens for a visual check, only when asked for with
// VDL_SCREENSHOT_DIR (pt-PT light, then en dark).
TEST_F(SignInGuiTest, Screenshots) {
  const char* directory = std::getenv("VDL_SCREENSHOT_DIR");
  if (!directory) GTEST_SKIP() << "set VDL_SCREENSHOT_DIR to take screenshots";
  std::filesystem::create_directories(directory);
  auto& settings = SettingsController::instance();
  struct Look {
    const char* language;
    tk::ThemeMode theme;
    const char* suffix;
  };
  for (const Look look : {Look{"pt-PT", tk::ThemeMode::light, "pt-light"}, Look{"en", tk::ThemeMode::dark, "en-dark"}}) {
    tk::runUntilComplete(settings.setLanguage(look.language));
    tk::runUntilComplete(settings.setTheme(look.theme));
    auto home = navigator().pushNamedAndRemoveUntil("/", tk::Navigator::removeAll());
    (void)home;
    ASSERT_TRUE(waitForWidget("login_submit"));
    signIn("ana.silva", "wrong");
    ASSERT_TRUE(runUntil([] { return isShown("login_message"); }, 20s));
    runPending();
    EXPECT_TRUE(saveScreenshot(_window, std::string(directory) + "/login-" + look.suffix + ".png"));
    chooseSecondCompany();
    runPending();
    EXPECT_TRUE(saveScreenshot(_window, std::string(directory) + "/companies-" + look.suffix + ".png"));
    click(std::string("company_") + kSecondCompany);
    ASSERT_TRUE(waitForRoute("/authorization/contexts"));
    auto pushed = navigator().push(CompanySwitchPage::route(app().sessions(), nullptr));
    (void)pushed;
    ASSERT_TRUE(waitForWidget("company_switch_510482391"));
    runPending();
    EXPECT_TRUE(saveScreenshot(_window, std::string(directory) + "/switch-" + look.suffix + ".png"));
  }
  tk::runUntilComplete(settings.setLanguage("pt-PT"));
  tk::runUntilComplete(settings.setTheme(tk::ThemeMode::system));
}

}  // namespace
}  // namespace vdl
