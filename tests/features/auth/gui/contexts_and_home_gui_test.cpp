// From the company to a profile home through the real screens against the
// sandbox: the authorized contexts, the profile homes, the route guards and
// redirects, and signing out.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <any>
#include <tuple>

#include "shared/widgets/translate.h"
#include "features/auth/gui/sandbox_app_fixture.h"
#include "features/authorization/authorized_context_controller.h"
#include "model/session/memory_session_store.h"
#include "toolkit/ui/page.h"

namespace vdl {
namespace {

using namespace std::chrono_literals;
using namespace tk::testing;

// ana.silva's company has two producer contexts (1, 2) and a recipient (3).
class ContextsGuiTest : public test::SandboxAppTest {
 protected:
  // Signs in as the user with contexts and waits for the contexts route. An ASSERT inside a void
  // helper returns only from the helper, so callers keep running after it fails.
  void signInToContexts() {
    signIn("ana.silva", "ana.demo");
    ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  }
  // Card 1 being shown is taken as the sign that the contexts have finished loading.
  static bool cardsShown() { return isShown("select_authorized_1"); }
  // Waits for the cards, opens the first producer context, and waits for its home header, so later
  // steps start on a drawn page.
  void chooseFirstProducer() {
    ASSERT_TRUE(runUntil(cardsShown, 20s));
    click("select_authorized_1");
    ASSERT_TRUE(waitForRoute("/producer"));
    ASSERT_TRUE(waitForWidget("real_panel_header"));
  }
  MemorySessionStore& store() { return *app().sessions(); }
  // The caption of a card ("Opção N"), or "" without one.
  static std::string caption(const std::string& key) {
    // findWidgetIn may give null for a card without a caption, which caption turns into an empty
    // string.
    Gtk::Widget* label = findWidgetIn(requireWidget(key), "profile_card_caption");
    return label ? widgetText(*label) : "";
  }
};

TEST_F(ContextsGuiTest, LoadsByItselfNumbersSharedProfilesAndOpensTheProducerHome) {
  signInToContexts();
  ASSERT_TRUE(runUntil(cardsShown, 20s));
  // tr applies the current translation, so the expected text matches in either language.
  EXPECT_EQ(widgetText("authorized_count"), tr("Acessos disponíveis: 3"));
  EXPECT_EQ(caption("select_authorized_1"), tr("Opção 1"));
  EXPECT_EQ(caption("select_authorized_2"), tr("Opção 2"));
  // Card 3 is the recipient, the only one of its profile, and has no numbered caption; the two
  // producer cards are numbered.
  EXPECT_EQ(caption("select_authorized_3"), "");
  // Arriving from sign-in loads the contexts at once, so the manual load button stays hidden.
  EXPECT_FALSE(isShown("load_authorized_contexts")) << "no load button while loading by itself";

  click("select_authorized_1");
  ASSERT_TRUE(waitForRoute("/producer"));
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/producer"});
  ASSERT_TRUE(store().selectedOperationalContext());
  // Choosing card 1 selects the operational context with sequence 1.
  EXPECT_EQ(store().selectedOperationalContext()->sequence(), 1);
  EXPECT_TRUE(waitForWidget("real_panel_header"));
}

TEST_F(ContextsGuiTest, RecipientCardOpensTheRecipientHome) {
  signInToContexts();
  ASSERT_TRUE(runUntil(cardsShown, 20s));
  click("select_authorized_3");
  ASSERT_TRUE(waitForRoute("/recipient"));
  ASSERT_TRUE(waitForWidget("real_panel_header"));
  EXPECT_EQ(app().navigator().routeNames(), std::vector<std::string>{"/recipient"});
}

TEST_F(ContextsGuiTest, HomeBackAndSwitchLeadToTheContextsWithTheChoiceCleared) {
  signInToContexts();
  chooseFirstProducer();
  // Alt+Left acts as back. From a home it returns to the contexts and clears the operational
  // choice, but keeps the company session.
  pressKey(_window, GDK_KEY_Left, GDK_MOD1_MASK);
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  EXPECT_FALSE(store().selectedOperationalContext());
  EXPECT_TRUE(store().isSignedIn());
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/authorization/contexts"});

  chooseFirstProducer();
  // switch_profile reaches the same state as back, and the contexts load by themselves again.
  click("switch_profile");
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  EXPECT_FALSE(store().selectedOperationalContext());
  EXPECT_TRUE(runUntil(cardsShown, 20s)) << "the contexts load by themselves again";
}

TEST_F(ContextsGuiTest, CreateGuideOnlyShowsItsMessage) {
  signInToContexts();
  chooseFirstProducer();
  click("create_guide");
  // Only a message appears; runUntilSettled then confirms that no navigation followed.
  EXPECT_TRUE(runUntil([] { return widgetText("vdl_message_text") == tr("A criação local da guia está em preparação."); }));
  ASSERT_TRUE(runUntilSettled());
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/producer"});
}

TEST_F(ContextsGuiTest, AnotherProfilesHomeRedirectsForManualRecoveryAndWaits) {
  signInToContexts();
  chooseFirstProducer();
  (void)navigator().pushNamed("/recipient");
  ASSERT_TRUE(runUntil([&] { return navigator().routeNames() == std::vector<std::string>{"/producer", "/authorization/contexts"}; }, 20s));
  ASSERT_TRUE(waitForWidget("authorized_initial"));
  EXPECT_EQ(widgetText("authorized_initial"), tr("Toque no botão para iniciar a consulta."));
  EXPECT_EQ(widgetText("load_authorized_contexts"), tr("Carregar contextos autorizados"));
  // Drawn: a load of its own would start now (the home that sent the user here
  // waits for the contexts to close, so not every task ends).
  auto* page = dynamic_cast<tk::Page*>(navigator().current()->page());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(tk::runUntilComplete(page->afterFirstFrame()));
  runPending();
  EXPECT_FALSE(isShown("authorized_progress"));
  EXPECT_FALSE(cardsShown()) << "manual recovery waits for the user";
  // Opening the contexts dropped the chosen context, so the home below redirects as well.
  EXPECT_FALSE(store().selectedOperationalContext());

  // Manual recovery loads only on the button. The count text then reads "Contextos" rather than
  // "Acessos".
  click("load_authorized_contexts");
  ASSERT_TRUE(runUntil(cardsShown, 20s));
  EXPECT_EQ(widgetText("authorized_count"), tr("Contextos disponíveis: 3"));
}

TEST_F(ContextsGuiTest, HomesWithoutAContextRedirectToTheContexts) {
  struct Case {
    const char* home;
    bool manualRecovery;
  };
  signInToContexts();
  // The producer home without an entry loads the contexts by itself. The recipient and transporter
  // manager homes open the contexts in manual recovery.
  for (const Case c : {Case{"/producer", false}, Case{"/recipient", true}, Case{"/transporter/manager", true}}) {
    SCOPED_TRACE(c.home);
    (void)navigator().pushNamedAndRemoveUntil(c.home, tk::Navigator::removeAll());
    ASSERT_TRUE(runUntil([&] {
      return navigator().routeNames() == std::vector<std::string>{"/authorization/contexts"} && isShown("authorized_contexts");
    }, 20s));
    if (c.manualRecovery) {
      EXPECT_TRUE(waitForWidget("authorized_initial"));
    } else {
      EXPECT_TRUE(runUntil(cardsShown, 20s)) << "without an entry the contexts load by themselves";
    }
  }
}

TEST_F(ContextsGuiTest, ClosedNamesRedirectByCompany) {
  (void)navigator().pushNamed("/profiles");
  ASSERT_TRUE(runUntil([&] { return navigator().routeNames() == std::vector<std::string>{"/"}; }, 20s));

  signInToContexts();
  (void)navigator().pushNamed("/dashboard");
  EXPECT_TRUE(runUntil([&] {
    return navigator().routeNames() == std::vector<std::string>{"/authorization/contexts", "/authorization/contexts"};
  }, 20s));
}

TEST_F(ContextsGuiTest, SignOutFromContextsAndHomeEmptiesEverything) {
  signInToContexts();
  ASSERT_TRUE(runUntil(cardsShown, 20s));
  // Logout from the contexts returns to a single login route with no company selected.
  click("logout");
  ASSERT_TRUE(waitForRoute("/"));
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/"});
  EXPECT_FALSE(store().selectedCompany());

  signInToContexts();
  ASSERT_TRUE(runUntil(cardsShown, 20s));
  // Escape is no back key: one stray press never ends the session.
  pressKey(_window, GDK_KEY_Escape);
  pressKey(_window, GDK_KEY_Escape);
  runPending();
  EXPECT_TRUE(store().isSignedIn());
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/authorization/contexts"});
  // Back on the contexts after sign-in signs out as well.
  pressKey(_window, GDK_KEY_Left, GDK_MOD1_MASK);
  ASSERT_TRUE(waitForRoute("/"));
  EXPECT_FALSE(store().isSignedIn());

  signInToContexts();
  chooseFirstProducer();
  // Logout from a home also clears the operational context.
  click("logout");
  ASSERT_TRUE(waitForRoute("/"));
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/"});
  EXPECT_FALSE(store().selectedCompany());
  EXPECT_FALSE(store().selectedOperationalContext());
}

TEST_F(ContextsGuiTest, ServiceFaultShowsTheMessageAndRetry) {
  test::PlainHttpsClient http;
  // Tells the sandbox control endpoint to answer the next Mob operation with a SOAP fault. Status
  // 200 confirms the instruction was taken.
  ASSERT_EQ(http.post(_sandbox->url("/control"), "application/json",
                      R"({"fault":"soapFault","scope":"next","operation":"Mob"})")
                .status,
            200U);
  signInToContexts();
  ASSERT_TRUE(runUntil([] { return isShown("authorized_message"); }, 20s));
  // The error is shown in place, with the load button relabelled for retry and the
  // authorized_login widget hidden.
  EXPECT_EQ(widgetText("authorized_message"), tr("O serviço não conseguiu processar a consulta."));
  EXPECT_EQ(widgetText("load_authorized_contexts"), tr("Tentar novamente"));
  EXPECT_FALSE(isShown("authorized_login"));
  // The fault was scoped to the next call only, so the retry loads the cards.
  click("load_authorized_contexts");
  EXPECT_TRUE(runUntil(cardsShown, 20s));
}

// Pictures of the contexts and the homes for a visual check, only when asked
// for with VDL_SCREENSHOT_DIR (pt-PT light, then en dark).
TEST_F(ContextsGuiTest, Screenshots) {
  // forEachLook runs the body once per look, passing its directory and file suffix.
  forEachLook([this](const std::string& directory, const std::string& suffix) {
    signInToContexts();
    ASSERT_TRUE(runUntil(cardsShown, 20s));
    // The short pause lets drawing settle before each picture.
    runFor(200ms);
    EXPECT_TRUE(saveScreenshot(_window, directory + "/contexts-" + suffix + ".png"));
    // The keyboard focus on a card is visible.
    requireWidget("select_authorized_1").grab_focus();
    // After grab_focus, a Tab moves focus by keyboard, so the picture shows a focused card.
    pressKey(_window, GDK_KEY_Tab);
    runFor(200ms);
    EXPECT_TRUE(saveScreenshot(_window, directory + "/contexts-focus-" + suffix + ".png"));
    for (const auto& [card, route, name] : {std::tuple{"select_authorized_1", "/producer", "producer"},
                                            std::tuple{"select_authorized_3", "/recipient", "recipient"}}) {
      ASSERT_TRUE(runUntil(cardsShown, 20s));
      click(card);
      ASSERT_TRUE(waitForRoute(route));
      ASSERT_TRUE(waitForWidget("real_panel_header"));
      runFor(200ms);
      EXPECT_TRUE(saveScreenshot(_window, directory + "/home-" + name + "-" + suffix + ".png"));
      click("switch_profile");
      ASSERT_TRUE(waitForRoute("/authorization/contexts"));
    }
    (void)navigator().pushReplacementNamed("/authorization/contexts", std::any(AuthorizedEntry::manualRecovery));
    ASSERT_TRUE(waitForWidget("authorized_initial"));
    runFor(200ms);
    EXPECT_TRUE(saveScreenshot(_window, directory + "/contexts-manual-" + suffix + ".png"));
  });
}

}  // namespace
}  // namespace vdl
