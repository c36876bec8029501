// Pages closed while their request is still on the way: the request ends
// later, and nothing of the closed page may be touched then (AddressSanitizer
// reports any use of a destroyed page). The app must also not act for it: no
// navigation, no message.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <string>
#include <vector>

#include "features/auth/gui/sandbox_app_fixture.h"
#include "support/plain_https_client.h"
#include "toolkit/ui/message_bar.h"

namespace vdl {
namespace {

using namespace std::chrono_literals;
using namespace tk::testing;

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
  // Waits until the work the closed page started is over, then checks that it
  // left the settings alone.
  void expectNothingFollows(std::chrono::milliseconds limit) {
    EXPECT_TRUE(runUntilSettled(limit)) << "the request never ended";
    EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/settings"});
    EXPECT_FALSE(isShown("vdl_message_text"));
  }
};

TEST_F(PageLifetimeGuiTest, LoginClosedWhileSigningIn) {
  control(R"({"fault":"delay","seconds":2,"operation":"Access","scope":"next"})");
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
  control(R"({"fault":"delay","seconds":2,"scope":"next"})");
  click("company_switch_510482391");
  ASSERT_TRUE(runUntil([] { return isShown("company_switch_progress"); }));
  closeEveryPage();
  expectNothingFollows(20s);
}

TEST_F(PageLifetimeGuiTest, ContextsClosedWhileLoading) {
  // The fault user's service answers are held past the exchange's time limit.
  signIn("falha.atraso", "falha.demo");
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  ASSERT_TRUE(runUntil([] { return isShown("authorized_progress"); }));
  closeEveryPage();
  expectNothingFollows(40s);
}

}  // namespace
}  // namespace vdl
