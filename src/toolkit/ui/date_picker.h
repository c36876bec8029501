#pragma once
// A modal date picker. Only days from first to last (inclusive) can be chosen;
// the initial date is moved into that range. Header, buttons, month and weekday
// names follow the toolkit locale (toolkit_locale.h), also while it is open.
//
//   auto date = co_await vdl::tk::showDatePicker(*button, {1753, 1, 1}, today, {9999, 12, 31});
//   if (date) controller.editFilters(date->iso(), ...);
//
// Completes with the chosen date on "OK" (or a double-click/Enter on a day), with
// nothing on "Cancel", Escape, closing the window or when the parent goes away.
// Throws std::invalid_argument when first > last or a bound is invalid.
//
// Stable widget names: the dialog "vdl_date_picker", "vdl_date_picker_title",
// "vdl_date_picker_previous", "vdl_date_picker_next", "vdl_date_picker_month",
// "vdl_date_picker_year", each day button "vdl_date_picker_day_<d>",
// "vdl_date_picker_ok", "vdl_date_picker_cancel".

#include <optional>

#include "toolkit/core/date.h"
#include "toolkit/core/task.h"

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace vdl::tk {

Task<std::optional<Date>> showDatePicker(Gtk::Widget& parent, Date first, Date initial, Date last);

// The picker open right now, if any (tests use it to drive the dialog).
Gtk::Window* currentDatePicker();

}  // namespace vdl::tk
