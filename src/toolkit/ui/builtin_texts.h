#pragma once
// The toolkit's own texts in the eleven supported locales. Month and weekday
// names are not here: they come from ICU (toolkit/core/locale_names.h).

#include <string_view>

namespace Gtk {
class Widget;
}

namespace vdl::tk {

enum class BuiltinText {
  back,              // back button tooltip: "Back"
  showMenu,          // menu button tooltip: "Show menu"
  moreOptions,       // overflow ("more") menu tooltip: "More options"
  show,              // "Show" (e.g. reveal a hidden text)
  hide,              // "Hide"
  close,             // "Close"
  datePickerHelp,    // date picker header: "Select date"
  datePickerOk,      // "OK"
  datePickerCancel,  // "Cancel"
  previousMonth,     // "Previous month"
  nextMonth,         // "Next month"
  month,             // accessible name of the month list: "Month"
  year,              // accessible name of the year field: "Year"
  cut,               // text field context menu
  copy,
  paste,
  deleteText,
  selectAll,
  insertEmoji,
};
inline constexpr int kBuiltinTextCount = static_cast<int>(BuiltinText::insertEmoji) + 1;

// The text in a given supported locale code (others fall back as normalizeLocale).
std::string_view builtinText(BuiltinText key, std::string_view locale);
// The text in the current toolkit locale.
std::string_view builtinText(BuiltinText key);

// Keeps the widget's tooltip equal to the built-in text in the current toolkit
// locale for as long as the widget lives.
void bindBuiltinTooltip(Gtk::Widget& widget, BuiltinText key);

// Makes the context menus of every text entry, text view and selectable label
// show our translated Cut/Copy/Paste/Delete/Select all/Insert emoji in the
// current toolkit locale (GTK's own menus follow the process locale only).
// Idempotent; needs GTK initialised. ThemeController installs it as well.
void installTextContextMenus();

}  // namespace vdl::tk
