#include "app/shortcuts_window.h"

#include <gtkmm/shortcutsgroup.h>
#include <gtkmm/shortcutssection.h>
#include <gtkmm/shortcutsshortcut.h>

#include "core/localization/ui/translate.h"

namespace vdl {

namespace {

struct Shortcut {
  const char* name;
  const char* accelerator;  // GTK accelerator syntax; alternatives separated by blanks
  const char* title;        // source text
};

struct Group {
  const char* title;  // source text
  std::initializer_list<Shortcut> shortcuts;
};

// Escape is GTK's own key for closing menus, drop-down lists and dialogs; the
// other keys are handled by StandardKeys and by the navigator (back).
const Group kGroups[] = {
    {N_("Geral"),
     {{"quit", "<Primary>q", N_("Sair da aplicação")},
      {"app_menu", "F10", N_("Abrir o menu da aplicação")},
      {"shortcuts", "<Primary>question F1", N_("Mostrar os atalhos de teclado")}}},
    {N_("Navegação"),
     {{"back", "<Alt>Left", N_("Voltar à página anterior")},
      {"close", "Escape", N_("Fechar o menu ou o diálogo aberto")}}},
};

}  // namespace

ShortcutsWindow::ShortcutsWindow(Gtk::Window& parent) {
  set_name("shortcuts_window");
  set_title(tr(N_("Atalhos de teclado")));
  set_transient_for(parent);
  set_modal(true);
  auto* section = Gtk::make_managed<Gtk::ShortcutsSection>();
  section->property_section_name() = "main";
  section->property_max_height() = 12;
  for (const Group& group : kGroups) {
    auto* box = Gtk::make_managed<Gtk::ShortcutsGroup>();
    box->property_title() = tr(group.title);
    for (const Shortcut& shortcut : group.shortcuts) {
      auto* row = Gtk::make_managed<Gtk::ShortcutsShortcut>();
      row->set_name(std::string("shortcut_") + shortcut.name);
      row->property_accelerator() = shortcut.accelerator;
      row->property_title() = tr(shortcut.title);
      box->add(*row);
    }
    section->add(*box);
  }
  section->show_all();
  add(*section);
}

}  // namespace vdl
