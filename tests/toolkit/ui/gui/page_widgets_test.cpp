// Post-frame callbacks, rebuilders, the page base and the application bar.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>

#include <optional>

#include "toolkit/core/listenable.h"
#include "toolkit/core/task.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/app_bar.h"
#include "toolkit/ui/frame_callbacks.h"
#include "toolkit/ui/listenable_binding.h"
#include "toolkit/ui/page.h"
#include "toolkit/ui/testing/gui_driver.h"

namespace vdl::tk {
namespace {

using testing::runPending;
using testing::runUntil;

// Coroutine helper that stores afterFrame's answer in out so the test can poll for it: true once
// the widget has painted a frame, false when the widget was destroyed first.
Task<void> recordFrame(Gtk::Widget& widget, std::optional<bool>& out) { out = co_await afterFrame(widget); }

TEST(FrameCallbacksTest, RunAfterTheWidgetsFirstFrameOrTellThatItWentFirst) {
  Gtk::Window window;
  auto& shown = *Gtk::make_managed<Gtk::Label>("shown");
  window.add(shown);
  shown.show();
  int callbacks = 0;
  std::optional<bool> painted;
  // The callback and the frame wait are both registered before the window is shown, so neither may
  // fire until the first frame.
  addPostFrameCallback(shown, [&] { ++callbacks; });
  spawn(recordFrame(shown, painted));
  runPending();
  EXPECT_EQ(callbacks, 0) << "nothing before the widget is on screen";
  EXPECT_FALSE(painted.has_value());
  // Showing the window is what gives the label its first frame; showing the label alone was not
  // enough.
  window.show();
  ASSERT_TRUE(runUntil([&] { return callbacks == 1 && painted.has_value(); }));
  EXPECT_TRUE(*painted);
  // Running the loop a further 100 ms gives later frames the chance to fire the callback again.
  testing::runFor(std::chrono::milliseconds(100));
  EXPECT_EQ(callbacks, 1) << "a post-frame callback runs once";

  std::optional<bool> gone;
  // A raw label that is never added to a window gets no frame, so deleting it must resolve the
  // wait with false and drop its callback.
  auto* orphan = new Gtk::Label("never shown");
  addPostFrameCallback(*orphan, [&] { ++callbacks; });
  spawn(recordFrame(*orphan, gone));
  delete orphan;
  ASSERT_TRUE(runUntil([&] { return gone.has_value(); }));
  EXPECT_FALSE(*gone);
  // Still 1: the orphan's callback never ran.
  EXPECT_EQ(callbacks, 1);
}

TEST(ListenableBindingTest, UpdatesStopWhenTheWidgetIsDestroyed) {
  ChangeNotifier first;
  ChangeNotifier second;
  int updates = 0;
  auto* label = new Gtk::Label();
  // One callback is registered on each notifier, so notifying both gives 2.
  listenWhileAlive(*label, {&first, &second}, [&] { ++updates; });
  first.notifyListeners();
  second.notifyListeners();
  EXPECT_EQ(updates, 2);
  delete label;
  first.notifyListeners();
  EXPECT_EQ(updates, 2);

  auto* outlived = new Gtk::Label();
  {
    ChangeNotifier shortLived;
    // Reversed order: the notifier dies at the end of this block while the label still lives.
    listenWhileAlive(*outlived, shortLived, [&] { ++updates; });
  }
  delete outlived;  // the notifier went first: nothing to remove, nothing breaks
  EXPECT_EQ(updates, 2);
}

// Counts dispose calls through a reference so the count can be read after the page is gone.
struct Disposable {
  int& count;
  void dispose() { ++count; }
};

TEST(PageTest, DisposesWhatItOwnsOnceWhenDestroyedOutsideANavigator) {
  int disposed = 0;
  std::vector<int> order;
  {
    Page page;
    // Shared ownership is handed to the page; dispose is expected once, when the page is
    // destroyed.
    page.own(std::make_shared<Disposable>(Disposable{disposed}));
    // Leave callbacks are expected to run in registration order, 1 then 2.
    page.onLeave([&] { order.push_back(1); });
    page.onLeave([&] { order.push_back(2); });
    EXPECT_FALSE(page.hasLeft());
    EXPECT_EQ(page.route(), nullptr);
    // willPop returns a task; with no handler it completes with true.
    EXPECT_TRUE(runUntilComplete(page.willPop())) << "without a handler the page lets go";
  }
  // Read after the block closes, so the page's destruction is what disposed and ran the leave
  // callbacks.
  EXPECT_EQ(disposed, 1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(AppBarTest, ShowsTitleAndActionsAndNoBackButtonOutsideANavigator) {
  Gtk::Window window;
  AppBar bar;
  bar.setTitle("Configurações");
  auto& first = *Gtk::make_managed<Gtk::Button>("one");
  first.set_name("action_one");
  auto& second = *Gtk::make_managed<Gtk::Button>("two");
  second.set_name("action_two");
  bar.addAction(first);
  bar.addAction(second);
  window.add(bar);
  bar.show();
  window.show();
  // Waiting for the last added action to be shown means the bar has been laid out.
  ASSERT_TRUE(runUntil([&] { return testing::isShown("action_two"); }));
  EXPECT_EQ(bar.title(), "Configurações");
  EXPECT_EQ(testing::widgetText("app_bar_title"), "Configurações");
  // The back button stays hidden because the bar is not inside a navigator route.
  EXPECT_FALSE(testing::isShown("app_bar_back"));
  // Comparing x positions shows the first added action lies to the left of the second.
  Gtk::Allocation a = first.get_allocation();
  Gtk::Allocation b = second.get_allocation();
  EXPECT_LT(a.get_x(), b.get_x()) << "actions keep the order they were added in";

  auto& custom = *Gtk::make_managed<Gtk::Label>("Custom title");
  custom.set_name("custom_title");
  // A custom title widget replaces the built-in title label, which is then hidden.
  bar.setTitleWidget(custom);
  runPending();
  EXPECT_TRUE(testing::isShown("custom_title"));
  EXPECT_FALSE(testing::isShown("app_bar_title"));
}

TEST(AppBarTest, TheThemedBarGivesTheTitleEqualRoomAboveAndBelow) {
  // The same layout check runs for both brightnesses, each with its own CSS provider.
  for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
    SCOPED_TRACE(brightness == Brightness::light ? "light" : "dark");
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(renderThemeCss(ThemeData::fromSeed(*Color::parse("#075E59"), brightness)));
    const auto screen = Gdk::Screen::get_default();
    // Application priority makes the theme CSS override the default theme's rules.
    Gtk::StyleContext::add_provider_for_screen(screen, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    {
      Gtk::Window window;
      window.set_default_size(640, 400);
      Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
      AppBar bar;
      bar.setTitle("Configurações");
      auto& action = *Gtk::make_managed<Gtk::Button>();
      action.set_image_from_icon_name("view-more-symbolic");
      action.get_style_context()->add_class(css::kIconButton);
      bar.addAction(action);
      column.pack_start(bar, Gtk::PACK_SHRINK);
      column.pack_start(*Gtk::make_managed<Gtk::Label>("body"), Gtk::PACK_EXPAND_WIDGET);
      window.add(column);
      window.show_all();
      Gtk::Widget& title = testing::requireWidget("app_bar_title");
      // Waits for the title to be mapped with a real height, then lets layout settle 50 ms before
      // measuring.
      ASSERT_TRUE(runUntil([&] { return title.get_mapped() && title.get_allocated_height() > 1; }));
      testing::runFor(std::chrono::milliseconds(50));
      int x = 0;
      int top = 0;
      // translate_coordinates gives the title's top-left in the bar's coordinates, so top is its
      // distance from the bar's top edge.
      ASSERT_TRUE(title.translate_coordinates(bar, 0, 0, x, top));
      // Room under the title; for example a 64 pixel bar with a 20 pixel title at top 22 gives 64
      // - 22 - 20 = 22, equal to top.
      const int below = bar.get_allocated_height() - top - title.get_allocated_height();
      EXPECT_GE(top, 8) << "the title does not touch the top of the window";
      EXPECT_EQ(top, below) << "as much room above the title as below it";
      EXPECT_GE(bar.get_allocated_height(), 64);
      EXPECT_GE(x, 16) << "nor the left edge";
    }
    Gtk::StyleContext::remove_provider_for_screen(screen, provider);
  }
}

}  // namespace
}  // namespace vdl::tk
