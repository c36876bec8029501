// Pages closed while their request is still on the way: the request ends
// later, and nothing of the closed page may be touched then (AddressSanitizer
// reports any use of a destroyed page). The app must also not act for it: no
// navigation, no message.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <string>
#include <vector>

#include "features/auth/gui/sandbox_app_fixture.h"
#include "features/settings/preference_store.h"
#include "features/settings/printer_backend_io.h"
#include "features/settings/settings_controller.h"
#include "features/settings/ui/settings_page.h"
#include "support/plain_https_client.h"
#include "toolkit/core/shared_completion.h"
#include "toolkit/ui/message_bar.h"
#include "toolkit/ui/route.h"

namespace vdl {
namespace {

using namespace std::chrono_literals;
using namespace tk::testing;

// A settings store whose writes wait until the test lets them end.
class HeldPreferenceStore : public PreferenceStore {
 public:
  std::optional<std::string> getString(const std::string&) const override { return std::nullopt; }
  tk::Task<bool> setString(std::string, std::string) override {
    ++writes;
    co_await tk::SharedCompletion::settled(gate);
    co_return true;
  }
  static PreferenceStoreProvider provider(std::shared_ptr<HeldPreferenceStore> store) {
    return [store] { return handOut(store); };
  }

  std::shared_ptr<tk::SharedCompletion> gate = std::make_shared<tk::SharedCompletion>();
  int writes = 0;

 private:
  static tk::Task<std::shared_ptr<PreferenceStore>> handOut(std::shared_ptr<PreferenceStore> store) {
    co_return store;
  }
};

// A printer connection that is held until the test ends it (with a refusal).
struct HeldPrinter {
  std::shared_ptr<tk::SharedCompletion> gate = std::make_shared<tk::SharedCompletion>();
  std::shared_ptr<int> connects = std::make_shared<int>(0);

  PrinterBackendIo backend() const {
    return PrinterBackendIo(PrinterBackendIo::kFlushLimit,
                            [gate = gate, connects = connects](std::string, std::uint16_t) { return connect(gate, connects); });
  }

 private:
  static tk::Task<tk::GObjectPtr<GIOStream>> connect(std::shared_ptr<tk::SharedCompletion> gate,
                                                       std::shared_ptr<int> connects) {
    ++*connects;
    co_await tk::SharedCompletion::settled(gate);
    throw PrintException(PrintFailure::connectionFailed, "refused");
  }
};

class PageLifetimeGuiTest : public test::SandboxAppTest {
 protected:
  void TearDown() override {
    control(R"({"fault":"none"})");
    SandboxAppTest::TearDown();
  }
  void control(const std::string& json) {
    test::PlainHttpsClient client;
    const test::HttpAnswer answer = client.post(_sandbox->url("/control"), "application/json", json);
    ASSERT_EQ(answer.status, 200u) << answer.body;
  }
  // Takes every page away, as a sign-out from elsewhere would, and shows the settings.
  void closeEveryPage() {
    (void)navigator().pushNamedAndRemoveUntil("/settings", tk::Navigator::removeAll());
    ASSERT_TRUE(waitForRoute("/settings"));
  }
  // Sends the answer the sandbox holds, waits until the work the closed page
  // started is over, then checks that it left the settings alone.
  void expectNothingFollows(std::chrono::milliseconds limit) {
    control(R"({"release":true})");
    EXPECT_TRUE(runUntilSettled(limit)) << "the request never ended";
    EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/settings"});
    EXPECT_FALSE(isShown("vdl_message_text"));
  }
};

TEST_F(PageLifetimeGuiTest, LoginClosedWhileSigningIn) {
  control(R"({"fault":"hold","operation":"Access","scope":"next"})");
  signIn("ana.silva", "ana.demo");
  ASSERT_TRUE(runUntil([] { return isShown("login_progress"); }));
  closeEveryPage();
  expectNothingFollows(20s);
}

TEST_F(PageLifetimeGuiTest, CompanySwitchClosedWhileSwitching) {
  chooseSecondCompany();
  click(std::string("company_") + test::kSecondCompany);
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  ASSERT_TRUE(runUntilSettled(20s));
  click("app_menu");
  ASSERT_TRUE(waitForWidget("vdl_menu_item_company"));
  activateMenuItem("vdl_menu_item_company");
  ASSERT_TRUE(waitForWidget("company_switch_510482391"));
  // The switch validates the chosen company with the service: that answer is held.
  control(R"({"fault":"hold","scope":"next"})");
  click("company_switch_510482391");
  ASSERT_TRUE(runUntil([] { return isShown("company_switch_progress"); }));
  closeEveryPage();
  expectNothingFollows(20s);
}

// The pages' time limit shortened, so that a held answer runs it out quickly.
class ShortDeadlineLifetimeGuiTest : public PageLifetimeGuiTest {
 protected:
  ShortDeadlineLifetimeGuiTest() { _exchangeTimeout = 4s; }
};

TEST_F(ShortDeadlineLifetimeGuiTest, ContextsClosedWhileLoading) {
  // The fault user's service answers are held past the exchange's time limit.
  signIn("falha.atraso", "falha.demo");
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  ASSERT_TRUE(runUntil([] { return isShown("authorized_progress"); }));
  closeEveryPage();
  expectNothingFollows(30s);
}

TEST_F(PageLifetimeGuiTest, GuideListClosedWhileLoading) {
  openProducerGuides();
  control(R"({"fault":"hold","operation":"Mob","scope":"next"})");
  click("load_guides");
  ASSERT_TRUE(runUntil([] { return isShown("guides_progress"); }));
  closeEveryPage();
  expectNothingFollows(20s);
}

TEST_F(PageLifetimeGuiTest, GuideDetailClosedWhileLoading) {
  openProducerGuides();
  click("load_guides");
  ASSERT_TRUE(runUntil([] { return isShown("guides_pagination"); }, 20s));
  control(R"({"fault":"hold","operation":"Mob","scope":"next"})");
  auto cards = dynamic_cast<Gtk::Container&>(requireWidget("guide_cards")).get_children();
  ASSERT_FALSE(cards.empty());
  click(*cards.front());
  ASSERT_TRUE(waitForRoute("/producer/guides/detail"));
  ASSERT_TRUE(runUntil([] { return isShown("guide_detail_progress"); }));
  closeEveryPage();
  expectNothingFollows(20s);
}

TEST_F(PageLifetimeGuiTest, CatalogClosedWhileLoading) {
  signIn("ana.silva", "ana.demo");
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  ASSERT_TRUE(waitForWidget("fixed_tables"));
  click("fixed_tables");
  ASSERT_TRUE(waitForRoute("/catalogs"));
  ASSERT_TRUE(waitForWidget("states_catalog"));
  click("states_catalog");
  ASSERT_TRUE(waitForWidget("load_states"));
  control(R"({"fault":"hold","operation":"Mob","scope":"next"})");
  click("load_states");
  ASSERT_TRUE(runUntil([] { return isShown("states_progress"); }));
  closeEveryPage();
  expectNothingFollows(20s);
}

// Settings over a held store and a held printer, the network printer chosen.
class HeldSettingsTest : public PageLifetimeGuiTest {
 protected:
  void openHeldSettings() {
    _settings.setPrinter(PrinterConnection::network);
    _settings.setHost("127.0.0.1");
    auto route = tk::Route::create({"/settings-held", {}}, [this](tk::Route&) {
      return std::make_unique<SettingsPage>(_settings, _printer.backend());
    });
    (void)navigator().push(route);
    ASSERT_TRUE(waitForWidget("settings_test_print"));
  }

  std::shared_ptr<HeldPreferenceStore> _store = std::make_shared<HeldPreferenceStore>();
  SettingsController _settings{HeldPreferenceStore::provider(_store)};
  HeldPrinter _printer;
};

TEST_F(HeldSettingsTest, ClosedWhileSavingBeforeATestPrint) {
  openHeldSettings();
  click("settings_test_print");
  ASSERT_TRUE(runUntil([&] { return _store->writes == 1; }));
  closeEveryPage();
  _store->gate->succeed();
  expectNothingFollows(5s);
  // Nobody is left to read the outcome of a print the closed page asked for.
  EXPECT_EQ(*_printer.connects, 0);
}

TEST_F(HeldSettingsTest, ClosedWhilePrinting) {
  _store->gate->succeed();
  openHeldSettings();
  click("settings_test_print");
  ASSERT_TRUE(runUntil([&] { return *_printer.connects == 1; }));
  closeEveryPage();
  _printer.gate->succeed();
  expectNothingFollows(5s);
}

}  // namespace
}  // namespace vdl
