// The status part of the loading pages on its own, in a window: one state shown
// at a time (none leaves no room), the parts a page leaves out never shown,
// the failure message on screen as it changes, and its buttons.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <set>
#include <string>
#include <vector>

#include "app/gui/app_harness.h"
#include "shared/widgets/request_status_view.h"
#include "toolkit/ui/testing/gui_driver.h"

namespace vdl {
namespace {

using namespace tk::testing;

// The key of each part the view may create for key "demo"; every case checks all six, so a part
// not named in `shown` must be hidden.
const std::vector<std::string> kParts{"demo_initial", "demo_progress", "demo_message",
                                      "retry_demo",   "demo_login",    "demo_empty"};

class RequestStatusViewTest : public ::testing::Test {
 protected:
  // Puts the view in a column of a shown window and waits for the window to be mapped, so isShown
  // reports real visibility. Managed widgets belong to the window.
  RequestStatusView& place(RequestStatusView::Options options) {
    auto& view = *Gtk::make_managed<RequestStatusView>(std::move(options));
    auto& column = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    column.pack_start(view, Gtk::PACK_SHRINK);
    _window.add(column);
    _window.show_all();
    EXPECT_TRUE(runUntil([this] { return _window.get_mapped(); }));
    return view;
  }

  // Every optional part is set: hint, empty text, and both login and retry callbacks, which count
  // their calls.
  RequestStatusView::Options fullOptions() {
    return {.key = "demo",
            .progressSource = "A carregar",
            .onLogin = [this] { ++_logins; },
            .onRetry = [this] { ++_retries; },
            .initialSource = "Toque para iniciar.",
            .emptySource = "Nada encontrado."};
  }

  Gtk::Window _window;
  int _logins = 0;
  int _retries = 0;
};

// A state to show, the failure passed with it, and the exact set of part keys that must then be
// visible.
struct Case {
  RequestView state;
  RequestStatusView::Failure failure;
  std::set<std::string> shown;
};

void expectShown(RequestStatusView& view, const std::vector<Case>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Pending events run after each state, so the checks see shows and hides that have settled.
    view.showState(c.state, c.failure);
    runPending();
    for (const std::string& part : kParts)
      EXPECT_EQ(isShown(part), c.shown.count(part) == 1) << "case " << i << ": " << part;
    // The view itself is hidden when no part is, so it leaves no spacing in the column.
    EXPECT_EQ(view.get_visible(), !c.shown.empty()) << "case " << i << ": an empty view is hidden, leaving no spacing";
  }
}

TEST_F(RequestStatusViewTest, ShowsOneStateAtATime) {
  RequestStatusView& view = place(fullOptions());
  const RequestStatusView::Failure none;
  // A failure's fields are its message, whether to offer retry, then whether to offer login, as
  // loginOnly and retryOnly show.
  const RequestStatusView::Failure both{"Falhou.", true, true};
  const RequestStatusView::Failure loginOnly{"Falhou.", false, true};
  const RequestStatusView::Failure retryOnly{"Falhou.", true, false};
  // A failure passed with a non-failure state is ignored: loading still shows only the progress
  // part.
  const RequestStatusView::Failure ignored{"ignored", true, true};
  const std::vector<Case> cases{
      {RequestView::none, none, {}},
      {RequestView::initial, none, {"demo_initial"}},
      {RequestView::loading, none, {"demo_progress"}},
      {RequestView::failure, both, {"demo_message", "retry_demo", "demo_login"}},
      {RequestView::failure, loginOnly, {"demo_message", "demo_login"}},
      {RequestView::failure, retryOnly, {"demo_message", "retry_demo"}},
      {RequestView::empty, none, {"demo_empty"}},
      {RequestView::loading, ignored, {"demo_progress"}},
      {RequestView::none, none, {}},
  };
  expectShown(view, cases);
  view.showState(RequestView::loading);
  // The spinner is active only while shown; hiding it with the none state stops it.
  EXPECT_TRUE(dynamic_cast<Gtk::Spinner&>(requireWidget("demo_progress")).property_active().get_value());
  view.showState(RequestView::none);
  EXPECT_FALSE(dynamic_cast<Gtk::Spinner&>(requireWidget("demo_progress")).property_active().get_value())
      << "a spinner out of sight stops";
}

TEST_F(RequestStatusViewTest, APageWithoutHintEmptyTextOrRetryShowsNothingForThem) {
  // Without hint, empty text or retry callback, no retry widget is created at all, and the initial
  // and empty states show nothing.
  RequestStatusView& view = place({.key = "demo", .progressSource = "A carregar", .onLogin = [] {}});
  EXPECT_EQ(findWidget("retry_demo"), nullptr);
  const RequestStatusView::Failure none;
  const RequestStatusView::Failure both{"Falhou.", true, true};
  const std::vector<Case> cases{
      {RequestView::initial, none, {}},
      {RequestView::empty, none, {}},
      {RequestView::failure, both, {"demo_message", "demo_login"}},
      {RequestView::initial, none, {}},
  };
  expectShown(view, cases);
}

TEST_F(RequestStatusViewTest, TheFailureIsOnScreenWhenItsMessageArrivesAndItsButtonsAct) {
  RequestStatusView& view = place(fullOptions());
  auto& message = dynamic_cast<Gtk::Label&>(requireWidget("demo_message"));
  // The same text twice: the second failure, after a loading state, must show the label again even
  // though its text is unchanged.
  for (const char* text : {"Primeira falha.", "Primeira falha."}) {
    SCOPED_TRACE(text);
    view.showState(RequestView::loading);
    // Assistive technology announces a region that appears on screen: it must
    // be mapped as it is shown with its new text.
    std::optional<bool> mappedWhenShown;
    // Connected to run after the default handler, so the check sees whether the label is mapped at
    // the moment it is shown.
    auto shown = message.signal_show().connect([&] { mappedWhenShown = message.get_mapped(); }, true);
    view.showState(RequestView::failure, {text, true, true});
    shown.disconnect();
    ASSERT_TRUE(mappedWhenShown.has_value()) << "the same failure again is shown again";
    EXPECT_TRUE(*mappedWhenShown);
    EXPECT_EQ(message.get_text(), text);
    AtkObject* accessible = message.get_accessible()->gobj();
    EXPECT_STREQ(atk_object_get_name(accessible), text);
    EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_NOTIFICATION);
  }
  // Each button calls its callback once per click.
  click("retry_demo");
  click("demo_login");
  EXPECT_EQ(_retries, 1);
  EXPECT_EQ(_logins, 1);
}

// Busy wins over the status (success while busy shows loading); loading without busy shows
// nothing; failure wins over empty; success shows the empty state only when empty.
TEST(RequestViewOfTest, MapsTheRequestToTheStateShown) {
  struct Row {
    LoadStatus status;
    bool busy;
    bool empty;
    RequestView expected;
  };
  for (const Row& row : std::vector<Row>{{LoadStatus::initial, false, false, RequestView::initial},
                                         {LoadStatus::success, true, false, RequestView::loading},
                                         {LoadStatus::loading, true, false, RequestView::loading},
                                         {LoadStatus::loading, false, false, RequestView::none},
                                         {LoadStatus::failure, false, true, RequestView::failure},
                                         {LoadStatus::success, false, true, RequestView::empty},
                                         {LoadStatus::success, false, false, RequestView::none}}) {
    EXPECT_EQ(requestViewOf(row.status, row.busy, row.empty), row.expected)
        << static_cast<int>(row.status) << " busy " << row.busy << " empty " << row.empty;
  }
}

}  // namespace
}  // namespace vdl
