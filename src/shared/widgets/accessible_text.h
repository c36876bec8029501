#pragma once
// Accessible names that follow the interface language: set now in the current
// language and again whenever it changes, for as long as the widget lives.
//
//   vdl::bindAccessibleName(*spinner, N_("A carregar guias"));

namespace Gtk {
class Widget;
}  // namespace Gtk

namespace vdl {

// The name a screen reader reads for WIDGET: the translation of SOURCE.
void bindAccessibleName(Gtk::Widget& widget, const char* source);
// The description read after the name: a state such as "Empresa atual".
void bindAccessibleDescription(Gtk::Widget& widget, const char* source);
// The tooltip and the accessible name of a control that shows only an icon.
void bindIconControlText(Gtk::Widget& widget, const char* source);

}  // namespace vdl
