#pragma once
// The neutral page frame of the consultation pages (guide list, catalogs): a
// scaffold that re-themes its subtree with a neutral grey palette while keeping
// the application's primary colours, and the panels, header and badge inside it.
//
//   auto& page = *Gtk::make_managed<vdl::NeutralScaffold>();
//   page.appBar().setTitleWidget(*Gtk::make_managed<vdl::LocalizedText>(N_("Estados das guias")));
//   column.pack_start(*Gtk::make_managed<vdl::NeutralPageHeader>(
//       "view-list-symbolic", N_("Consulte as situações disponíveis para as guias.")));
//   column.pack_start(*Gtk::make_managed<vdl::NeutralPanel>(table, 16));
//   row.pack_start(*Gtk::make_managed<vdl::NeutralBadge>(N_("Guia local")));

#include <gtkmm/box.h>
#include <gtkmm/image.h>

#include <string>

#include "shared/widgets/localized_text.h"
#include "toolkit/core/theme_data.h"
#include "toolkit/ui/scaffold.h"

namespace vdl {

// CSS class of the neutral subtree.
inline constexpr const char* kNeutralThemeClass = "vdl-neutral";

// The neutral palette over the active application theme (GTK-free maths; the
// CSS follows it on every theme change).
tk::ThemeData neutralTheme(const tk::ThemeData& active);

class NeutralScaffold : public tk::Scaffold {
 public:
  NeutralScaffold();
};

// A card (themed like every card) around one child with `padding` pixels inside.
class NeutralPanel : public Gtk::Box {
 public:
  explicit NeutralPanel(Gtk::Widget& child, int padding = 16);
};

// A panel with an icon beside an optional title above a description.
class NeutralPageHeader : public NeutralPanel {
 public:
  // `description` is a source text; `title` (optional) is managed by the header.
  NeutralPageHeader(const std::string& iconName, std::string description, Gtk::Widget* title = nullptr);

  LocalizedText& description() { return *_description; }

 private:
  NeutralPageHeader(Gtk::Box& row, const std::string& iconName, std::string description, Gtk::Widget* title);
  LocalizedText* _description = nullptr;
};

// A small rounded label on a light (dark) grey background.
class NeutralBadge : public LocalizedText {
 public:
  explicit NeutralBadge(std::string label);
};

}  // namespace vdl
