// The catalogs through the real screens against the sandbox: the fixed tables
// from the contexts screen, every catalog, the LER search and paging, the
// catalog scope and its redirects, and the failures with their retry.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <string>
#include <vector>

#include "shared/widgets/translate.h"
#include "features/auth/gui/sandbox_app_fixture.h"
#include "model/session/memory_session_store.h"
#include "support/plain_https_client.h"

namespace vdl {
namespace {

using namespace std::chrono_literals;
using namespace tk::testing;

// Only requests for this action name get the wrong-pagination fault in
// RetryWorksOnceTheFaultIsCleared, which is why that test searches the LER page.
constexpr const char* kLerAction = "Vdl.Catalog.ListLerCodes";

// Every label text under the widget, depth-first.
void collectTexts(Gtk::Widget& widget, std::vector<std::string>& out) {
  // A label adds its own text; any container then recurses into its direct children, so nested
  // cards and button captions are all collected, in child order.
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) out.push_back(label->get_text());
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) collectTexts(*child, out);
  }
}

// Gathers every label text under the widget found by `key`, for example all the lines of one state
// card, for use with `contains`.
std::vector<std::string> textsOf(const std::string& key) {
  std::vector<std::string> out;
  collectTexts(requireWidget(key), out);
  return out;
}

// Only an exact match counts, so "Código: RA" is not found inside a longer text such as "Código:
// RA1".
bool contains(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& candidate : texts)
    if (candidate == text) return true;
  return false;
}

// The result line `key` says "Total: N" for the N rows named `prefix`* beside
// it, and assistive technology announces it when it appears.
void expectAnnouncedTotal(const std::string& key, Gtk::Container& rows, const std::string& prefix) {
  // Counts only the direct children of `rows` whose name starts with `prefix` (rfind at position 0
  // is a starts-with test): three rows state_A, state_B and state_C must give "Total: 3". The
  // count must be above zero, so a "Total: 0" can't pass by matching no rows.
  int count = 0;
  for (Gtk::Widget* child : rows.get_children())
    if (child->get_name().rfind(prefix, 0) == 0) ++count;
  EXPECT_GT(count, 0) << prefix;
  EXPECT_EQ(widgetText(key), "Total: " + std::to_string(count));
  EXPECT_TRUE(isShown(key));
  // The notification role is what makes assistive technology announce the total when it appears.
  EXPECT_EQ(atk_object_get_role(requireWidget(key).get_accessible()->gobj()), ATK_ROLE_NOTIFICATION) << key;
}

// The top of a control in its window (compared between siblings), once laid out.
int topOf(const std::string& key) {
  Gtk::Widget& widget = requireWidget(key);
  // Waits until y is no longer negative, as it is before the first size allocation, so two tops
  // are never compared while still unset.
  EXPECT_TRUE(runUntil([&] { return widget.get_allocation().get_y() >= 0; })) << key << " is never laid out";
  return widget.get_allocation().get_y();
}

// Drives the real app against the sandbox by widget key and route name. `control` changes the
// sandbox's behaviour between steps.
class CatalogsGuiTest : public test::SandboxAppTest {
 protected:
  // The app's own session store, so a test can read the chosen company or context, or switch
  // company, without the screens.
  MemorySessionStore& store() { return *app().sessions(); }

  // The demo user by default; the fault users pass their own credentials. An ASSERT here returns
  // only from this helper, not from the calling test.
  void openFixedTables(const std::string& user = "ana.silva", const std::string& password = "ana.demo") {
    signIn(user, password);
    ASSERT_TRUE(waitForRoute("/authorization/contexts"));
    ASSERT_TRUE(waitForWidget("fixed_tables"));
    click("fixed_tables");
    ASSERT_TRUE(waitForRoute("/catalogs"));
    ASSERT_TRUE(waitForWidget("states_catalog"));
  }
  void open(const std::string& card, const std::string& route) {
    ASSERT_TRUE(waitForWidget(card));
    click(card);
    ASSERT_TRUE(waitForRoute(route));
    // The states page has its own load button; every other catalog uses load_catalog. Waiting for
    // it makes sure the page is built before anything is clicked.
    ASSERT_TRUE(waitForWidget(route == "/catalogs/states" ? "load_states" : "load_catalog"));
  }
  void back(const std::string& route) {
    // Alt+Left is the back key; the wait checks that the previous route is on screen again.
    pressKey(_window, GDK_KEY_Left, GDK_MOD1_MASK);
    ASSERT_TRUE(waitForRoute(route));
  }
  // Types the text and presses the load button without waiting; callers then wait for a total, a
  // page or an error.
  void search(const std::string& text) {
    enterText("catalog_search", text);
    click("load_catalog");
  }
  bool waitForText(const std::string& key, const std::string& text, std::chrono::milliseconds limit = 20s) {
    // The widget must be shown as well as hold the text, so a hidden label left with that same
    // text doesn't end the wait.
    return runUntil([&] { return isShown(key) && widgetText(key) == text; }, limit);
  }
  // Posts a JSON command to the sandbox's /control endpoint, used below to inject faults, clear
  // them and expire sessions; any status other than 200 fails the helper and prints the body.
  void control(const std::string& json) {
    test::PlainHttpsClient client;
    const test::HttpAnswer answer = client.post(_sandbox->url("/control"), "application/json", json);
    ASSERT_EQ(answer.status, 200u) << answer.body;
  }
};

TEST_F(CatalogsGuiTest, FixedTablesOpenEveryCatalogWithoutAChosenContext) {
  openFixedTables();
  // The fixed tables are reached straight from the contexts screen, so no operational context has
  // been chosen.
  EXPECT_FALSE(store().selectedOperationalContext());
  // The four cards, top to bottom in table order.
  EXPECT_LT(topOf("states_catalog"), topOf("ler_catalog"));
  EXPECT_LT(topOf("ler_catalog"), topOf("operations_catalog"));
  EXPECT_LT(topOf("operations_catalog"), topOf("groups_flows_catalog"));
  // The groups-and-flows card is found by its key and must carry its title among its labels.
  EXPECT_TRUE(contains(textsOf("groups_flows_catalog"), "Grupos e Fluxos"));

  open("states_catalog", "/catalogs/states");
  // Before the first load the button asks to load and the hint is shown; after loading, the button
  // reads "Atualizar" and the hint is gone.
  EXPECT_EQ(widgetText("load_states"), "Carregar estados");
  EXPECT_EQ(widgetText("states_initial"), "Toque em Carregar estados para iniciar a consulta.");
  click("load_states");
  ASSERT_TRUE(waitForWidget("state_RA", 20s));
  EXPECT_EQ(widgetText("load_states"), "Atualizar");
  EXPECT_TRUE(isShown("states_source"));
  EXPECT_FALSE(isShown("states_initial"));
  // Draft: open, not final; a closing state the other way round.
  const std::vector<std::string> draft = textsOf("state_RA");
  EXPECT_TRUE(contains(draft, "Rascunho"));
  EXPECT_TRUE(contains(draft, "Código: RA"));
  EXPECT_TRUE(contains(draft, "Aberto: Sim"));
  EXPECT_TRUE(contains(draft, "Final: Não"));
  // At least one card must be a closing state, not open and final, as opposed to the draft above.
  bool someFinal = false;
  for (Gtk::Widget* card : dynamic_cast<Gtk::Container&>(requireWidget("states_list")).get_children()) {
    std::vector<std::string> texts;
    collectTexts(*card, texts);
    someFinal = someFinal || (contains(texts, "Aberto: Não") && contains(texts, "Final: Sim"));
  }
  EXPECT_TRUE(someFinal);
  // The states total counts the cards named state_ in the states list.
  expectAnnouncedTotal("states_total", dynamic_cast<Gtk::Container&>(requireWidget("states_list")), "state_");
  back("/catalogs");

  open("operations_catalog", "/catalogs/operations");
  EXPECT_EQ(widgetText("catalog_initial"), "Toque em Carregar operações para iniciar a consulta.");
  click("load_catalog");
  ASSERT_TRUE(waitForWidget("operation_R1", 20s));
  EXPECT_TRUE(isShown("operation_D15"));
  EXPECT_TRUE(contains(textsOf("operation_R1"), "Código: R1"));
  EXPECT_EQ(widgetText("load_catalog"), "Atualizar");
  EXPECT_FALSE(isShown("catalog_search")) << "only the LER codes are searched";
  expectAnnouncedTotal("catalog_total", *requireWidget("operation_R1").get_parent(), "operation_");
  back("/catalogs");

  open("groups_flows_catalog", "/catalogs/groups-flows");
  click("load_catalog");
  ASSERT_TRUE(waitForWidget("flow_OU", 20s));
  EXPECT_TRUE(isShown("group_RU"));
  EXPECT_EQ(widgetText("groups_section"), "Grupos");
  EXPECT_EQ(widgetText("flows_section"), "Fluxos");
  // Every group row sits above the flows heading, so the two sections keep their order on screen.
  EXPECT_LT(topOf("group_RA"), topOf("flows_section"));
  EXPECT_TRUE(contains(textsOf("flow_OU"), "Tipo: Fluxo"));
  EXPECT_TRUE(contains(textsOf("group_RU"), "Tipo: Grupo"));
  EXPECT_FALSE(isShown("groups_empty"));
  expectAnnouncedTotal("groups_total", *requireWidget("group_RU").get_parent(), "group_");
  expectAnnouncedTotal("flows_total", *requireWidget("flow_OU").get_parent(), "flow_");
  back("/catalogs");

  open("ler_catalog", "/catalogs/ler");
  EXPECT_EQ(widgetText("load_catalog"), "Pesquisar");
  // The LER page starts with a search button and no next button until a search has run.
  EXPECT_FALSE(isShown("next_catalog"));
}

TEST_F(CatalogsGuiTest, LerSearchWithoutAccentsPagesToTheEndAndBack) {
  openFixedTables();
  open("ler_catalog", "/catalogs/ler");
  // "residuo" matches the 82 descriptions that read "Resíduo(s)": four pages.
  search("  residuo ");
  ASSERT_TRUE(waitForText("catalog_total", "Total: 82"));
  EXPECT_EQ(widgetText("catalog_page"), "Página: 1");
  EXPECT_EQ(widgetText("catalog_page_size"), "Registos por página: 25");
  // On page 1 previous is disabled, while next is enabled because 82 rows fill more than one page.
  EXPECT_FALSE(requireWidget("previous_catalog").is_sensitive());
  ASSERT_TRUE(requireWidget("next_catalog").is_sensitive());
  EXPECT_TRUE(isShown("ler_01 01 01"));

  for (const char* page : {"Página: 2", "Página: 3", "Página: 4"}) {
    // Next is awaited before each click so that every click lands on an enabled button.
    ASSERT_TRUE(runUntil([] { return requireWidget("next_catalog").is_sensitive(); }, 20s));
    click("next_catalog");
    ASSERT_TRUE(waitForText("catalog_page", page));
  }
  // 82 rows at 25 per page: pages 1 to 3 hold 75 rows and page 4 the last 7, so next is disabled
  // on page 4.
  EXPECT_FALSE(requireWidget("next_catalog").is_sensitive());
  // Code 01 01 01 is on page 1 only, so it is gone on page 4.
  EXPECT_FALSE(isShown("ler_01 01 01"));
  ASSERT_TRUE(runUntil([] { return requireWidget("previous_catalog").is_sensitive(); }, 20s));
  click("previous_catalog");
  ASSERT_TRUE(waitForText("catalog_page", "Página: 3"));
  EXPECT_TRUE(requireWidget("next_catalog").is_sensitive());

  // A search the service would refuse is refused here, and the page stays as it was.
  search(std::string(201, 'a'));
  EXPECT_TRUE(waitForText("catalog_search_error",
                          "Pesquisa inválida: máximo de 200 caracteres, página entre 1 e 1.000.000 e tamanho entre 1 "
                          "e 200."));
  // A refused search leaves the page number where it was.
  EXPECT_EQ(widgetText("catalog_page"), "Página: 3");

  // The clear button empties the search entry; a search with no match then shows total 0 and the
  // empty text.
  click("clear_catalog_search");
  EXPECT_EQ(entryText("catalog_search"), "");
  search("zzzz");
  ASSERT_TRUE(waitForText("catalog_total", "Total: 0"));
  EXPECT_EQ(widgetText("catalog_empty"), "Não foram encontrados códigos LER.");
}

TEST_F(CatalogsGuiTest, ACompanySwitchLeavesTheCatalogForTheContextsWaitingForTheUser) {
  // Goes through the company choice and signs in to the second company before opening the LER
  // page.
  chooseSecondCompany();
  click(std::string("company_") + test::kSecondCompany);
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  ASSERT_TRUE(waitForWidget("fixed_tables"));
  click("fixed_tables");
  ASSERT_TRUE(waitForRoute("/catalogs"));
  open("ler_catalog", "/catalogs/ler");

  // Picks a company other than the selected one; `other` ends as the last such company in the
  // store's list.
  AccessContextPtr other;
  for (const AccessContextPtr& company : store().companies())
    if (company != store().selectedCompany()) other = company;
  ASSERT_TRUE(other);
  // Switching company straight in the store takes the open catalog back to the contexts route.
  store().select(other);
  ASSERT_TRUE(waitForRoute("/authorization/contexts"));
  // Manual recovery: the contexts wait for the user's button.
  ASSERT_TRUE(waitForWidget("load_authorized_contexts"));
  // The contexts are not loaded on their own, so no authorized context row is offered yet.
  EXPECT_FALSE(isShown("select_authorized_1"));
}

TEST_F(CatalogsGuiTest, CatalogNamesWithoutACompanyLeadToTheLogin) {
  // With nobody signed in, each catalog route name, even a sub-page, must end on the login.
  for (const char* name : {"/catalogs/ler", "/catalogs", "/catalogs/states"}) {
    SCOPED_TRACE(name);
    // The current login route is kept so the test can tell a new login route from the old one. A
    // stack of just "/" shows that the catalog route was not kept beneath it.
    const tk::Route* login = navigator().current();
    (void)navigator().pushNamed(name);
    // A new login route, alone on the stack.
    ASSERT_TRUE(runUntil(
        [&] { return navigator().current() != login && navigator().routeNames() == std::vector<std::string>{"/"}; },
        10s));
    ASSERT_TRUE(waitForWidget("login_submit"));
  }
}

// The pages' time limit shortened, so that a held answer runs it out quickly.
class CatalogsShortDeadlineGuiTest : public CatalogsGuiTest {
 protected:
  // With a 4-second limit, the delayed answer for the "falha.atraso" user runs the page's time out
  // well within the 30-second wait below.
  CatalogsShortDeadlineGuiTest() { _exchangeTimeout = 4s; }
};

TEST_F(CatalogsShortDeadlineGuiTest, FaultUsersSeeTheCatalogMessage) {
  struct Case {
    const char* user;
    const char* card;
    const char* route;
    const char* message;
  };
  const std::vector<Case> cases{
      {"falha.paginacao", "ler_catalog", "/catalogs/ler",
       "A resposta de códigos ler não corresponde ao contrato esperado."},
      {"falha.atraso", "operations_catalog", "/catalogs/operations", "A consulta demorou demasiado. Tente novamente."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    (void)navigator().pushNamedAndRemoveUntil("/", tk::Navigator::removeAll());
    ASSERT_TRUE(waitForWidget("login_submit"));
    // Both fault users sign in with the same password.
    openFixedTables(c.user, "falha.demo");
    open(c.card, c.route);
    click("load_catalog");
    // The expected message goes through tr, so it matches in whatever language the app is shown.
    ASSERT_TRUE(waitForText("catalog_message", tr(c.message), 30s));
    // Of these two cases, the retry button is expected only on the LER page; the timed-out
    // operations page shows its message without it.
    EXPECT_EQ(isShown("retry_catalog"), std::string(c.route) == "/catalogs/ler");
    EXPECT_FALSE(isShown("catalog_login"));
  }
}

TEST_F(CatalogsGuiTest, RetryWorksOnceTheFaultIsCleared) {
  // The fault is injected before signing in, so the first LER search fails; clearing it with
  // "none" lets the retry reach a total.
  control(std::string(R"({"fault":"wrongPagination","scope":"all","action":")") + kLerAction + "\"}");
  openFixedTables();
  open("ler_catalog", "/catalogs/ler");
  search("papel");
  ASSERT_TRUE(waitForText("catalog_message", tr("A resposta de códigos ler não corresponde ao contrato esperado.")));
  ASSERT_TRUE(isShown("retry_catalog"));
  control(R"({"fault":"none"})");
  click("retry_catalog");
  ASSERT_TRUE(runUntil([] { return isShown("catalog_total"); }, 20s));
  EXPECT_FALSE(isShown("catalog_message"));
  // A successful retry hides both the failure message and the retry button.
  EXPECT_FALSE(isShown("retry_catalog"));
}

// A session that expires while a catalog is open: besides its own message, the
// catalog offers the way back to the login.
TEST_F(CatalogsGuiTest, AnExpiredSessionOffersTheWayBackToTheLogin) {
  openFixedTables();
  open("states_catalog", "/catalogs/states");
  // Sessions expire after the page is open but before the load, so the load itself is refused.
  control(R"({"expireSessions":true})");
  click("load_states");
  ASSERT_TRUE(waitForText("states_message", tr("Não foi possível consultar os estados.")));
  ASSERT_TRUE(isShown("states_login"));
  // The login button signs out of the store and returns to the login route.
  click("states_login");
  ASSERT_TRUE(waitForRoute("/"));
  EXPECT_FALSE(store().isSignedIn());
}

// Screenshots for a person to look at (only with VDL_SCREENSHOT_DIR): the fixed
// tables, the states and a LER page in pt-PT light and en dark, and the LER page
// in de light, each at 800x600 and 1920x1080.
TEST_F(CatalogsGuiTest, Screenshots) {
  struct Size {
    int width;
    int height;
  };
  const std::vector<Size> sizes{{800, 600}, {1920, 1080}};
  const auto shoot = [&](const std::string& path) {
    // Every shot is taken at both sizes. The resize is awaited until the window really has that
    // size, and pending work is run so the screen is drawn.
    for (const Size size : sizes) {
      _window.resize(size.width, size.height);
      ASSERT_TRUE(runUntil([&] {
        return _window.get_allocated_width() == size.width && _window.get_allocated_height() == size.height;
      }));
      runPending();
      // A shot named "x" is saved as "x-800.png" and "x-1920.png".
      EXPECT_TRUE(saveScreenshot(_window, path + "-" + std::to_string(size.width) + ".png"));
    }
  };
  // Opens the LER page, searches "residuo" and waits for the first row before shooting.
  const auto lerPage = [&](const std::string& base) {
    open("ler_catalog", "/catalogs/ler");
    search("residuo");
    ASSERT_TRUE(runUntil([] { return isShown("ler_01 01 01"); }, 20s));
    shoot(base + "-ler");
  };
  // The fixed tables, states and LER shots are taken for each look, each pass signing in anew.
  forEachLook([&](const std::string& directory, const std::string& suffix) {
    openFixedTables();
    shoot(directory + "/fixed-tables-" + suffix);
    open("states_catalog", "/catalogs/states");
    click("load_states");
    ASSERT_TRUE(waitForWidget("state_RA", 20s));
    shoot(directory + "/states-" + suffix);
    back("/catalogs");
    lerPage(directory + "/" + suffix);
  });
  const char* directory = std::getenv("VDL_SCREENSHOT_DIR");
  // Without the screenshot directory, the German light pass is skipped.
  if (!directory) return;
  auto& settings = SettingsController::instance();
  tk::runUntilComplete(settings.setLanguage("de"));
  tk::runUntilComplete(settings.setTheme(tk::ThemeMode::light));
  (void)navigator().pushNamedAndRemoveUntil("/", tk::Navigator::removeAll());
  ASSERT_TRUE(waitForWidget("login_submit"));
  openFixedTables();
  lerPage(std::string(directory) + "/de-light");
  // The language goes back to pt-PT and the theme to system once the German shot is saved.
  tk::runUntilComplete(settings.setLanguage("pt-PT"));
  tk::runUntilComplete(settings.setTheme(tk::ThemeMode::system));
}

}  // namespace
}  // namespace vdl
