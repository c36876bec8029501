/*
 * Binds translated accessible texts to widgets. Each public function picks a toolkit setter and
 * hands it to one shared routine, which applies the translation now and again on each language
 * change.
 */
#include "shared/widgets/accessible_text.h"

#include <gtkmm/widget.h>

#include "core/localization/current_language.h"
#include "shared/widgets/translate.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/listenable_binding.h"

namespace vdl {

namespace {

using Setter = void (*)(Gtk::Widget&, const std::string&);

// Applies the translation of SOURCE now and on every language change while WIDGET lives.
void bindTranslated(Gtk::Widget& widget, const char* source, Setter set) {
  // The translation is looked up each time the setter runs, so after a language change the widget
  // gets the text in the new language.
  const auto apply = [&widget, source, set] { set(widget, tr(source)); };
  apply();
  tk::listenWhileAlive(widget, CurrentLanguage::instance(), apply);
}

}  // namespace

void bindAccessibleName(Gtk::Widget& widget, const char* source) {
  bindTranslated(widget, source, tk::setAccessibleName);
}

void bindAccessibleDescription(Gtk::Widget& widget, const char* source) {
  bindTranslated(widget, source, tk::setAccessibleDescription);
}

void bindIconControlText(Gtk::Widget& widget, const char* source) {
  bindTranslated(widget, source, tk::setIconControlText);
}

}  // namespace vdl
