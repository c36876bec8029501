// The modal date picker on a real window.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <stdexcept>
#include <vector>

#include "toolkit/core/gobject_ptr.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/date_picker.h"
#include "toolkit/ui/testing/gui_driver.h"
#include "toolkit/ui/testing/run_until.h"
#include "toolkit/ui/toolkit_locale.h"

namespace vdl::tk {
namespace {

using testing::pressKey;
using testing::runUntil;

// Searches depth-first for a widget by name and returns the first match. If a widget has the name
// but is not a T, the cast gives null and that branch stops there, even if a child deeper down has
// the same name.
template <typename T>
T* named(Gtk::Widget& root, const std::string& name) {
  if (root.get_name() == name) return dynamic_cast<T*>(&root);
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (T* found = named<T>(*child, name)) return found;
    }
  }
  return nullptr;
}

// Holds the result of one picker run. The outer optional stays empty while the picker is open. It
// holds nullopt when the picker closes without a choice and a Date when OK or Enter picks one.
// error gets the message of an invalid_argument, as for a first date after the last.
struct PickerRun {
  std::optional<std::optional<Date>> outcome;
  std::string error;
  void start(Gtk::Widget& parent, Date first, Date initial, Date last) {
    // Everything goes in as coroutine parameters rather than captures. Parameters are copied into
    // the coroutine frame, while captures live in the lambda temporary, which is gone after this
    // call. self must outlive the task, so each test waits on outcome or error before its
    // PickerRun leaves scope.
    spawn([](PickerRun* self, Gtk::Widget* at, Date a, Date b, Date c) -> Task<void> {
      try {
        self->outcome = co_await showDatePicker(*at, a, b, c);
      } catch (const std::invalid_argument& e) {
        self->error = e.what();
      }
    }(this, &parent, first, initial, last));
  }
};

class DatePickerTest : public ::testing::Test {
 protected:
  // Sets English so labels, titles and Sunday-first weeks match the expectations. Shows the parent
  // window because the picker is checked to be transient for it.
  void SetUp() override {
    setLocale("en");
    _window.add(_button);
    _window.show_all();
    // A closed picker must leave nothing behind that GTK or ATK trips over
    // later (a focus widget destroyed under its window, say).
    for (const char* domain : kWatchedDomains) {
      // Handler ids are pushed in the same order as kWatchedDomains, so TearDown can pair them by
      // index when removing them.
      _logHandlers.push_back(g_log_set_handler(
          domain, GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
          [](const char* from, GLogLevelFlags, const char* message, gpointer self) {
            static_cast<DatePickerTest*>(self)->_reported.push_back(std::string(from) + ": " + message);
          },
          this));
    }
  }
  // The order matters. The loop runs while the log handlers are still installed, so warnings from
  // the deferred destruction of closed pickers are still caught. Only then are the handlers
  // removed and each collected message turned into a failure.
  void TearDown() override {
    setLocale("pt-PT");
    testing::runFor(std::chrono::milliseconds(50));  // closed pickers are destroyed when idle
    for (std::size_t i = 0; i < _logHandlers.size(); ++i) g_log_remove_handler(kWatchedDomains[i], _logHandlers[i]);
    for (const std::string& message : _reported) ADD_FAILURE() << message;
  }
  // Each entry matches the _logHandlers element at the same index.
  static constexpr const char* kWatchedDomains[] = {"Gtk", "Gdk", "GLib", "GLib-GObject", "Atk"};
  std::vector<guint> _logHandlers;
  std::vector<std::string> _reported;

  // Throws instead of returning null, so a missing picker ends the test with a clear message
  // rather than a null dereference in part() or text().
  Gtk::Window& picker() {
    Gtk::Window* window = currentDatePicker();
    if (!window) throw std::runtime_error("no date picker");
    return *window;
  }
  template <typename T>
  T& part(const std::string& name) {
    // Searches the whole picker window, so any named descendant is found, however it is nested.
    T* found = named<T>(picker(), name);
    if (!found) throw std::runtime_error("missing " + name);
    return *found;
  }
  std::string text(const std::string& name) { return part<Gtk::Label>(name).get_text(); }
  // The date of the focused day button, from the month and year shown.
  std::optional<Date> focusedDay() {
    // Takes the day from the focused button's name suffix, for example "vdl_date_picker_day_15"
    // gives 15. The month is the combo row plus one, so row 0 is January, and the year comes from
    // the spin button.
    Gtk::Widget* focus = picker().get_focus();
    const std::string prefix = "vdl_date_picker_day_";
    if (!focus || focus->get_name().rfind(prefix, 0) != 0) return std::nullopt;
    return Date{part<Gtk::SpinButton>("vdl_date_picker_year").get_value_as_int(),
                part<Gtk::ComboBoxText>("vdl_date_picker_month").get_active_row_number() + 1,
                std::stoi(focus->get_name().substr(prefix.size()))};
  }

  Gtk::Window _window;
  Gtk::Button _button{"pick"};
};

TEST_F(DatePickerTest, OnlyDaysInRangeCanBeChosenAndOkReturnsTheChoice) {
  PickerRun run;
  // The range runs from 10 March to 20 April 2024. Day 9 is therefore disabled and day 10 enabled,
  // and "previous" is off because February lies wholly before the range.
  run.start(_button, {2024, 3, 10}, {2024, 3, 15}, {2024, 4, 20});
  ASSERT_NE(currentDatePicker(), nullptr);
  EXPECT_TRUE(picker().get_modal());
  EXPECT_EQ(picker().get_transient_for(), &_window);
  EXPECT_EQ(text("vdl_date_picker_title"), "Fri, Mar 15, 2024");
  EXPECT_EQ(part<Gtk::Button>("vdl_date_picker_ok").get_label(), "OK");
  EXPECT_FALSE(part<Gtk::Button>("vdl_date_picker_day_9").is_sensitive());
  EXPECT_TRUE(part<Gtk::Button>("vdl_date_picker_day_10").is_sensitive());
  EXPECT_FALSE(part<Gtk::Button>("vdl_date_picker_previous").is_sensitive());

  part<Gtk::Button>("vdl_date_picker_next").clicked();
  EXPECT_EQ(part<Gtk::ComboBoxText>("vdl_date_picker_month").get_active_text(), "April");
  EXPECT_TRUE(part<Gtk::Button>("vdl_date_picker_day_20").is_sensitive());
  EXPECT_FALSE(part<Gtk::Button>("vdl_date_picker_day_21").is_sensitive());
  // April is the last month in range, so "next" is disabled and day 21 lies past the last date.
  EXPECT_FALSE(part<Gtk::Button>("vdl_date_picker_next").is_sensitive());
  part<Gtk::Button>("vdl_date_picker_day_21").clicked();  // out of range: ignored
  part<Gtk::Button>("vdl_date_picker_day_20").clicked();
  EXPECT_EQ(text("vdl_date_picker_title"), "Sat, Apr 20, 2024");
  part<Gtk::Button>("vdl_date_picker_ok").clicked();
  // The outcome is set by the coroutine after the dialog closes, so the main loop must run before
  // it can be read.
  ASSERT_TRUE(runUntil([&] { return run.outcome.has_value(); }));
  EXPECT_EQ(*run.outcome, (Date{2024, 4, 20}));
  EXPECT_EQ(currentDatePicker(), nullptr);
}

TEST_F(DatePickerTest, CancelEscapeAndAClosedParentReturnNothing) {
  // Three ways of closing without a choice, each expected to give an engaged outcome holding
  // nullopt.
  for (const char* how : {"cancel", "escape", "parent"}) {
    SCOPED_TRACE(how);
    // Re-shows the parent each time, since the "parent" case ends with it hidden.
    _window.show();
    PickerRun run;
    run.start(_button, {1753, 1, 1}, {2024, 6, 1}, {9999, 12, 30});
    ASSERT_NE(currentDatePicker(), nullptr);
    if (std::string(how) == "cancel") {
      part<Gtk::Button>("vdl_date_picker_cancel").clicked();
    } else if (std::string(how) == "escape") {
      // Emits the window's close signal directly rather than sending a key press.
      g_signal_emit_by_name(picker().gobj(), "close");
    } else {
      _window.hide();
    }
    ASSERT_TRUE(runUntil([&] { return run.outcome.has_value(); }));
    EXPECT_EQ(*run.outcome, std::nullopt);
  }
}

TEST_F(DatePickerTest, InitialDateMovesIntoTheRangeAndYearJumpsStayInside) {
  PickerRun run;
  // The initial date, 31 December 9999, lies past the last date, 30 December 9999. It is moved
  // back to the last date, which the title and the disabled day 31 confirm.
  run.start(_button, {1753, 1, 1}, {9999, 12, 31}, {9999, 12, 30});
  EXPECT_EQ(text("vdl_date_picker_title"), "Thu, Dec 30, 9999");
  EXPECT_FALSE(part<Gtk::Button>("vdl_date_picker_day_31").is_sensitive());
  auto& year = part<Gtk::SpinButton>("vdl_date_picker_year");
  // Changing only the year keeps December. Choosing row 0 then shows January 1753, the first month
  // in range, so "previous" is disabled.
  year.set_value(1753);
  EXPECT_EQ(part<Gtk::ComboBoxText>("vdl_date_picker_month").get_active_text(), "December");
  part<Gtk::ComboBoxText>("vdl_date_picker_month").set_active(0);
  EXPECT_FALSE(part<Gtk::Button>("vdl_date_picker_previous").is_sensitive());
  part<Gtk::Button>("vdl_date_picker_day_1").clicked();
  part<Gtk::Button>("vdl_date_picker_ok").clicked();
  ASSERT_TRUE(runUntil([&] { return run.outcome.has_value(); }));
  EXPECT_EQ(*run.outcome, (Date{1753, 1, 1}));

  PickerRun bad;
  // The first date lies after the last. The call throws instead of opening, and the error ends up
  // in PickerRun::error.
  bad.start(_button, {2024, 5, 2}, {2024, 5, 1}, {2024, 5, 1});
  ASSERT_TRUE(runUntil([&] { return !bad.error.empty(); }));
  EXPECT_EQ(currentDatePicker(), nullptr);
}

TEST_F(DatePickerTest, TextsAndWeekLayoutFollowTheToolkitLocaleWhileOpen) {
  PickerRun run;
  run.start(_button, {2024, 1, 1}, {2024, 3, 15}, {2024, 12, 31});
  // Sunday-first weeks in English: 1 March 2024 (a Friday) is in column 5.
  auto column = [&](int day) {
    int left = -1;
    auto* button = &part<Gtk::Button>("vdl_date_picker_day_" + std::to_string(day));
    gtk_container_child_get(GTK_CONTAINER(button->get_parent()->gobj()), GTK_WIDGET(button->gobj()), "left-attach",
                            &left, nullptr);
    return left;
  };
  EXPECT_EQ(column(1), 5);
  // Switching locale while the picker is open relabels it in place. 1 March 2024 moves from column
  // 5 to column 4 because German weeks start on Monday.
  setLocale("de");
  EXPECT_EQ(part<Gtk::Button>("vdl_date_picker_cancel").get_label(), "Abbrechen");
  EXPECT_EQ(part<Gtk::ComboBoxText>("vdl_date_picker_month").get_active_text(), "März");
  EXPECT_EQ(text("vdl_date_picker_title"), "Fr., 15. März 2024");
  EXPECT_EQ(column(1), 4);  // Monday-first
  setLocale("pt-PT");
  EXPECT_EQ(part<Gtk::Button>("vdl_date_picker_cancel").get_label(), "Cancelar");
  EXPECT_EQ(part<Gtk::ComboBoxText>("vdl_date_picker_month").get_active_text(), "Março");
  EXPECT_EQ(picker().get_title(), "Selecionar data");
  // Locale changes leave the chosen date alone, so OK still returns 15 March.
  part<Gtk::Button>("vdl_date_picker_ok").clicked();
  ASSERT_TRUE(runUntil([&] { return run.outcome.has_value(); }));
  EXPECT_EQ(*run.outcome, (Date{2024, 3, 15}));
}

TEST_F(DatePickerTest, KeysMoveTheChosenDayAcrossMonthsAndYearsAndEnterPicksIt) {
  struct Case {
    const char* what;
    Date first;
    Date initial;
    Date last;
    std::vector<unsigned> keys;
    Date expected;
  };
  const Date first{1753, 1, 1};
  const Date last{9999, 12, 31};
  // A worked case is "several keys". Starting on 15 March, Right gives 16, Down gives 23, Down
  // again gives 30, and Left gives 29. In "back and on keeps the cut day", 31 March goes to 29
  // February, then to 29 March: the cut day is kept.
  const Case cases[] = {
      {"opens on the chosen day", first, {2024, 3, 15}, last, {}, {2024, 3, 15}},
      {"opens on today", first, Date::today(), last, {}, Date::today()},
      {"a day on", first, {2024, 3, 15}, last, {GDK_KEY_Right}, {2024, 3, 16}},
      {"a day back into a leap February", first, {2024, 3, 1}, last, {GDK_KEY_Left}, {2024, 2, 29}},
      {"a week on into the next month", first, {2024, 3, 31}, last, {GDK_KEY_Down}, {2024, 4, 7}},
      {"a week back into the previous year", first, {2024, 1, 3}, last, {GDK_KEY_Up}, {2023, 12, 27}},
      {"a month on, cut to a leap February", first, {2024, 1, 31}, last, {GDK_KEY_Page_Down}, {2024, 2, 29}},
      {"a month on, cut to February", first, {2023, 1, 31}, last, {GDK_KEY_Page_Down}, {2023, 2, 28}},
      {"a month on into the next year", first, {2024, 12, 15}, last, {GDK_KEY_Page_Down}, {2025, 1, 15}},
      {"a month back into the previous year", first, {2025, 1, 15}, last, {GDK_KEY_Page_Up}, {2024, 12, 15}},
      {"back and on keeps the cut day", first, {2024, 3, 31}, last, {GDK_KEY_Page_Up, GDK_KEY_Page_Down},
       {2024, 3, 29}},
      {"several keys", first, {2024, 3, 15}, last, {GDK_KEY_Right, GDK_KEY_Down, GDK_KEY_Down, GDK_KEY_Left},
       {2024, 3, 29}},
      {"stops at the last day", first, {2024, 4, 18}, {2024, 4, 20}, {GDK_KEY_Down, GDK_KEY_Page_Down}, {2024, 4, 20}},
      {"stops at the first day", {2024, 3, 10}, {2024, 3, 12}, last, {GDK_KEY_Up, GDK_KEY_Page_Up}, {2024, 3, 10}},
      {"no month after year 9999", first, {9999, 12, 30}, last, {GDK_KEY_Page_Down}, {9999, 12, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PickerRun run;
    run.start(_button, c.first, c.initial, c.last);
    // Keys are only sent once the picker is mapped, so they reach a window that is on screen.
    ASSERT_TRUE(runUntil([] { return currentDatePicker() && currentDatePicker()->get_mapped(); }));
    for (const unsigned key : c.keys) pressKey(picker(), key);
    // Checks the focused day before Enter, then checks that Enter returns that same date.
    EXPECT_EQ(focusedDay(), c.expected);
    pressKey(picker(), GDK_KEY_Return);
    ASSERT_TRUE(runUntil([&] { return run.outcome.has_value(); }));
    EXPECT_EQ(*run.outcome, c.expected);
  }
}

// What assistive technology reads: the weekday headers, then the days in order,
// the chosen day checked, the arrows and year named in the interface language.
TEST_F(DatePickerTest, TheTreeReadsWeekdaysThenDaysInOrderWithTheChosenDayChecked) {
  treatUnnamedImagesAsDecorative();  // the toolkit's accessibility hooks, as the navigator installs them
  PickerRun run;
  run.start(_button, {2024, 1, 1}, {2024, 3, 15}, {2024, 12, 31});
  ASSERT_TRUE(runUntil([] { return currentDatePicker() && currentDatePicker()->get_mapped(); }));
  const auto nameOf = [](Gtk::Widget& widget) {
    const char* name = atk_object_get_name(gtk_widget_get_accessible(widget.gobj()));
    return std::string(name ? name : "");
  };
  // The grid's accessible children, each as its name or, for a day, its number.
  const auto readGrid = [&] {
    std::vector<std::string> read;
    std::vector<std::string> checked;
    AtkObject* grid =
        gtk_widget_get_accessible(GTK_WIDGET(part<Gtk::Widget>("vdl_date_picker_day_1").get_parent()->gobj()));
    // Day buttons are recorded by number; substr(20) strips the "vdl_date_picker_day_" prefix.
    // Other labels, the weekday headers, are recorded by accessible name, and any other child is
    // skipped. Checked days are recorded by their full accessible name.
    for (int index = 0; index < atk_object_get_n_accessible_children(grid); ++index) {
      const auto child = GObjectPtr<AtkObject>::adopt(atk_object_ref_accessible_child(grid, index));
      GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(child.get()));
      const std::string key = gtk_widget_get_name(widget);
      const auto states = GObjectPtr<AtkStateSet>::adopt(atk_object_ref_state_set(child.get()));
      if (key.rfind("vdl_date_picker_day_", 0) == 0) {
        read.push_back(key.substr(20));
        if (atk_state_set_contains_state(states.get(), ATK_STATE_CHECKED))
          checked.push_back(atk_object_get_name(child.get()));
      } else if (GTK_IS_LABEL(widget)) {
        read.push_back(atk_object_get_name(child.get()));
      }
    }
    return std::pair{read, checked};
  };
  // The expected order is seven Sunday-first weekday headers followed by March's 31 days.
  std::vector<std::string> expected{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int day = 1; day <= 31; ++day) expected.push_back(std::to_string(day));
  auto [read, checked] = readGrid();
  EXPECT_EQ(read, expected);
  EXPECT_EQ(checked, std::vector<std::string>{"Friday, March 15, 2024"});
  EXPECT_EQ(nameOf(part<Gtk::Widget>("vdl_date_picker_previous")), "Previous month");
  EXPECT_EQ(nameOf(part<Gtk::Widget>("vdl_date_picker_next")), "Next month");
  EXPECT_EQ(nameOf(part<Gtk::Widget>("vdl_date_picker_year")), "Year");

  // Page Down moves 15 March to 15 April. April has 30 days, giving 7 + 30 entries.
  pressKey(picker(), GDK_KEY_Page_Down);
  std::tie(read, checked) = readGrid();
  EXPECT_EQ(checked, std::vector<std::string>{"Monday, April 15, 2024"});
  EXPECT_EQ(read.size(), 7U + 30U);

  setLocale("de");
  EXPECT_EQ(nameOf(part<Gtk::Widget>("vdl_date_picker_previous")), "Vorheriger Monat");
  EXPECT_EQ(nameOf(part<Gtk::Widget>("vdl_date_picker_year")), "Jahr");
  std::tie(read, checked) = readGrid();
  EXPECT_EQ(read.front(), "Montag");
  EXPECT_EQ(checked, std::vector<std::string>{"Montag, 15. April 2024"});
  // The accessibility bridge keeps objects it reported a while: once the
  // picker is gone, they answer as defunct rather than with nothing at all.
  std::vector<GObjectPtr<AtkObject>> kept;
  for (const char* key : {"vdl_date_picker_year", "vdl_date_picker_title", "vdl_date_picker_day_15"})
    kept.push_back(GObjectPtr<AtkObject>::retain(gtk_widget_get_accessible(part<Gtk::Widget>(key).gobj())));
  part<Gtk::Button>("vdl_date_picker_cancel").clicked();
  ASSERT_TRUE(runUntil([&] { return run.outcome.has_value(); }));
  // Waits until the accessible has lost its widget, which shows the picker's widgets are actually
  // gone before the DEFUNCT state is checked.
  ASSERT_TRUE(runUntil([&] { return !gtk_accessible_get_widget(GTK_ACCESSIBLE(kept.front().get())); }));
  for (const GObjectPtr<AtkObject>& accessible : kept) {
    const auto states = GObjectPtr<AtkStateSet>::adopt(atk_object_ref_state_set(accessible.get()));
    EXPECT_TRUE(states && atk_state_set_contains_state(states.get(), ATK_STATE_DEFUNCT))
        << G_OBJECT_TYPE_NAME(accessible.get());
  }
}

}  // namespace
}  // namespace vdl::tk
