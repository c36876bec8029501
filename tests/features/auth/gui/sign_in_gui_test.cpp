// Signing in through the real screens against the sandbox on loopback: the
// login, the company choice, the app menu and the company switch.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <filesystem>

#include "features/auth/gui/sandbox_app_fixture.h"
#include "app/gui/app_harness.h"
#include "features/auth/auth_mode_configuration.h"
#include "features/auth/ui/company_switch_page.h"
#include "model/session/auth_diagnostic.h"
#include "model/session/memory_session_store.h"
#include "features/settings/settings_controller.h"
#include "shared/widgets/app_menu.h"
#include "shared/widgets/app_session_scope.h"
#include "shared/widgets/translate.h"
#include "toolkit/ui/page.h"
#include "support/plain_https_client.h"
#include "support/sandbox_process.h"
#include "toolkit/ui/menu.h"
#include "toolkit/ui/message_bar.h"
#include "toolkit/ui/theme_controller.h"

namespace vdl {
namespace {

using namespace std::chrono_literals;
using namespace tk::testing;

using SignInGuiTest = test::SandboxAppTest;
using test::kRefused;
using test::kThreeCompanyUser;
using test::kSecondCompany;


// The username is typed with spaces on both sides and the sign-in still reaches the contexts page.
// The route list holds only that page, so no company page was left beneath it.
TEST_F(SignInGuiTest, OneCompanyLandsOnContextsAndForgetsTheUsername) {
  signIn("  ana.silva ", "ana.demo");
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/authorization/contexts"});
  // ASSERT rather than EXPECT, because the next line dereferences the selection and a null one
  // would crash instead of failing.
  ASSERT_TRUE(app().sessions()->selectedCompany());
  EXPECT_EQ(app().sessions()->selectedCompany()->company(), "503217845");
}

TEST_F(SignInGuiTest, KeyboardMovesToPasswordAndSubmits) {
  enterText("login_username", "ana.silva");
  // Return acts on the focused widget, so the focus is put in the username field before the key is
  // pressed.
  requireWidget("login_username").grab_focus();
  // Return in the username field moves the focus to the password field rather than submitting. The
  // second Return, from the password field, does the sign-in.
  pressKey(_window, GDK_KEY_Return);
  EXPECT_TRUE(requireWidget("login_password").has_focus());
  enterText("login_password", "ana.demo");
  pressKey(_window, GDK_KEY_Return);
  EXPECT_TRUE(waitForRoute("/authorization/contexts"));
}

TEST_F(SignInGuiTest, AltAndAFirstLetterReachTheFieldsAndSignIn) {
  // "Palavra-passe", "Utilizador", "Entrar": each label's first letter.
  pressKey(_window, GDK_KEY_p, GDK_MOD1_MASK);
  // The password field is reached first and the username second, so each shortcut is seen moving
  // the focus away from the other field.
  EXPECT_TRUE(requireWidget("login_password").has_focus());
  pressKey(_window, GDK_KEY_u, GDK_MOD1_MASK);
  EXPECT_TRUE(requireWidget("login_username").has_focus());
  enterText("login_username", "ana.silva");
  enterText("login_password", "ana.demo");
  pressKey(_window, GDK_KEY_e, GDK_MOD1_MASK);
  EXPECT_TRUE(waitForRoute("/authorization/contexts"));
}

// The message is compared after tr, so it matches in whichever language the settings hold.
TEST_F(SignInGuiTest, RefusedSignInKeepsUsernameAndEmptiesPassword) {
  signIn("ana.silva", "wrong");
  ASSERT_TRUE(runUntil([] { return isShown("login_message"); }, 20s));
  EXPECT_EQ(widgetText("login_message"), tr(kRefused));
  EXPECT_EQ(entryText("login_username"), "ana.silva");
  EXPECT_EQ(entryText("login_password"), "");
  // "/" is the login route, so the refusal left the navigation where it was.
  EXPECT_EQ(currentRoute(), "/");
  // Editing removes the message.
  enterText("login_password", "x");
  EXPECT_FALSE(isShown("login_message"));
}

TEST_F(SignInGuiTest, BlankFieldsShowFieldMessages) {
  // Both fields are empty, so one message is expected under each field.
  click("login_submit");
  EXPECT_TRUE(isShown("login_username_error"));
  EXPECT_TRUE(isShown("login_password_error"));
  EXPECT_EQ(widgetText("login_username_error"), tr("Informe o utilizador."));
  EXPECT_EQ(widgetText("login_password_error"), tr("Informe a senha."));
}

TEST_F(SignInGuiTest, ServiceFaultShowsItsFailureMessage) {
  test::PlainHttpsClient http;
  // The control post makes the sandbox answer only the next Access call with a SOAP fault. The
  // status is asserted so that a sandbox ignoring the control fails here, not in the message check
  // further down.
  ASSERT_EQ(http.post(_sandbox->url("/control"), "application/json",
                      R"({"fault":"soapFault","scope":"next","operation":"Access"})")
                .status,
            200U);
  signIn("ana.silva", "ana.demo");
  ASSERT_TRUE(runUntil([] { return isShown("login_message"); }, 20s));
  // The login shows the message tied to that failure kind and empties the password, as it does for
  // a refusal.
  EXPECT_EQ(widgetText("login_message"), tr(message(AuthFailureKind::soapFault)));
  EXPECT_EQ(entryText("login_password"), "");
}

TEST_F(SignInGuiTest, EnterTwiceSendsOneSignIn) {
  enterText("login_username", "ana.silva");
  enterText("login_password", "ana.demo");
  auto& submit = dynamic_cast<Gtk::Button&>(requireWidget("login_submit"));
  // clicked() is emitted directly on the button, without running the main loop in between, so both
  // presses happen before any answer can arrive.
  submit.clicked();
  EXPECT_FALSE(submit.get_sensitive()) << "disabled while signing in";
  EXPECT_TRUE(requireWidget("login_progress").get_visible());
  submit.clicked();  // a second press that slipped through still sends nothing
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  // The diagnostic counts Access calls actually sent, which proves the second press sent nothing.
  EXPECT_EQ(app().diagnostic()->accessDispatches(), 1);
}

TEST_F(SignInGuiTest, ThreeCompaniesChooseTheSecond) {
  chooseSecondCompany();
  // Before a company is chosen, the menu offers only the settings entry.
  EXPECT_EQ(labels(menuEntries()), std::vector<std::string>{"Configuração"}) << "no company chosen yet";
  // Taken by reference before the click and compared after it, so the chosen company must be the
  // very entry at index 1, the second of three.
  const auto& companies = app().sessions()->companies();
  ASSERT_EQ(companies.size(), 3U);
  click(std::string("company_") + kSecondCompany);
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  EXPECT_EQ(app().sessions()->selectedCompany(), companies[1]);
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/authorization/contexts"});
}

TEST_F(SignInGuiTest, BackOnCompanyChoiceReturnsToEmptyLogin) {
  chooseSecondCompany();
  // The company choice is the only route: the back key is turned into the cancel.
  pressKey(_window, GDK_KEY_Left, GDK_MOD1_MASK);
  ASSERT_TRUE(waitForRoute("/"));
  ASSERT_TRUE(waitForWidget("login_username"));
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/"});
  EXPECT_EQ(entryText("login_username"), "");
  EXPECT_EQ(entryText("login_password"), "");
  // Cancelling also empties the session store: no company list and no selection remain.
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
  // Once a company is chosen, its name heads the menu, followed by settings, the company switch
  // and the sign-out.
  EXPECT_EQ(labels(entries), (std::vector<std::string>{"Transportes Douro Litoral, Lda.", "Configuração",
                                                        "Trocar empresa", "Sair"}));
  // Guards the index below, so an empty list fails instead of reading out of range.
  ASSERT_FALSE(entries.empty());
  // The company name entry is disabled: it is shown, not chosen.
  EXPECT_FALSE(entries[0].enabled);

  // The switch opens on top by its route name, then the sign-out clears it all.
  click("app_menu");
  ASSERT_TRUE(waitForWidget("vdl_menu_item_company"));
  activateMenuItem("vdl_menu_item_company");
  ASSERT_TRUE(waitForRoute("/companies/switch"));
  ASSERT_TRUE(waitForWidget("company_switch_510482391"));
  EXPECT_EQ(navigator().routeNames(),
            (std::vector<std::string>{"/authorization/contexts", "menu-host", "/companies/switch"}));

  // Popping the switch page brings back the menu host, so its menu can be opened again for the
  // sign-out.
  auto popped = navigator().maybePop();
  (void)popped;
  ASSERT_TRUE(waitForRoute("menu-host"));
  click("app_menu");
  ASSERT_TRUE(waitForWidget("vdl_menu_item_logout"));
  activateMenuItem("vdl_menu_item_logout");
  ASSERT_TRUE(waitForRoute("/"));
  // Signing out removes every route, the menu host included, leaving only the login.
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/"});
  EXPECT_FALSE(app().sessions()->selectedCompany());
  EXPECT_TRUE(app().sessions()->companies().empty());
}

TEST_F(SignInGuiTest, SwitchRefusedKeepsOldCompanyWithMessage) {
  chooseSecondCompany();
  // A copy taken before the switch, so companies[1] still names the old selection after the store
  // changes.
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
  // Polled, because the message bar text appears only once the failed validation has finished in a
  // later main-loop turn.
  EXPECT_TRUE(runUntil([] {
    return widgetText("vdl_message_text") == tr("Não foi possível trocar de empresa. A empresa anterior foi restaurada.");
  }));
}

// The entries a switch replaces (the store changes under the open page) are
// destroyed, not left orphaned for the rest of the run.
TEST_F(SignInGuiTest, SwitchLeavesNoEntryWidgetsBehind) {
  chooseSecondCompany();
  click(std::string("company_") + kSecondCompany);
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  // Here validation always succeeds, so the switch goes through and the store's companies change
  // under the open switch page.
  auto validate = std::make_shared<const AppSessionScope::ValidateCompany>(
      [](AccessContextPtr) -> tk::Task<bool> { co_return true; });
  auto pushed = navigator().push(CompanySwitchPage::route(app().sessions(), validate));
  (void)pushed;
  ASSERT_TRUE(waitForWidget("company_switch_510482391"));
  const auto companies = app().sessions()->companies();
  ASSERT_EQ(companies.size(), 3U);
  // Weak references follow each switch entry widget without keeping it alive. g_weak_ref_get
  // returns null once a widget is finalized.
  std::vector<GWeakRef> entries(companies.size());
  for (std::size_t i = 0; i < companies.size(); ++i) {
    g_weak_ref_init(&entries[i], requireWidget("company_switch_" + companies[i]->company()).gobj());
  }
  click("company_switch_510482391");
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/authorization/contexts"});
  EXPECT_EQ(app().sessions()->selectedCompany()->company(), "510482391");
  // Each successful g_weak_ref_get adds a strong reference. It is dropped at once so that counting
  // keeps nothing alive.
  const auto alive = [&entries] {
    int count = 0;
    for (GWeakRef& entry : entries) {
      if (gpointer object = g_weak_ref_get(&entry)) {
        ++count;
        g_object_unref(object);
      }
    }
    return count;
  };
  // Polled, since the entries may be destroyed only in later main-loop turns. The failure message
  // reports how many survived.
  EXPECT_TRUE(runUntil([&] { return alive() == 0; })) << alive() << " entries still alive";
  // Every weak ref initialized above is cleared before the vector goes away.
  for (GWeakRef& entry : entries) g_weak_ref_clear(&entry);
}

// Pictures of the three screens for a visual check, only when asked for with
// VDL_SCREENSHOT_DIR (pt-PT light, then en dark).
TEST_F(SignInGuiTest, Screenshots) {
  // forEachLook skips the test when VDL_SCREENSHOT_DIR is unset and goes back to the login before
  // each look.
  forEachLook([this](const std::string& directory, const std::string& suffix) {
    // A wrong password, so the login picture shows the refusal message.
    signIn("ana.silva", "wrong");
    ASSERT_TRUE(runUntil([] { return isShown("login_message"); }, 20s));
    runPending();
    EXPECT_TRUE(saveScreenshot(_window, directory + "/login-" + suffix + ".png"));
    chooseSecondCompany();
    runPending();
    EXPECT_TRUE(saveScreenshot(_window, directory + "/companies-" + suffix + ".png"));
    // The column stays together and centred however large the window.
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
      _window.resize(width, height);
      // The resize is not immediate, so the loop runs until the allocated width matches. It then
      // runs 300 ms more to let the layout settle before the capture.
      ASSERT_TRUE(runUntil([&] { return _window.get_allocated_width() == width; }));
      runFor(std::chrono::milliseconds(300));
      EXPECT_TRUE(saveScreenshot(_window, directory + "/companies-" + std::to_string(width) + "x" +
                                              std::to_string(height) + "-" + suffix + ".png"));
    }
    // Back to the fixture's default size, so the switch picture matches the others.
    _window.resize(1024, 720);
    click(std::string("company_") + kSecondCompany);
    ASSERT_TRUE(waitForRoute("/authorization/contexts"));
    // The validator is null because this page is only pictured, never clicked.
    auto pushed = navigator().push(CompanySwitchPage::route(app().sessions(), nullptr));
    (void)pushed;
    ASSERT_TRUE(waitForWidget("company_switch_510482391"));
    runPending();
    EXPECT_TRUE(saveScreenshot(_window, directory + "/switch-" + suffix + ".png"));
  });
}

}  // namespace
}  // namespace vdl
