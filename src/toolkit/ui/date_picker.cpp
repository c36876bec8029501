#include "toolkit/ui/date_picker.h"

#include <atk/atk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/dialog.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/spinbutton.h>

#include <algorithm>
#include <array>

#include "toolkit/core/listenable.h"
#include "toolkit/core/locale_names.h"
#include "toolkit/core/pending.h"
#include "toolkit/core/scoped_connection.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/builtin_texts.h"
#include "toolkit/ui/toolkit_locale.h"
#include "toolkit/ui/widget_ancestry.h"

namespace vdl::tk {

namespace {

using Outcome = std::optional<Date>;

// How far a key moves the chosen day.
struct DayStep {
  int days = 0;
  int months = 0;
};

std::optional<DayStep> stepOfKey(const GdkEventKey& event) {
  // With Ctrl or Alt the key means something else (an access key, a shortcut).
  if (event.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return std::nullopt;
  switch (event.keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return DayStep{-1, 0};
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return DayStep{1, 0};
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return DayStep{-7, 0};
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return DayStep{7, 0};
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up: return DayStep{0, -1};
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down: return DayStep{0, 1};
    default: return std::nullopt;
  }
}

// The same day in the month `months` away; the day is cut to that month's
// length (31 January + 1 month is the last day of February).
Date addMonths(const Date& date, int months) {
  const int index = date.year * 12 + (date.month - 1) + months;
  const int year = index / 12;
  const int month = index % 12 + 1;
  return {year, month, std::min(date.day, daysInMonth(year, month))};
}

class DatePickerDialog;
DatePickerDialog* gOpen = nullptr;

class DatePickerDialog : public Gtk::Dialog {
 public:
  DatePickerDialog(Gtk::Widget& parent, const DateRange& range, Date initial,
                   std::shared_ptr<detail::OneShot<Outcome>> result)
      : _range(range), _selected(range.clamp(initial)), _shown(YearMonth::of(_selected)), _result(std::move(result)) {
    set_name("vdl_date_picker");
    get_style_context()->add_class(css::kDatePicker);
    set_modal(true);
    set_resizable(false);
    if (auto* top = dynamic_cast<Gtk::Window*>(parent.get_toplevel()); top && top->get_is_toplevel()) {
      set_transient_for(*top);
      // Closing (hiding) the parent window ends the picker with nothing.
      _parentHidden = top->signal_hide().connect([this] { response(Gtk::RESPONSE_CANCEL); });
    }
    detail::setLogicalParent(GTK_WINDOW(gobj()), GTK_WIDGET(parent.gobj()));
    buildHeader();
    buildNavigation();
    buildGrid();
    _cancel = add_button("", Gtk::RESPONSE_CANCEL);
    _cancel->set_name("vdl_date_picker_cancel");
    _cancel->get_style_context()->add_class(css::kTextButton);
    _ok = add_button("", Gtk::RESPONSE_OK);
    _ok->set_name("vdl_date_picker_ok");
    _ok->get_style_context()->add_class(css::kTextButton);
    set_default_response(Gtk::RESPONSE_OK);
    _localeSubscription = ListenerSubscription(ToolkitLocale::instance(), [this] { applyLocale(); });
    applyLocale();
    get_content_area()->show_all();
    gOpen = this;
  }

  ~DatePickerDialog() override {
    // The days are members, destroyed after this body while the window still
    // lives: it must not keep one of them as its focus.
    unset_focus();
    _parentHidden.disconnect();
    if (gOpen == this) gOpen = nullptr;
  }

 protected:
  void on_response(int id) override {
    if (_finished) return;
    _finished = true;
    if (gOpen == this) gOpen = nullptr;
    _result->complete(id == Gtk::RESPONSE_OK ? Outcome(_selected) : Outcome());
    hide();
    // Deleting inside our own signal emission is unsafe: leave it to idle.
    g_idle_add(
        [](gpointer data) -> gboolean {
          delete static_cast<DatePickerDialog*>(data);
          return G_SOURCE_REMOVE;
        },
        this);
  }

  // Keyboard focus starts on the chosen day, where the arrow keys act. Only
  // once shown: a focus given to a hidden window is kept aside and later set
  // without the containers' focus chain, and GTK then fails to drop it when
  // the day is destroyed, leaving the window a dangling focus widget.
  void on_show() override {
    Gtk::Dialog::on_show();
    if (Gtk::Button* day = dayButton(_selected)) day->grab_focus();
  }

  bool on_key_press_event(GdkEventKey* event) override {
    if (const std::optional<DayStep> step = stepOfKey(*event); step && focusedDay()) {
      moveSelection(*step);
      return true;
    }
    return Gtk::Dialog::on_key_press_event(event);
  }

 private:
  void buildHeader() {
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    header->get_style_context()->add_class(css::kDatePickerHeader);
    _help.set_xalign(0.0f);
    _help.get_style_context()->add_class(css::kDatePickerHelp);
    _title.set_xalign(0.0f);
    _title.set_name("vdl_date_picker_title");
    _title.get_style_context()->add_class(css::kDatePickerTitle);
    header->pack_start(_help, Gtk::PACK_SHRINK);
    header->pack_start(_title, Gtk::PACK_SHRINK);
    get_content_area()->pack_start(*header, Gtk::PACK_SHRINK);
  }

  void buildNavigation() {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    row->set_margin_start(12);
    row->set_margin_end(12);
    row->set_margin_top(8);
    for (auto [button, name, icon] : {std::tuple{&_previous, "vdl_date_picker_previous", "go-previous-symbolic"},
                                      std::tuple{&_next, "vdl_date_picker_next", "go-next-symbolic"}}) {
      button->set_name(name);
      button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
      button->set_relief(Gtk::RELIEF_NONE);
      button->get_style_context()->add_class(css::kIconButton);
    }
    _previous.signal_clicked().connect([this] { showMonth(_shown.previous()); });
    _next.signal_clicked().connect([this] { showMonth(_shown.next()); });
    _month.set_name("vdl_date_picker_month");
    _month.signal_changed().connect([this] {
      if (_updating || _month.get_active_row_number() < 0) return;
      showMonth({_shown.year, _month.get_active_row_number() + 1});
    });
    _year.set_name("vdl_date_picker_year");
    _year.set_numeric(true);
    _year.set_digits(0);
    _year.set_width_chars(5);
    _year.set_range(_range.first().year, _range.last().year);
    _year.set_increments(1, 10);
    _year.signal_value_changed().connect([this] {
      if (_updating) return;
      showMonth({_year.get_value_as_int(), _shown.month});
    });
    row->pack_start(_previous, Gtk::PACK_SHRINK);
    row->pack_start(_month, Gtk::PACK_EXPAND_WIDGET);
    row->pack_start(_year, Gtk::PACK_SHRINK);
    row->pack_start(_next, Gtk::PACK_SHRINK);
    get_content_area()->pack_start(*row, Gtk::PACK_SHRINK);
  }

  // GtkGrid lists its children last attached first, and assistive technology
  // reads them in that list's order: the cells are attached from the last to
  // the first so that weekday headers and days are read from the first on.
  void buildGrid() {
    _grid.set_row_homogeneous(true);
    _grid.set_column_homogeneous(true);
    _grid.set_row_spacing(2);
    _grid.set_column_spacing(2);
    _grid.set_margin_start(12);
    _grid.set_margin_end(12);
    _grid.set_margin_top(8);
    _grid.set_margin_bottom(8);
    for (int cell = 41; cell >= 0; --cell) {
      Gtk::Button& button = _days[cell];
      button.get_style_context()->add_class(css::kDay);
      button.set_relief(Gtk::RELIEF_NONE);
      // Read as a toggle, the chosen day checked. Not a Gtk::ToggleButton:
      // its accessible answers no state set at all once the button is
      // destroyed, and the accessibility bridge keeps recently reported
      // objects alive for a while after the picker is gone.
      setAccessibleRole(button, ATK_ROLE_TOGGLE_BUTTON);
      setAccessibleState(button, ATK_STATE_CHECKABLE, true);
      button.signal_clicked().connect([this, cell] { chooseCell(cell); });
      // Enter or Space on a day chooses it and confirms.
      button.signal_activate().connect([this, cell] {
        chooseCell(cell);
        response(Gtk::RESPONSE_OK);
      });
      button.signal_button_press_event().connect(
          [this, cell](GdkEventButton* event) {
            if (event->type != GDK_2BUTTON_PRESS) return false;
            chooseCell(cell);
            response(Gtk::RESPONSE_OK);
            return true;
          },
          false);
      _grid.attach(button, cell % 7, 1 + cell / 7);
    }
    for (int column = 6; column >= 0; --column) {
      _weekdays[column].get_style_context()->add_class(css::kWeekday);
      _grid.attach(_weekdays[column], column, 0);
    }
    get_content_area()->pack_start(_grid, Gtk::PACK_SHRINK);
  }

  void chooseCell(int cell) {
    const auto& date = _cells[static_cast<std::size_t>(cell)];
    if (!date || !_range.contains(*date)) return;
    _selected = *date;
    refresh();
  }

  // The day button of DATE when its month is shown.
  Gtk::Button* dayButton(const Date& date) {
    for (std::size_t cell = 0; cell < _cells.size(); ++cell)
      if (_cells[cell] == date) return &_days[cell];
    return nullptr;
  }

  bool focusedDay() {
    const Gtk::Widget* focus = get_focus();
    for (const Gtk::Button& day : _days)
      if (focus == &day) return true;
    return false;
  }

  // Arrow and page keys choose another day, showing its month, and the focus
  // follows; a step past the selectable range stops at its end.
  void moveSelection(DayStep step) {
    const Date reached = addMonths(_selected.addDays(step.days), step.months);
    // Past year 9999 is no date at all, which the range would take for its
    // first day; it is still after the range.
    const Date target = !reached.isValid() && _range.last() < reached ? _range.last() : _range.clamp(reached);
    _selected = target;
    _shown = YearMonth::of(target);
    refresh();
    if (Gtk::Button* day = dayButton(target)) day->grab_focus();
  }

  void showMonth(YearMonth month) {
    _shown = _range.clampMonth(month);
    refresh();
  }

  void applyLocale() {
    const std::string& locale = ToolkitLocale::instance().code();
    set_title(std::string(builtinText(BuiltinText::datePickerHelp)));
    _help.set_text(std::string(builtinText(BuiltinText::datePickerHelp)));
    _ok->set_label(std::string(builtinText(BuiltinText::datePickerOk)));
    _cancel->set_label(std::string(builtinText(BuiltinText::datePickerCancel)));
    // Named, not only tooltipped: GTK would name the arrows after their icons,
    // in its own language.
    setIconControlText(_previous, std::string(builtinText(BuiltinText::previousMonth)));
    setIconControlText(_next, std::string(builtinText(BuiltinText::nextMonth)));
    _month.set_tooltip_text(std::string(builtinText(BuiltinText::month)));
    setIconControlText(_year, std::string(builtinText(BuiltinText::year)));
    _updating = true;
    _month.remove_all();
    for (const std::string& name : monthNames(locale, NameWidth::wide)) _month.append(capitalizeFirst(name, locale));
    _updating = false;
    _firstWeekday = firstDayOfWeek(locale);
    const auto narrow = weekdayNames(locale, NameWidth::narrow);
    const auto wide = weekdayNames(locale, NameWidth::wide);
    for (int column = 0; column < 7 && narrow.size() == 7 && wide.size() == 7; ++column) {
      const auto index = static_cast<std::size_t>((_firstWeekday - 1 + column) % 7);
      _weekdays[column].set_text(capitalizeFirst(narrow[index], locale));
      // A reader says the whole name; a single letter says little.
      setIconControlText(_weekdays[column], capitalizeFirst(wide[index], locale));
    }
    _titleFormat = DateFormatter(locale, "yMMMEd");
    _dayFormat = DateFormatter(locale, "yMMMMEEEEd");
    refresh();
  }

  void refresh() {
    _updating = true;
    _month.set_active(_shown.month - 1);
    _year.set_value(_shown.year);
    _updating = false;
    _previous.set_sensitive(_range.containsMonth(_shown.previous()));
    _next.set_sensitive(_range.containsMonth(_shown.next()));
    _title.set_text(_titleFormat.format(_selected));
    const Date today = Date::today();
    _cells = monthGrid(_shown, _firstWeekday);
    for (std::size_t cell = 0; cell < _cells.size(); ++cell) {
      Gtk::Button& button = _days[cell];
      auto style = button.get_style_context();
      style->remove_class(css::kDaySelected);
      style->remove_class(css::kDayToday);
      const auto& date = _cells[cell];
      setAccessibleState(button, ATK_STATE_CHECKED, date == _selected);
      // Empty cells keep their place in the grid but are neither drawn nor named.
      button.set_child_visible(date.has_value());
      if (!date) {
        button.set_name("");
        button.set_sensitive(false);
        continue;
      }
      button.set_label(std::to_string(date->day));
      button.set_name("vdl_date_picker_day_" + std::to_string(date->day));
      button.set_sensitive(_range.contains(*date));
      if (*date == _selected) style->add_class(css::kDaySelected);
      if (*date == today) style->add_class(css::kDayToday);
      setAccessibleName(button, _dayFormat.format(*date));
    }
  }

  DateRange _range;
  Date _selected;
  YearMonth _shown;
  std::shared_ptr<detail::OneShot<Outcome>> _result;
  int _firstWeekday = 1;
  bool _updating = false;
  bool _finished = false;

  Gtk::Label _help;
  Gtk::Label _title;
  Gtk::Button _previous;
  Gtk::Button _next;
  Gtk::ComboBoxText _month;
  Gtk::SpinButton _year;
  Gtk::Grid _grid;
  std::array<Gtk::Label, 7> _weekdays;
  std::array<Gtk::Button, 42> _days;
  MonthGrid _cells{};
  Gtk::Button* _ok = nullptr;
  Gtk::Button* _cancel = nullptr;
  DateFormatter _titleFormat{"en", "yMMMEd"};
  DateFormatter _dayFormat{"en", "yMMMMEEEEd"};
  ListenerSubscription _localeSubscription;
  ScopedConnection _parentHidden;
};

}  // namespace

Task<std::optional<Date>> showDatePicker(Gtk::Widget& parent, Date first, Date initial, Date last) {
  const DateRange range(first, last);  // throws on a bad range
  if (gOpen) gOpen->response(Gtk::RESPONSE_CANCEL);
  auto result = std::make_shared<detail::OneShot<Outcome>>();
  auto* dialog = new DatePickerDialog(parent, range, initial, result);
  dialog->present();
  co_return co_await Pending<Outcome>(result);
}

Gtk::Window* currentDatePicker() { return gOpen; }

}  // namespace vdl::tk
