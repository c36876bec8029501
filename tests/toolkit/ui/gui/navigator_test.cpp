/*
 * Tests a page stack in which routes are made by name through a generate callback, with a fallback
 * for unknown names; each route builds a TestPage that records disposal, destruction, pop
 * questions and presses in one shared Counters. The fixture places the navigator's widget in a
 * shown window. Tests push, replace and pop routes, and await push results as coroutines that
 * complete on a later main-loop turn. Back is driven by keys, mouse button 8 and the app-bar
 * button. Other tests cover guards that refuse a pop, input carried over page changes, focus
 * restored on return, access keys and accessible name notifications.
 */
#include "toolkit/ui/navigator.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include <chrono>
#include <optional>
#include <set>

#include "toolkit/core/awaitables.h"
#include "toolkit/ui/access_keys.h"
#include "toolkit/core/task.h"
#include "toolkit/ui/page.h"
#include "toolkit/ui/scaffold.h"
#include "toolkit/ui/testing/gui_driver.h"

namespace vdl::tk {
namespace {

using namespace std::chrono_literals;
using testing::click;
using testing::clickWithPointer;
using testing::keyDown;
using testing::keyUp;
using testing::findWidget;
using testing::isShown;
using testing::pressKey;
using testing::pressMouseButton;
using testing::runPending;
using testing::runUntil;

// Shared by every page of one test: disposed and destroyed count controller disposals and page
// destructors, asked counts pop questions, pressed counts Count clicks, and allowPop is the answer
// the guarded page gives.
struct Counters {
  int disposed = 0;
  int destroyed = 0;
  int asked = 0;
  int pressed = 0;
  bool allowPop = true;
};

// Holds a reference into Counters, so it must not outlive the fixture; the tests expect dispose to
// run when its page leaves the stack.
struct Controller {
  int& disposed;
  void dispose() { ++disposed; }
};

// A page as the application builds them: a scaffold with a title, a field, a
// button that pops its own route, a button that counts its presses, and a
// controller it owns.
class TestPage : public Page {
 public:
  // Widget names carry the route key, for example "pop:/a", so the driver can find each page's
  // controls; pages of the unknown route use "unknown" instead.
  TestPage(Route& route, Counters& counters, const std::string& key) : _counters(counters) {
    set_name("page:" + key);
    auto& scaffold = *Gtk::make_managed<Scaffold>();
    scaffold.appBar().setTitle(route.name());
    auto& box = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    auto& entry = *Gtk::make_managed<Gtk::Entry>();
    entry.set_name("entry:" + key);
    auto& pop = *Gtk::make_managed<Gtk::Button>("Pop");
    pop.set_name("pop:" + key);
    // Pops through the navigator found from the page itself, with a string result, from inside
    // this button's own handler.
    pop.signal_clicked().connect([this] { Navigator::of(*this).pop(std::string("from button")); });
    auto& count = *Gtk::make_managed<Gtk::Button>("Count");
    count.set_name("count:" + key);
    // Captures counters by reference, as _counters does, so both rely on the fixture outliving
    // every page.
    count.signal_clicked().connect([&counters] { ++counters.pressed; });
    box.pack_start(entry, Gtk::PACK_SHRINK);
    box.pack_start(pop, Gtk::PACK_SHRINK);
    box.pack_start(count, Gtk::PACK_SHRINK);
    box.show_all();
    scaffold.setBody(box);
    add(scaffold);
    scaffold.show();
    // The tests expect dispose to run as soon as the page leaves, and the destructor only on a
    // later turn.
    own(std::make_shared<Controller>(Controller{counters.disposed}));
    // "/guarded" answers at once with allowPop; "/slow" waits 50 ms and then always agrees; every
    // other route sets no handler and pops at once.
    if (route.name() == "/guarded") {
      setWillPop([&counters]() -> Task<bool> {
        ++counters.asked;
        co_return counters.allowPop;
      });
    } else if (route.name() == "/slow") {
      setWillPop([&counters]() -> Task<bool> {
        ++counters.asked;
        co_await delay(50ms);
        co_return true;
      });
    }
  }
  // Counts destruction of the page object, separately from disposal.
  ~TestPage() override { ++_counters.destroyed; }

 private:
  Counters& _counters;
};

// Names the generate callback accepts; any other name makes it return null.
const std::set<std::string> kKnownRoutes = {"/", "/a", "/b", "/c", "/d", "/guarded", "/slow"};

class NavigatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Navigator::Options options;
    // A null route here hands the name to onUnknownRoute.
    options.onGenerateRoute = [this](const RouteSettings& settings) -> RoutePtr {
      if (!kKnownRoutes.contains(settings.name)) return nullptr;
      return Route::create(settings, [this](Route& route) {
        return std::make_unique<TestPage>(route, counters, route.name());
      });
    };
    options.onUnknownRoute = [this](const RouteSettings& settings) {
      return Route::create(settings, [this](Route& route) {
        return std::make_unique<TestPage>(route, counters, "unknown");
      });
    };
    // Options are moved into the navigator, and their callbacks capture this, so the fixture must
    // outlive the navigator.
    navigator = std::make_unique<Navigator>(std::move(options));
    window.set_default_size(640, 480);
    window.add(navigator->widget());
    navigator->widget().show();
    window.show();
    ASSERT_TRUE(runUntil([this] { return window.get_mapped(); }));
  }

  // Destroys the navigator first, then runs pending main-loop work, so page destruction deferred
  // to a later turn happens while counters still exist.
  void TearDown() override {
    navigator.reset();
    runPending();
  }

  std::vector<std::string> names() const { return navigator->routeNames(); }

  // Declared before the navigator, so it outlives the pages that refer to it.
  Counters counters;
  Gtk::Window window;
  std::unique_ptr<Navigator> navigator;
};

// Awaits a push's result into `out` (resumed on a later main-loop turn).
Task<void> awaitResult(Pending<std::any> pending, std::optional<std::any>& out) { out = co_await pending; }

TEST_F(NavigatorTest, ShowsTheInitialRouteAndUnknownNamesGoToTheUnknownRoute) {
  // The default initial route is "/", and a lone route cannot be popped.
  EXPECT_EQ(names(), std::vector<std::string>{"/"});
  EXPECT_TRUE(isShown("page:/"));
  EXPECT_FALSE(navigator->canPop());

  // "/nowhere" is unknown, so the unknown route builds the page while the route keeps the pushed
  // name and the int argument; argumentAs returns null for a type that does not match.
  navigator->pushNamed("/nowhere", 7);
  EXPECT_EQ(names(), (std::vector<std::string>{"/", "/nowhere"}));
  EXPECT_TRUE(isShown("page:unknown"));
  EXPECT_FALSE(isShown("page:/"));
  ASSERT_NE(navigator->current(), nullptr);
  ASSERT_NE(navigator->current()->argumentAs<int>(), nullptr);
  EXPECT_EQ(*navigator->current()->argumentAs<int>(), 7);
  EXPECT_EQ(navigator->current()->argumentAs<std::string>(), nullptr);
}

TEST(NavigatorWithoutRoutesTest, AnUnknownNameWithoutAnUnknownRouteIsAnError) {
  Navigator::Options options;
  // An empty initial route leaves the stack empty; with no route callbacks, a push throws and
  // leaves the stack unchanged.
  options.initialRoute = "";
  Navigator navigator(std::move(options));
  EXPECT_TRUE(navigator.routeNames().empty());
  EXPECT_THROW(navigator.pushNamed("/x"), std::invalid_argument);
  EXPECT_TRUE(navigator.routeNames().empty());
}

TEST_F(NavigatorTest, PushCompletesWithTheResultItIsPoppedWith) {
  std::optional<std::any> result;
  // The push returns a pending result that the coroutine stores into result when it resumes.
  spawn(awaitResult(navigator->pushNamed("/a", std::string("argument")), result));
  EXPECT_EQ(names(), (std::vector<std::string>{"/", "/a"}));
  Gtk::Widget& entry = testing::requireWidget("entry:/a");
  // Route::of and Navigator::of find the route and the navigator from any widget inside the page.
  ASSERT_NE(Route::of(entry), nullptr);
  EXPECT_EQ(*Route::of(entry)->argumentAs<std::string>(), "argument");
  EXPECT_EQ(&Navigator::of(entry), navigator.get());
  EXPECT_TRUE(navigator->isCurrent(*Route::of(entry)));

  navigator->pop(std::string("done"));
  EXPECT_EQ(names(), std::vector<std::string>{"/"});
  EXPECT_FALSE(result.has_value()) << "results arrive on a later main-loop turn";
  ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
  EXPECT_EQ(std::any_cast<std::string>(*result), "done");
}

TEST_F(NavigatorTest, APageLeavesAtOnceAndIsDestroyedOnTheNextTurnEvenFromItsOwnHandler) {
  navigator->pushNamed("/a");
  runPending();
  EXPECT_EQ(counters.disposed, 0);

  click("pop:/a");  // the page pops itself from inside its button's handler
  EXPECT_EQ(names(), std::vector<std::string>{"/"});
  // Disposal happens during the pop; destruction of the page object waits for a later turn.
  EXPECT_EQ(counters.disposed, 1);
  ASSERT_TRUE(runUntil([&] { return counters.destroyed == 1; }));
  EXPECT_TRUE(isShown("page:/"));
}

TEST_F(NavigatorTest, ReplacementCompletesTheReplacedPushWithTheGivenResult) {
  std::optional<std::any> replaced;
  spawn(awaitResult(navigator->pushNamed("/a"), replaced));
  // The third argument is the result delivered to the replaced "/a" push; "/a" is disposed at once
  // and "/b" takes its place.
  navigator->pushReplacementNamed("/b", {}, std::string("replaced"));
  EXPECT_EQ(names(), (std::vector<std::string>{"/", "/b"}));
  EXPECT_EQ(counters.disposed, 1);
  ASSERT_TRUE(runUntil([&] { return replaced.has_value(); }));
  EXPECT_EQ(std::any_cast<std::string>(*replaced), "replaced");
  EXPECT_TRUE(isShown("page:/b"));
}

TEST_F(NavigatorTest, PushAndRemoveUntilKeepsWhatThePredicateKeeps) {
  std::optional<std::any> removed;
  navigator->pushNamed("/a");
  spawn(awaitResult(navigator->pushNamed("/b"), removed));
  navigator->pushNamed("/c");

  // Removes routes from the top until the predicate holds, so "/c" and "/b" go and "/a" stays
  // below "/d"; the "/b" push completes with an empty std::any.
  navigator->pushNamedAndRemoveUntil("/d", [](const Route& route) { return route.name() == "/a"; });
  EXPECT_EQ(names(), (std::vector<std::string>{"/", "/a", "/d"}));
  ASSERT_TRUE(runUntil([&] { return removed.has_value(); }));
  EXPECT_FALSE(removed->has_value()) << "a route removed without a result completes empty";

  // removeAll drops every route, including the old "/", before the new "/" is pushed.
  navigator->pushNamedAndRemoveUntil("/", Navigator::removeAll());
  EXPECT_EQ(names(), std::vector<std::string>{"/"});
  EXPECT_FALSE(navigator->canPop());
  // Two routes removed by the first call and three by the second make five.
  EXPECT_EQ(counters.disposed, 5);  // "/", "/a", "/b", "/c", "/d"
  // Alt+Left with a single route does nothing.
  pressKey(window, GDK_KEY_Left, GDK_MOD1_MASK);
  runPending();
  EXPECT_EQ(names(), std::vector<std::string>{"/"}) << "nothing is left to go back to";
}

// triggerName indexes its names by this enum's values, so both lists must stay in the same order.
enum class BackTrigger { altLeft, backKey, mouseBackButton, appBarBackButton };

class BackActionTest : public NavigatorTest, public ::testing::WithParamInterface<BackTrigger> {
 protected:
  void triggerBack() {
    switch (GetParam()) {
      case BackTrigger::backKey:
        pressKey(window, GDK_KEY_Back);
        break;
      case BackTrigger::altLeft:
        pressKey(window, GDK_KEY_Left, GDK_MOD1_MASK);
        break;
      case BackTrigger::mouseBackButton:
        pressMouseButton(window, 8);
        break;
      case BackTrigger::appBarBackButton:
        click("app_bar_back");
        break;
    }
  }
};

TEST_P(BackActionTest, PopsUnlessThePageRefuses) {
  EXPECT_FALSE(isShown("app_bar_back")) << "the first route offers no back button";
  navigator->pushNamed("/a");
  navigator->pushNamed("/guarded");
  runPending();
  EXPECT_TRUE(isShown("app_bar_back"));

  counters.allowPop = false;
  // A refusal keeps the stack as it is and asks the guard only once.
  triggerBack();
  runPending();
  EXPECT_EQ(counters.asked, 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"/", "/a", "/guarded"}));

  counters.allowPop = true;
  triggerBack();
  // With allowPop true, the guard is asked again and "/guarded" goes.
  ASSERT_TRUE(runUntil([&] { return names().size() == 2; }));
  EXPECT_EQ(counters.asked, 2);

  triggerBack();  // a page without a handler goes at once
  ASSERT_TRUE(runUntil([&] { return names().size() == 1; }));
  EXPECT_TRUE(isShown("page:/"));
}

std::string triggerName(const ::testing::TestParamInfo<BackTrigger>& info) {
  // Indexed by enum value: altLeft 0, backKey 1, mouseBackButton 2, appBarBackButton 3.
  constexpr const char* kNames[] = {"AltLeft", "BackKey", "MouseBackButton", "AppBarBackButton"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryTrigger, BackActionTest,
                         ::testing::Values(BackTrigger::altLeft, BackTrigger::backKey, BackTrigger::mouseBackButton,
                                           BackTrigger::appBarBackButton),
                         triggerName);

TEST_F(NavigatorTest, OtherKeysAndAFocusedFieldDoNotTriggerBack) {
  navigator->pushNamed("/a");
  runPending();
  // Plain Left, Escape with or without Ctrl, and mouse button 9 are all expected to leave the
  // stack alone.
  pressKey(window, GDK_KEY_Left);
  pressKey(window, GDK_KEY_Escape);
  pressKey(window, GDK_KEY_Escape, GDK_CONTROL_MASK);
  pressMouseButton(window, 9);
  runPending();
  EXPECT_EQ(names(), (std::vector<std::string>{"/", "/a"})) << "Escape belongs to popups and dialogs";

  // A focused text entry does not stop Alt+Left from going back.
  testing::requireWidget("entry:/a").grab_focus();
  pressKey(window, GDK_KEY_Left, GDK_MOD1_MASK);
  ASSERT_TRUE(runUntil([&] { return names().size() == 1; })) << "Alt+Left goes back from inside a field";
}

TEST_F(NavigatorTest, ABackActionWhileThePageIsStillDecidingIsIgnored) {
  navigator->pushNamed("/a");
  navigator->pushNamed("/slow");
  std::optional<bool> first;
  std::optional<bool> second;
  auto track = [](Pending<bool> pending, std::optional<bool>& out) -> Task<void> { out = co_await pending; };
  // Both calls start before the slow guard's 50 ms delay ends; the first pops and completes true,
  // and the second completes false without asking the guard again.
  spawn(track(navigator->maybePop(), first));
  spawn(track(navigator->maybePop(), second));
  ASSERT_TRUE(runUntil([&] { return first.has_value() && second.has_value(); }));
  EXPECT_TRUE(*first);
  EXPECT_FALSE(*second);
  EXPECT_EQ(counters.asked, 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"/", "/a"}));
}

TEST_F(NavigatorTest, ARouteIsCurrentOnlyOnTop) {
  Gtk::Entry outside;
  // For a widget outside any navigator, maybeOf returns null and of throws logic_error.
  EXPECT_EQ(Navigator::maybeOf(outside), nullptr);
  EXPECT_THROW(Navigator::of(outside), std::logic_error);

  const Route& first = *navigator->current();
  EXPECT_TRUE(first.isCurrent());
  EXPECT_TRUE(first.isFirst());
  navigator->pushNamed("/a");
  EXPECT_FALSE(navigator->isCurrent(first));
  EXPECT_TRUE(navigator->current()->isCurrent());
  EXPECT_FALSE(navigator->current()->isFirst());
  navigator->pop();
  EXPECT_TRUE(navigator->isCurrent(first));
}

// Every page has its "Pop" button in the same place, so input that outlives a
// page change lands on the same control of the next page.
TEST_F(NavigatorTest, TheSecondClickOfADoubleClickDoesNotReachTheNextPage) {
  navigator->pushNamed("/a");
  navigator->pushNamed("/b");
  runPending();
  // Two quick pointer clicks: the first pops "/b", and the second lands on the Pop button of "/a"
  // in the same place and is swallowed.
  clickWithPointer("pop:/b", 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"/", "/a"})) << "only the first click acted";

  // Quick clicks still continue that gesture; a click after a pause is a new
  // one and acts as usual.
  clickWithPointer("pop:/a", 2, 700ms);
  // The first click pops "/a"; the second lands on the Pop button of "/", which cannot pop the
  // only route, so one route remains.
  EXPECT_EQ(names(), std::vector<std::string>{"/"});
}

TEST_F(NavigatorTest, AKeyHeldOverAPageChangeDoesNotActOnTheNextPage) {
  navigator->pushNamed("/a");
  navigator->pushNamed("/b");
  runPending();
  testing::requireWidget("pop:/b").grab_focus();
  keyDown(window, GDK_KEY_Return);  // the button activates while the key is down
  ASSERT_TRUE(runUntil([&] { return names().size() == 2; }));

  testing::requireWidget("pop:/a").grab_focus();
  keyDown(window, GDK_KEY_Return);  // auto-repeat of the same press
  keyUp(window, GDK_KEY_Return);    // a button activated by Enter clicks on the release
  runPending();
  // The repeat and the release after the page change do not pop "/a".
  EXPECT_EQ(names(), (std::vector<std::string>{"/", "/a"}));

  pressKey(window, GDK_KEY_Return);  // a fresh press acts
  ASSERT_TRUE(runUntil([&] { return names().size() == 1; }));
}

// A button that starts a request (or refills the list under the pointer) acts
// once per gesture: the later clicks of a double or triple click and the
// auto-repeat of a held Enter are swallowed; a text field still repeats keys.
TEST_F(NavigatorTest, AButtonActsOncePerMultiClickAndPerHeldKey) {
  navigator->pushNamed("/a");
  runPending();
  // A double click counts once and a triple click once more; a 1000 ms gap makes two clicks
  // separate and adds two, for a total of 4.
  clickWithPointer("count:/a", 2);
  EXPECT_EQ(counters.pressed, 1) << "double-click";
  testing::runFor(1000ms);  // each gesture after a pause, or it continues the one before
  clickWithPointer("count:/a", 3);
  EXPECT_EQ(counters.pressed, 2) << "triple-click";
  testing::runFor(1000ms);
  clickWithPointer("count:/a", 2, 1000ms);
  EXPECT_EQ(counters.pressed, 4) << "two separate clicks";

  testing::requireWidget("count:/a").grab_focus();
  // Four key-downs without a release stand for one held Enter, counted once on release, for a
  // total of 5.
  for (int repeat = 0; repeat < 4; ++repeat) {
    keyDown(window, GDK_KEY_Return);
    testing::runFor(30ms);
  }
  keyUp(window, GDK_KEY_Return);
  testing::runFor(300ms);  // a button activated by Enter clicks after a short press
  EXPECT_EQ(counters.pressed, 5) << "held Enter";

  auto& entry = dynamic_cast<Gtk::Entry&>(testing::requireWidget("entry:/a"));
  entry.grab_focus();
  // In the entry, each repeated key-down inserts a space.
  for (int repeat = 0; repeat < 3; ++repeat) keyDown(window, GDK_KEY_space);
  keyUp(window, GDK_KEY_space);
  EXPECT_EQ(entry.get_text(), "   ") << "a held key still types in a field";
}

TEST_F(NavigatorTest, BackFocusesTheControlThatOpenedThePage) {
  navigator->pushNamed("/a");
  runPending();
  Gtk::Widget& count = testing::requireWidget("count:/a");
  count.grab_focus();
  // Disabled while the page it opened is shown, as a card is.
  count.set_sensitive(false);
  navigator->pushNamed("/b");
  runPending();
  // Waits until focus has moved into the "/b" page.
  ASSERT_TRUE(runUntil([&] { return window.get_focus() && window.get_focus()->is_ancestor(*findWidget("page:/b")); }));
  navigator->pop();
  ASSERT_TRUE(runUntil([&] { return findWidget("page:/b") == nullptr; }));
  runPending();  // the back navigation settles focus once the page is shown
  // Re-enabled only after the pop, so focus has to wait for this button rather than go elsewhere.
  count.set_sensitive(true);
  EXPECT_TRUE(runUntil([&] { return window.get_focus() == &count; })) << "not the page's first control";
}

// Three buttons that would all answer Alt+A get distinct letters, word starts
// first; a text that changes later (a new language) is assigned again.
TEST_F(NavigatorTest, AccessKeysAreUniqueOnAPage) {
  navigator->pushNamed("/a");
  runPending();
  // The body box of "/a", where the new buttons join the existing controls.
  auto& body = dynamic_cast<Gtk::Box&>(*testing::requireWidget("count:/a").get_parent());
  std::vector<Gtk::Label*> labels;
  // Three labels clash on A: "_Aplicar" keeps it, "Atualizar" moves to a word start ("_guias"),
  // and "Anterior" takes an inner letter ("A_nterior"); "__" is a literal underscore, and
  // "_Limpar" has no clash.
  for (const char* text : {"_Aplicar filtros", "_Atualizar guias", "_Anterior", "_Limpar__filtros"}) {
    auto* button = Gtk::make_managed<Gtk::Button>(text, true);
    body.pack_start(*button, Gtk::PACK_SHRINK);
    button->show();
    labels.push_back(dynamic_cast<Gtk::Label*>(button->get_child()));
  }
  // Assigns keys over the whole navigator widget at once.
  detail::assignAccessKeys(GTK_WIDGET(navigator->widget().gobj()));
  std::vector<std::string> marked;
  for (Gtk::Label* label : labels) marked.push_back(label->get_label());
  EXPECT_EQ(marked, (std::vector<std::string>{"_Aplicar filtros", "Atualizar _guias", "A_nterior", "_Limpar__filtros"}));

  labels[2]->set_text_with_mnemonic("_Aktualisieren");  // a new language marks the first letter again
  // Reassignment follows the label change, so the test waits for the label to be rewritten; A is
  // taken by "_Aplicar", so k is marked.
  ASSERT_TRUE(runUntil([&] { return labels[2]->get_label() != "_Aktualisieren"; }));
  EXPECT_EQ(labels[2]->get_label(), "A_ktualisieren");
}

// A running screen reader hears a button's new text (a retry label, a new
// language): its accessible name, taken from its label, notifies the change.
TEST_F(NavigatorTest, AButtonsNameFromItsLabelNotifiesWhenTheLabelChanges) {
  navigator->pushNamed("/a");
  runPending();
  auto& button = dynamic_cast<Gtk::Button&>(testing::requireWidget("count:/a"));
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(button.gobj()));
  int notified = 0;
  // Counts accessible-name notifications; the unary plus turns the captureless lambda into a plain
  // function pointer for G_CALLBACK.
  const gulong handler = g_signal_connect(accessible, "notify::accessible-name",
                                          G_CALLBACK(+[](GObject*, GParamSpec*, gpointer count) { ++*static_cast<int*>(count); }),
                                          &notified);
  dynamic_cast<Gtk::Label*>(button.get_child())->set_text("Tentar novamente");
  EXPECT_GE(notified, 1);
  EXPECT_STREQ(atk_object_get_name(accessible), "Tentar novamente");
  // Disconnected before notified goes out of scope.
  g_signal_handler_disconnect(accessible, handler);
}

TEST_F(NavigatorTest, FocusDroppedByADisabledOrHiddenControlComesBack) {
  navigator->pushNamed("/a");
  runPending();
  Gtk::Widget& pop = testing::requireWidget("pop:/a");
  pop.grab_focus();
  // Disabled while something runs: focus returns to it when it is enabled again.
  pop.set_sensitive(false);
  // Disabling the focused button leaves the window with no focus.
  EXPECT_EQ(window.get_focus(), nullptr);
  // Focus is looked after on every frame drawn: a few frames change nothing.
  int frames = 0;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  // Counts painted frames; queue_draw inside the wait forces new frames until three have passed.
  const gulong painted = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer count) {
                                            ++*static_cast<int*>(count);
                                          }),
                                          &frames);
  ASSERT_TRUE(runUntil([&] {
    window.queue_draw();
    return frames >= 3;
  }));
  // Disconnected before frames goes out of scope.
  g_signal_handler_disconnect(clock, painted);
  EXPECT_EQ(window.get_focus(), nullptr) << "nothing else takes it meanwhile";
  pop.set_sensitive(true);
  // Re-enabling brings focus back to the same button.
  ASSERT_TRUE(runUntil([&] { return window.get_focus() == &pop; }));

  // Hidden for good: the page's first control takes it.
  pop.hide();
  ASSERT_TRUE(runUntil([&] { return window.get_focus() == &testing::requireWidget("entry:/a"); }));
}

TEST_F(NavigatorTest, DestroyingTheNavigatorDisposesPagesAndCompletesPendingPushes) {
  std::optional<std::any> result;
  spawn(awaitResult(navigator->pushNamed("/a"), result));
  // Resetting disposes and destroys "/" and "/a" at once, and the pending push completes with an
  // empty std::any.
  navigator.reset();
  EXPECT_EQ(counters.disposed, 2);
  EXPECT_EQ(counters.destroyed, 2);
  ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
  EXPECT_FALSE(result->has_value());
}

}  // namespace
}  // namespace vdl::tk
