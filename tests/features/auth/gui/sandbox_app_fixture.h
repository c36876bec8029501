#pragma once
// The application against the sandbox on loopback, in a plain window: each test
// starts at the login with an empty session store; the sandbox runs once per
// test suite.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/widgets/app_session_scope.h"
#include "app/gui/app_harness.h"
#include "core/net/https_exchange.h"
#include "features/auth/auth_mode_configuration.h"
#include "features/settings/settings_controller.h"
#include "shared/widgets/app_menu.h"
#include "support/plain_https_client.h"
#include "support/sandbox_process.h"
#include "toolkit/ui/menu.h"
#include "toolkit/ui/testing/run_until.h"
#include "toolkit/ui/theme_controller.h"

namespace vdl::test {

constexpr const char* kRefused = "Não foi possível iniciar sessão. Verifique os dados informados.";
constexpr const char* kThreeCompanyUser = "rui.costa";
constexpr const char* kSecondCompany = "507918264";

class SandboxAppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { _sandbox = new SandboxProcess(); }
  static void TearDownTestSuite() {
    delete _sandbox;
    _sandbox = nullptr;
  }

  void SetUp() override {
    _window.set_default_size(1024, 720);
    _host = std::make_unique<tk::ContainerAppHost>(_window, std::vector<std::string>{});
    _host->runApp(std::make_unique<VerdaloApp>(
        *_host, AuthModeConfiguration::resolve(_sandbox->url("/service.asmx"), test::kCaFile), _exchangeTimeout));
    _window.show();
    ASSERT_TRUE(tk::testing::runUntil([this] { return _window.get_mapped(); }));
    ASSERT_TRUE(tk::testing::waitForWidget("login_submit"));
  }
  void TearDown() override {
    _host->detach();
    _window.hide();
    tk::testing::runPending();
  }

  VerdaloApp& app() { return dynamic_cast<VerdaloApp&>(*_host->root()); }
  tk::Navigator& navigator() { return app().navigator(); }
  std::string currentRoute() {
    const tk::Route* route = navigator().current();
    return route ? route->name() : "";
  }
  bool waitForRoute(const std::string& name) {
    return tk::testing::runUntil([&] { return currentRoute() == name; }, std::chrono::seconds(20));
  }
  void signIn(const std::string& username, const std::string& password) {
    tk::testing::enterText("login_username", username);
    tk::testing::enterText("login_password", password);
    tk::testing::click("login_submit");
  }
  std::string entryText(const std::string& key) { return tk::testing::widgetText(tk::testing::requireWidget(key)); }
  // The labels and states of the app menu of the current page.
  std::vector<tk::MenuEntry> menuEntries() {
    return appMenuEntries(AppSessionScope::maybeOf(tk::testing::requireWidget("app_menu")));
  }
  std::vector<std::string> labels(const std::vector<tk::MenuEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) out.push_back(entry.label);
    return out;
  }
  // ana.silva's first producer context, its home, then its guide list.
  void openProducerGuides() {
    signIn("ana.silva", "ana.demo");
    openFirstContextGuides("/producer");
  }
  // rui.costa's transporter-manager context of 85 guides.
  void openManagerGuides() {
    chooseSecondCompany();
    tk::testing::click(std::string("company_") + test::kSecondCompany);
    openFirstContextGuides("/transporter/manager");
  }
  // From the context choice: the first context, its home `home`, then its guide list.
  void openFirstContextGuides(const std::string& home) {
    ASSERT_TRUE(waitForRoute("/authorization/contexts"));
    ASSERT_TRUE(tk::testing::runUntil([] { return tk::testing::isShown("select_authorized_1"); }, std::chrono::seconds(20)));
    tk::testing::click("select_authorized_1");
    ASSERT_TRUE(waitForRoute(home));
    ASSERT_TRUE(tk::testing::waitForWidget("my_guides"));
    tk::testing::click("my_guides");
    ASSERT_TRUE(waitForRoute(home + "/guides"));
    ASSERT_TRUE(tk::testing::waitForWidget("load_guides"));
  }
  void chooseSecondCompany() {
    signIn(kThreeCompanyUser, "rui.demo");
    ASSERT_TRUE(waitForRoute("/companies"));
    ASSERT_TRUE(tk::testing::waitForWidget(std::string("company_") + kSecondCompany));
  }

  // Runs `take` once in pt-PT light and once in en dark (with the file-name
  // suffix of each look), starting from the login each time, when
  // VDL_SCREENSHOT_DIR names a folder; the settings go back to their defaults.
  void forEachLook(const std::function<void(const std::string& directory, const std::string& suffix)>& take) {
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
      (void)navigator().pushNamedAndRemoveUntil("/", tk::Navigator::removeAll());
      ASSERT_TRUE(tk::testing::waitForWidget("login_submit"));
      take(directory, look.suffix);
      if (::testing::Test::HasFatalFailure()) break;
    }
    tk::runUntilComplete(settings.setLanguage("pt-PT"));
    tk::runUntilComplete(settings.setTheme(tk::ThemeMode::system));
  }

  // The time limit of the pages' service calls: tests that wait for it to run
  // out shorten it in their fixture's constructor.
  std::chrono::milliseconds _exchangeTimeout = net::kExchangeTimeout;
  static inline SandboxProcess* _sandbox = nullptr;
  Gtk::Window _window;
  std::unique_ptr<tk::ContainerAppHost> _host;
};

}  // namespace vdl::test
