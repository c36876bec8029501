// The guide list and the guide detail through the real screens against the
// sandbox: loading, paging, the state and date filters (with the date picker),
// the hand-over to the detail and back, the route guards and a timeout.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <any>
#include <cstdlib>
#include <string>

#include "shared/widgets/translate.h"
#include "features/auth/gui/sandbox_app_fixture.h"
#include "features/guides/guide_detail_selection.h"
#include "model/session/memory_session_store.h"
#include "support/plain_https_client.h"
#include "toolkit/ui/date_picker.h"
#include "toolkit/ui/drop_down.h"

namespace vdl {
namespace {

using namespace std::chrono_literals;
using namespace tk::testing;

class GuidesGuiTest : public test::SandboxAppTest {
 protected:
  static bool pageShown() { return isShown("guides_pagination") || isShown("guides_message"); }
  static bool settled() { return requireWidget("load_guides").is_sensitive(); }
  // Presses a button that loads a page and waits for the page.
  static void loadBy(const std::string& key) {
    click(key);
    ASSERT_TRUE(runUntil([] { return settled() && pageShown(); }, 20s)) << key;
  }
  static std::string paginationText() { return isShown("guides_pagination") ? widgetText("guides_pagination") : ""; }
  static int cardCount() {
    int count = 0;
    for (Gtk::Widget* card : dynamic_cast<Gtk::Container&>(requireWidget("guide_cards")).get_children())
      if (card->get_visible()) ++count;
    return count;
  }
  static Gtk::Widget& firstCard(int skip = 0) {
    auto children = dynamic_cast<Gtk::Container&>(requireWidget("guide_cards")).get_children();
    return *children.at(static_cast<std::size_t>(skip));
  }
  // Picks a day of `year`/current month in the open date picker.
  static void pickDay(int year, int day) {
    ASSERT_TRUE(runUntil([] { return tk::currentDatePicker() != nullptr; }, 5s));
    Gtk::Window& picker = *tk::currentDatePicker();
    auto* spin = dynamic_cast<Gtk::SpinButton*>(findWidgetIn(picker, "vdl_date_picker_year"));
    ASSERT_NE(spin, nullptr);
    spin->set_value(year);
    runPending();
    click(*findWidgetIn(picker, "vdl_date_picker_day_" + std::to_string(day)));
    click(*findWidgetIn(picker, "vdl_date_picker_ok"));
    ASSERT_TRUE(runUntil([] { return tk::currentDatePicker() == nullptr; }, 5s));
  }
  MemorySessionStore& store() { return *app().sessions(); }

  // Pages from the first page to the last and back one, checking the badge.
  void pageThrough(int total) {
    loadBy("load_guides");
    EXPECT_EQ(paginationText(), tr(N_("Página ")) + "1" + tr(N_(" · Total: ")) + std::to_string(total));
    EXPECT_EQ(cardCount(), 25);
    EXPECT_FALSE(requireWidget("previous_guides").is_sensitive());
    const int last = (total + 24) / 25;
    for (int page = 2; page <= last; ++page) loadBy("next_guides");
    EXPECT_EQ(paginationText(), tr(N_("Página ")) + std::to_string(last) + tr(N_(" · Total: ")) + std::to_string(total));
    EXPECT_EQ(cardCount(), total - 25 * (last - 1));
    EXPECT_FALSE(requireWidget("next_guides").is_sensitive());
    loadBy("previous_guides");
    EXPECT_EQ(cardCount(), 25);
  }
};

TEST_F(GuidesGuiTest, ProducerPagesFiltersAndOpensDetails) {
  openProducerGuides();
  EXPECT_EQ(widgetText("current_guide_profile"), tr("Produtor"));
  loadBy("load_guides");
  const std::string first = paginationText();
  pageThrough(std::stoi(first.substr(first.rfind(' ') + 1)));

  // A range of dates through the date picker, then a state through the drop-down,
  // in the filter panel opened as a user opens it.
  dynamic_cast<Gtk::Expander&>(requireWidget("guide_filters")).set_expanded(true);
  click("load_filter_states");
  const auto stateList = [] { return dynamic_cast<tk::DropDown*>(findWidget("filter_state")); };
  ASSERT_TRUE(runUntil([&] { return stateList() && stateList()->itemCount() > 1; }, 20s));
  EXPECT_EQ(stateList()->selectedKey(), std::optional<std::string>(""));
  click("filter_from");
  pickDay(2024, 1);
  click("filter_to");
  pickDay(2025, 28);
  EXPECT_NE(widgetText("filter_from").find("/2024"), std::string::npos);
  EXPECT_NE(widgetText("filter_to").find("28/"), std::string::npos);
  loadBy("apply_guide_filters");
  EXPECT_NE(widgetText("guide_filters_subtitle").find("2024-"), std::string::npos);
  EXPECT_TRUE(isShown("guides_pagination"));
  stateList()->set_active(1);  // the first loaded state, as a user picks it
  ASSERT_TRUE(runUntil([&] { return stateList() && stateList()->selectedKey().value_or("") != ""; }, 5s));
  const std::string code = *stateList()->selectedKey();
  loadBy("apply_guide_filters");
  EXPECT_NE(widgetText("guide_filters_subtitle").find(code), std::string::npos);
  EXPECT_TRUE(isShown("guides_pagination") || isShown("guides_empty"));

  // Back to every guide, then the detail of one row, back, and another row.
  loadBy("clear_guide_filters");
  EXPECT_EQ(widgetText("guide_filters_subtitle"), tr("Sem filtros aplicados"));
  click(firstCard());
  ASSERT_TRUE(waitForRoute("/producer/guides/detail"));
  ASSERT_TRUE(runUntil([] { return isShown("guide_section_1"); }, 20s));
  EXPECT_TRUE(isShown("guide_section_2"));
  EXPECT_EQ(widgetText("current_guide_profile"), tr("Produtor"));
  const std::any selection = navigator().current()->arguments();
  pressKey(_window, GDK_KEY_Left, GDK_MOD1_MASK);
  ASSERT_TRUE(waitForRoute("/producer/guides"));
  ASSERT_TRUE(runUntil([] { return firstCard(1).is_sensitive(); }, 5s));

  // The same selection a second time: a redirect to the guide list.
  (void)navigator().pushNamed("/producer/guides/detail", selection);
  const std::vector<std::string> redirected{"/producer", "/producer/guides", "/producer/guides"};
  ASSERT_TRUE(runUntil([&] { return navigator().routeNames() == redirected; }, 10s));
  EXPECT_FALSE(std::any_cast<GuideDetailSelectionPtr>(selection)->valid());
  EXPECT_FALSE(isShown("guide_section_1"));
}

TEST_F(GuidesGuiTest, TransporterManagerPagesAndOpensADetail) {
  openManagerGuides();
  EXPECT_EQ(widgetText("current_guide_profile"), tr("Transportador — Gestor"));
  pageThrough(85);
  click(firstCard(3));
  ASSERT_TRUE(waitForRoute("/transporter/manager/guides/detail"));
  ASSERT_TRUE(runUntil([] { return isShown("guide_section_1"); }, 20s));
  pressKey(_window, GDK_KEY_Left, GDK_MOD1_MASK);
  ASSERT_TRUE(waitForRoute("/transporter/manager/guides"));
  ASSERT_TRUE(runUntil([] { return firstCard(4).is_sensitive(); }, 5s));
  click(firstCard(4));
  ASSERT_TRUE(waitForRoute("/transporter/manager/guides/detail"));
  ASSERT_TRUE(runUntil([] { return isShown("guide_section_1"); }, 20s));
}

// The list by mouse and keyboard alone: a double-click on the pager pages once
// and never opens the card the new page puts under the pointer; a held Enter
// pages once; focus stays on the pager (or the first card once it is
// disabled) and comes back to the opened card; the closed filter panel holds
// no tab stop; picking a state by keyboard keeps focus on the same list.
TEST_F(GuidesGuiTest, PagingActsOncePerGestureAndFocusStaysWhereTheUserIs) {
  openManagerGuides();
  loadBy("load_guides");
  auto& filters = dynamic_cast<Gtk::Expander&>(requireWidget("guide_filters"));
  ASSERT_FALSE(filters.get_expanded());
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(filters.gobj()))), tr("Filtros").c_str());
  Gtk::Widget& panel = *filters.get_child();
  EXPECT_FALSE(panel.get_visible());
  // Tab goes round the whole window without entering the closed panel.
  filters.grab_focus();
  for (int tab = 0; tab < 60; ++tab) {
    pressKey(_window, GDK_KEY_Tab);
    Gtk::Widget* focus = _window.get_focus();
    ASSERT_FALSE(focus && focus->is_ancestor(panel)) << "tab stop in the closed panel: " << focus->get_name();
  }

  clickWithPointer("next_guides", 2, 200ms);
  ASSERT_TRUE(runUntil([] { return settled() && pageShown(); }, 20s));
  runFor(300ms);
  EXPECT_EQ(currentRoute(), "/transporter/manager/guides") << "the second click opened a card";
  EXPECT_EQ(paginationText(), tr(N_("Página ")) + "2" + tr(N_(" · Total: ")) + "85");

  Gtk::Widget& next = requireWidget("next_guides");
  next.grab_focus();
  for (int repeat = 0; repeat < 6; ++repeat) {
    keyDown(_window, GDK_KEY_Return);
    runFor(40ms);
  }
  keyUp(_window, GDK_KEY_Return);
  ASSERT_TRUE(runUntil([] { return settled() && pageShown(); }, 20s));
  runFor(300ms);
  EXPECT_EQ(paginationText(), tr(N_("Página ")) + "3" + tr(N_(" · Total: ")) + "85") << "held Enter";
  EXPECT_EQ(_window.get_focus(), &next);

  // The last page disables "Próxima": its first card takes focus.
  pressKey(_window, GDK_KEY_Return);
  ASSERT_TRUE(runUntil([] { return settled() && paginationText().find(" 4") != std::string::npos; }, 20s));
  ASSERT_TRUE(runUntil([&] { return _window.get_focus() == &firstCard(); }, 5s))
      << (_window.get_focus() ? _window.get_focus()->get_name() : "no focus");

  pressKey(_window, GDK_KEY_Return);
  ASSERT_TRUE(waitForRoute("/transporter/manager/guides/detail"));
  ASSERT_TRUE(runUntil([] { return isShown("guide_section_1"); }, 20s));
  pressKey(_window, GDK_KEY_Left, GDK_MOD1_MASK);
  ASSERT_TRUE(waitForRoute("/transporter/manager/guides"));
  EXPECT_TRUE(runUntil([&] { return _window.get_focus() == &firstCard(); }, 5s)) << "focus after back";

  filters.set_expanded(true);
  EXPECT_TRUE(panel.get_visible());
  click("load_filter_states");
  auto* states = dynamic_cast<tk::DropDown*>(findWidget("filter_state"));
  ASSERT_NE(states, nullptr);
  ASSERT_TRUE(runUntil([&] { return states->itemCount() > 1 && states->is_sensitive(); }, 20s));
  states->grab_focus();
  ASSERT_TRUE(_window.get_focus() && (_window.get_focus() == states || _window.get_focus()->is_ancestor(*states)));
  pressKey(_window, GDK_KEY_Down);
  runFor(200ms);
  EXPECT_NE(states->selectedKey().value_or(""), "") << "Down picks the first state";
  EXPECT_EQ(findWidget("filter_state"), states) << "the list was rebuilt";
  EXPECT_TRUE(_window.get_focus() && (_window.get_focus() == states || _window.get_focus()->is_ancestor(*states)))
      << "focus left the list";
}

TEST_F(GuidesGuiTest, AnotherProfilesListRedirectsAndCreateGuideKeepsItsMessage) {
  openProducerGuides();
  pressKey(_window, GDK_KEY_Left, GDK_MOD1_MASK);
  ASSERT_TRUE(waitForRoute("/producer"));
  click("create_guide");
  EXPECT_TRUE(runUntil([] { return widgetText("vdl_message_text") == tr("A criação local da guia está em preparação."); }));
  (void)navigator().pushNamed("/recipient/guides");
  ASSERT_TRUE(runUntil([&] { return currentRoute() == "/authorization/contexts"; }, 20s));
  ASSERT_TRUE(waitForWidget("authorized_initial")) << "manual recovery waits for the user";
}

// The pages' time limit shortened, so that a held answer runs it out quickly.
class GuidesShortDeadlineGuiTest : public GuidesGuiTest {
 protected:
  GuidesShortDeadlineGuiTest() { _exchangeTimeout = 4s; }
};

TEST_F(GuidesShortDeadlineGuiTest, ATimeoutShowsItsMessageAndRetryLoadsThePageThatFailed) {
  openProducerGuides();
  loadBy("load_guides");
  test::PlainHttpsClient http;
  ASSERT_EQ(http.post(_sandbox->url("/control"), "application/json",
                      R"({"fault":"delay","seconds":20,"scope":"next","operation":"Mob"})")
                .status,
            200U);
  click("next_guides");
  ASSERT_TRUE(runUntil([] { return isShown("guides_message"); }, 30s));
  EXPECT_EQ(widgetText("guides_message"), tr("A consulta de guias demorou demasiado."));
  EXPECT_EQ(widgetText("load_guides"), tr("Tentar novamente"));
  loadBy("load_guides");
  EXPECT_EQ(paginationText().rfind(tr(N_("Página ")) + "2", 0), 0u) << paginationText();
}

// A session that expires while the list is open: paging and the detail say so
// and offer the way back to the login besides the retry.
TEST_F(GuidesGuiTest, AnExpiredSessionOffersTheWayBackToTheLogin) {
  openProducerGuides();
  loadBy("load_guides");
  EXPECT_FALSE(isShown("guides_login"));
  test::PlainHttpsClient http;
  ASSERT_EQ(http.post(_sandbox->url("/control"), "application/json", R"({"expireSessions":true})").status, 200U);

  click(firstCard());
  ASSERT_TRUE(waitForRoute("/producer/guides/detail"));
  ASSERT_TRUE(runUntil([] { return isShown("guide_detail_login"); }, 20s));
  EXPECT_TRUE(isShown("retry_guide_detail"));
  pressKey(_window, GDK_KEY_Left, GDK_MOD1_MASK);
  ASSERT_TRUE(waitForRoute("/producer/guides"));

  loadBy("next_guides");
  EXPECT_EQ(widgetText("guides_message"), tr("A sessão não está válida. Entre novamente."));
  EXPECT_EQ(widgetText("load_guides"), tr("Tentar novamente"));
  ASSERT_TRUE(isShown("guides_login"));
  click("guides_login");
  ASSERT_TRUE(waitForRoute("/"));
  EXPECT_FALSE(store().isSignedIn());
  EXPECT_EQ(navigator().routeNames(), std::vector<std::string>{"/"});
}

// Pictures of the list (filters open, a page, the empty page, a failure) and of
// a detail, at 800x600 and 1920x1080, only when asked for with VDL_SCREENSHOT_DIR;
// the list once more in German light, whose longer labels clip first.
TEST_F(GuidesGuiTest, Screenshots) {
  const auto takeAll = [this](const std::string& directory, const std::string& suffix, bool withDetail) {
    for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1920, 1080}}) {
      const std::string size = std::to_string(width) + "x" + std::to_string(height);
      const auto shot = [&](const std::string& name) {
        runFor(300ms);
        EXPECT_TRUE(saveScreenshot(_window, directory + "/guides-" + name + "-" + size + "-" + suffix + ".png"));
      };
      _window.resize(width, height);
      (void)navigator().pushNamedAndRemoveUntil("/", tk::Navigator::removeAll());
      ASSERT_TRUE(waitForWidget("login_submit"));
      openProducerGuides();
      loadBy("load_guides");
      shot("page");
      dynamic_cast<Gtk::Expander&>(requireWidget("guide_filters")).set_expanded(true);
      click("load_filter_states");
      ASSERT_TRUE(runUntil([] { return requireWidget("load_filter_states").is_sensitive(); }, 20s));
      click("filter_from");
      pickDay(2026, 1);
      loadBy("apply_guide_filters");
      shot("filters-empty");
      test::PlainHttpsClient http;
      ASSERT_EQ(http.post(_sandbox->url("/control"), "application/json",
                          R"({"fault":"http500","scope":"next","operation":"Mob"})").status, 200U);
      loadBy("clear_guide_filters");
      shot("failure");
      if (withDetail) {
        loadBy("load_guides");
        click(firstCard());
        ASSERT_TRUE(runUntil([] { return isShown("guide_section_1"); }, 20s));
        shot("detail");
      }
      store().clear();
    }
  };
  forEachLook([&](const std::string& directory, const std::string& suffix) { takeAll(directory, suffix, true); });
  const char* directory = std::getenv("VDL_SCREENSHOT_DIR");
  if (directory && !HasFatalFailure()) {
    auto& settings = SettingsController::instance();
    tk::runUntilComplete(settings.setLanguage("de"));
    tk::runUntilComplete(settings.setTheme(tk::ThemeMode::light));
    takeAll(directory, "de-light", false);
    tk::runUntilComplete(settings.setLanguage("pt-PT"));
    tk::runUntilComplete(settings.setTheme(tk::ThemeMode::system));
  }
  _window.resize(1024, 720);
}

}  // namespace
}  // namespace vdl
