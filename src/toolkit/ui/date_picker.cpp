#include "toolkit/ui/date_picker.h"

#include <atk/atk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/dialog.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/spinbutton.h>

#include <array>

#include "toolkit/core/listenable.h"
#include "toolkit/core/locale_names.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/builtin_texts.h"
#include "toolkit/core/pending.h"
#include "toolkit/ui/toolkit_locale.h"
#include "toolkit/ui/widget_ancestry.h"

namespace vdl::tk {

namespace {

using Outcome = std::optional<Date>;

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

  void buildGrid() {
    _grid.set_row_homogeneous(true);
    _grid.set_column_homogeneous(true);
    _grid.set_row_spacing(2);
    _grid.set_column_spacing(2);
    _grid.set_margin_start(12);
    _grid.set_margin_end(12);
    _grid.set_margin_top(8);
    _grid.set_margin_bottom(8);
    for (int column = 0; column < 7; ++column) {
      _weekdays[column].get_style_context()->add_class(css::kWeekday);
      _grid.attach(_weekdays[column], column, 0);
    }
    for (int cell = 0; cell < 42; ++cell) {
      Gtk::Button& button = _days[cell];
      button.get_style_context()->add_class(css::kDay);
      button.set_relief(Gtk::RELIEF_NONE);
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
    get_content_area()->pack_start(_grid, Gtk::PACK_SHRINK);
  }

  void chooseCell(int cell) {
    const auto& date = _cells[static_cast<std::size_t>(cell)];
    if (!date || !_range.contains(*date)) return;
    _selected = *date;
    refresh();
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
    _previous.set_tooltip_text(std::string(builtinText(BuiltinText::previousMonth)));
    _next.set_tooltip_text(std::string(builtinText(BuiltinText::nextMonth)));
    _month.set_tooltip_text(std::string(builtinText(BuiltinText::month)));
    _year.set_tooltip_text(std::string(builtinText(BuiltinText::year)));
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
      _weekdays[column].set_tooltip_text(capitalizeFirst(wide[index], locale));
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
      atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(button.gobj())), _dayFormat.format(*date).c_str());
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
  sigc::connection _parentHidden;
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
