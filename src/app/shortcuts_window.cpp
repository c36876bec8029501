#include "app/shortcuts_window.h"

#include <gtkmm/grid.h>
#include <gtkmm/label.h>

#include <sstream>
#include <string>
#include <vector>

#include "shared/widgets/translate.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"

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

// "Ctrl+Q", "Ctrl+? / F1": each alternative as the desktop writes it.
std::string keysLabel(const char* accelerators) {
  std::istringstream alternatives(accelerators);
  std::string text;
  for (std::string accelerator; alternatives >> accelerator;) {
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(accelerator.c_str(), &key, &modifiers);
    gchar* label = gtk_accelerator_get_label(key, modifiers);
    if (!text.empty()) text += " / ";
    text += label;
    g_free(label);
  }
  return text;
}

Gtk::Label& label(const std::string& text, const char* style) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0.0F);
  label->get_style_context()->add_class(style);
  return *label;
}

}  // namespace

ShortcutsWindow::ShortcutsWindow(Gtk::Window& parent) {
  set_name("shortcuts_window");
  set_title(tr(N_("Atalhos de teclado")));
  set_transient_for(parent);
  set_modal(true);
  set_resizable(false);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);

  // One grid for every group, so that the keys and titles line up throughout.
  auto* grid = Gtk::make_managed<Gtk::Grid>();
  grid->set_row_spacing(8);
  grid->set_column_spacing(32);
  grid->set_margin_top(20);
  grid->set_margin_bottom(24);
  grid->set_margin_start(24);
  grid->set_margin_end(24);
  // GtkGrid lists its children last attached first, and assistive technology
  // reads them in that list's order: the cells are attached from the last.
  struct Cell {
    Gtk::Label* label;
    int column;
    int row;
    int width;
  };
  std::vector<Cell> cells;
  int row = 0;
  for (const Group& group : kGroups) {
    Gtk::Label& heading = label(tr(group.title), tk::css::kTitleSmall);
    heading.get_style_context()->add_class(tk::css::kBold);
    if (row > 0) heading.set_margin_top(12);
    tk::setAccessibleRole(heading, ATK_ROLE_HEADING);
    cells.push_back({&heading, 0, row++, 2});
    for (const Shortcut& shortcut : group.shortcuts) {
      Gtk::Label& keys = label(keysLabel(shortcut.accelerator), tk::css::kBadge);
      keys.set_name(std::string("shortcut_") + shortcut.name + "_keys");
      keys.set_halign(Gtk::ALIGN_START);
      Gtk::Label& title = label(tr(shortcut.title), tk::css::kBodyMedium);
      title.set_name(std::string("shortcut_") + shortcut.name);
      title.set_hexpand(true);
      cells.push_back({&keys, 0, row, 1});
      cells.push_back({&title, 1, row++, 1});
    }
  }
  for (auto cell = cells.rbegin(); cell != cells.rend(); ++cell)
    grid->attach(*cell->label, cell->column, cell->row, cell->width, 1);
  grid->show_all();
  add(*grid);
}

bool ShortcutsWindow::on_key_press_event(GdkEventKey* event) {
  if (event->keyval == GDK_KEY_Escape) {
    hide();
    return true;
  }
  return Gtk::Window::on_key_press_event(event);
}

}  // namespace vdl
