// Input that began on one page never acts on the page that replaces it: the
// second click of a double-click and the keyboard after a page change, with the
// real pointer against the sandbox.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include "features/auth/gui/sandbox_app_fixture.h"
#include "model/session/memory_session_store.h"

namespace vdl {
namespace {

using namespace std::chrono_literals;
using namespace tk::testing;

using ClickThroughGuiTest = test::SandboxAppTest;

TEST_F(ClickThroughGuiTest, DoubleClickOnSignInLeavesTheCompanyChoiceWithNothingChosen) {
  enterText("login_username", test::kThreeCompanyUser);
  enterText("login_password", "rui.demo");
  clickWithPointer("login_submit", 2);
  ASSERT_TRUE(waitForRoute("/companies"));
  ASSERT_TRUE(waitForWidget(std::string("company_") + test::kSecondCompany));
  runPending();
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/companies"});
  EXPECT_FALSE(app().sessions()->selectedCompany()) << "the user must choose";
  // Focus waits on the first company for the keyboard.
  Gtk::Widget* focus = _window.get_focus();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->get_name().raw().rfind("company_", 0), 0U) << focus->get_name().raw();
}

TEST_F(ClickThroughGuiTest, DoubleClickOnCancelLeavesTheLoginAlone) {
  signIn(test::kThreeCompanyUser, "rui.demo");
  ASSERT_TRUE(waitForRoute("/companies"));
  ASSERT_TRUE(waitForWidget("company_cancel"));
  clickWithPointer("company_cancel", 2);
  ASSERT_TRUE(waitForRoute("/"));
  runPending();
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/"}) << "no settings over the login";
}

TEST_F(ClickThroughGuiTest, DoubleClickOnSairLeavesTheLoginAlone) {
  signIn("ana.silva", "ana.demo");
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  ASSERT_TRUE(waitForWidget("logout"));
  clickWithPointer("logout", 2);
  ASSERT_TRUE(waitForRoute("/"));
  runPending();
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/"}) << "no settings over the login";
}

TEST_F(ClickThroughGuiTest, DoubleClickOnAContextCardStaysOnItsHome) {
  signIn("ana.silva", "ana.demo");
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  ASSERT_TRUE(runUntil([] { return isShown("select_authorized_1"); }, 20s));
  // Slow enough for the choice to land between the clicks, quick enough to be one gesture.
  clickWithPointer("select_authorized_1", 2, 250ms);
  ASSERT_TRUE(runUntil([this] { return !navigator().routeNames().empty() && navigator().routeNames()[0] == "/producer"; }, 20s));
  runPending();
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/producer"});
}

TEST_F(ClickThroughGuiTest, AfterSignInTheFirstContextCardHasTheFocus) {
  signIn("ana.silva", "ana.demo");
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  ASSERT_TRUE(runUntil([] { return isShown("select_authorized_1"); }, 20s));
  ASSERT_TRUE(runUntil([this] {
    Gtk::Widget* focus = _window.get_focus();
    return focus && focus->get_name() == "select_authorized_1";
  }));
}

}  // namespace
}  // namespace vdl
