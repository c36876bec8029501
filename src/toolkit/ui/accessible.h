#pragma once
// What assistive technology reads for a widget, set in one place so that every
// page names its controls the same way. Texts are shown as given: the caller
// translates them and calls again when the language changes.
//
//   tk::setIconControlText(*settingsButton, tr("Configurações"));
//   tk::setAccessibleRole(*title, ATK_ROLE_HEADING);

#include <atk/atk.h>

#include <string>

namespace Gtk {
class Widget;
}  // namespace Gtk

namespace vdl::tk {

void setAccessibleName(Gtk::Widget& widget, const std::string& name);
void setAccessibleDescription(Gtk::Widget& widget, const std::string& description);
void setAccessibleRole(Gtk::Widget& widget, AtkRole role);

// Adds or removes a state GTK does not set itself (ATK_STATE_INVALID_ENTRY on
// a field in error, ATK_STATE_HAS_POPUP on a button that opens a menu), and
// tells assistive technology at once.
void setAccessibleState(Gtk::Widget& widget, AtkStateType state, bool on);

// For a control that shows only an icon: the tooltip a sighted user hovers for
// and the name a screen reader reads are the same text.
void setIconControlText(Gtk::Widget& widget, const std::string& text);

// From now on, an image shown without an accessible name is decorative: it is
// marked as a redundant object, which screen readers skip. An image that means
// something gets a name (setAccessibleName) before it is shown. Idempotent.
void treatUnnamedImagesAsDecorative();

}  // namespace vdl::tk
