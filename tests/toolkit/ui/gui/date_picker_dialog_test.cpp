// The modal date picker on a real window.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <stdexcept>

#include "toolkit/ui/date_picker.h"
#include "toolkit/ui/testing/run_until.h"
#include "toolkit/ui/toolkit_locale.h"

namespace vdl::tk {
namespace {

using testing::runUntil;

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

struct PickerRun {
  std::optional<std::optional<Date>> outcome;
  std::string error;
  void start(Gtk::Widget& parent, Date first, Date initial, Date last) {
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
  void SetUp() override {
    setLocale("en");
    _window.add(_button);
    _window.show_all();
  }
  void TearDown() override { setLocale("pt-PT"); }

  Gtk::Window& picker() {
    Gtk::Window* window = currentDatePicker();
    if (!window) throw std::runtime_error("no date picker");
    return *window;
  }
  template <typename T>
  T& part(const std::string& name) {
    T* found = named<T>(picker(), name);
    if (!found) throw std::runtime_error("missing " + name);
    return *found;
  }
  std::string text(const std::string& name) { return part<Gtk::Label>(name).get_text(); }

  Gtk::Window _window;
  Gtk::Button _button{"pick"};
};

TEST_F(DatePickerTest, OnlyDaysInRangeCanBeChosenAndOkReturnsTheChoice) {
  PickerRun run;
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
  EXPECT_FALSE(part<Gtk::Button>("vdl_date_picker_next").is_sensitive());
  part<Gtk::Button>("vdl_date_picker_day_21").clicked();  // out of range: ignored
  part<Gtk::Button>("vdl_date_picker_day_20").clicked();
  EXPECT_EQ(text("vdl_date_picker_title"), "Sat, Apr 20, 2024");
  part<Gtk::Button>("vdl_date_picker_ok").clicked();
  ASSERT_TRUE(runUntil([&] { return run.outcome.has_value(); }));
  EXPECT_EQ(*run.outcome, (Date{2024, 4, 20}));
  EXPECT_EQ(currentDatePicker(), nullptr);
}

TEST_F(DatePickerTest, CancelEscapeAndAClosedParentReturnNothing) {
  for (const char* how : {"cancel", "escape", "parent"}) {
    SCOPED_TRACE(how);
    _window.show();
    PickerRun run;
    run.start(_button, {1753, 1, 1}, {2024, 6, 1}, {9999, 12, 30});
    ASSERT_NE(currentDatePicker(), nullptr);
    if (std::string(how) == "cancel") {
      part<Gtk::Button>("vdl_date_picker_cancel").clicked();
    } else if (std::string(how) == "escape") {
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
  run.start(_button, {1753, 1, 1}, {9999, 12, 31}, {9999, 12, 30});
  EXPECT_EQ(text("vdl_date_picker_title"), "Thu, Dec 30, 9999");
  EXPECT_FALSE(part<Gtk::Button>("vdl_date_picker_day_31").is_sensitive());
  auto& year = part<Gtk::SpinButton>("vdl_date_picker_year");
  year.set_value(1753);
  EXPECT_EQ(part<Gtk::ComboBoxText>("vdl_date_picker_month").get_active_text(), "December");
  part<Gtk::ComboBoxText>("vdl_date_picker_month").set_active(0);
  EXPECT_FALSE(part<Gtk::Button>("vdl_date_picker_previous").is_sensitive());
  part<Gtk::Button>("vdl_date_picker_day_1").clicked();
  part<Gtk::Button>("vdl_date_picker_ok").clicked();
  ASSERT_TRUE(runUntil([&] { return run.outcome.has_value(); }));
  EXPECT_EQ(*run.outcome, (Date{1753, 1, 1}));

  PickerRun bad;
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
  setLocale("de");
  EXPECT_EQ(part<Gtk::Button>("vdl_date_picker_cancel").get_label(), "Abbrechen");
  EXPECT_EQ(part<Gtk::ComboBoxText>("vdl_date_picker_month").get_active_text(), "März");
  EXPECT_EQ(text("vdl_date_picker_title"), "Fr., 15. März 2024");
  EXPECT_EQ(column(1), 4);  // Monday-first
  setLocale("pt-PT");
  EXPECT_EQ(part<Gtk::Button>("vdl_date_picker_cancel").get_label(), "Cancelar");
  EXPECT_EQ(part<Gtk::ComboBoxText>("vdl_date_picker_month").get_active_text(), "Março");
  EXPECT_EQ(picker().get_title(), "Selecionar data");
  part<Gtk::Button>("vdl_date_picker_ok").clicked();
  ASSERT_TRUE(runUntil([&] { return run.outcome.has_value(); }));
  EXPECT_EQ(*run.outcome, (Date{2024, 3, 15}));
}

}  // namespace
}  // namespace vdl::tk
