/*
 * Builds the fixed-tables menu: a short intro line, then one ProfileMenuCard per kFixedTables
 * entry in array order. Tapping a card pushes that entry's route on the navigator that holds this
 * page. Each card is named after its entry key so it can be found by that name. The column sits in
 * a scrolling area capped at kContentWidth.
 */
#include "features/catalogs/ui/fixed_tables_page.h"

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <array>

#include "shared/widgets/control_builders.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/max_width_box.h"
#include "shared/widgets/neutral_consultation_widgets.h"
#include "shared/widgets/profile_panel_widgets.h"
#include "shared/widgets/profile_style.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/navigator.h"

namespace vdl {
namespace {

constexpr int kContentWidth = 720;

struct FixedTable {
  const char* key;
  const char* title;
  const char* text;
  const char* icon;
  const char* route;
};

// Array order is screen order. Title and text are source texts that are translated later; key,
// icon and route are used exactly as written.
constexpr std::array<FixedTable, 4> kFixedTables{{
    {"states_catalog", N_("Estados"), N_("Consulte as situações disponíveis para as guias."), "view-list-symbolic",
     "/catalogs/states"},
    {"ler_catalog", N_("Códigos LER"), N_("Pesquise a classificação dos resíduos."), "system-search-symbolic",
     "/catalogs/ler"},
    {"operations_catalog", N_("Operações"), N_("Consulte as operações de tratamento."), "vdl-recycle-symbolic",
     "/catalogs/operations"},
    {"groups_flows_catalog", N_("Grupos e Fluxos"), N_("Consulte os grupos e fluxos disponíveis."),
     "vdl-category-symbolic", "/catalogs/groups-flows"},
}};

}  // namespace

FixedTablesPage::FixedTablesPage() {
  ensureProfileIcons();
  auto* scaffold = Gtk::make_managed<NeutralScaffold>();
  setPageTitle(scaffold->appBar(), N_("Tabelas fixas"));

  Gtk::Box& column = pageColumn(12);
  column.pack_start(*Gtk::make_managed<LocalizedText>(
                        N_("Consulte os catálogos utilizados nas guias de reciclagem."),
                        LocalizedText::Options{.styleClasses = {tk::css::kBodyMedium, tk::css::kOnSurfaceVariant}}),
                    Gtk::PACK_SHRINK);
  for (const FixedTable& table : kFixedTables) {
    // The route pointer is captured by value and points into the constexpr array, which has static
    // storage and so outlives every card.
    auto* card = Gtk::make_managed<ProfileMenuCard>(ProfileMenuCard::Options{
        .title = table.title,
        .icon = table.icon,
        .onTap = [this, route = table.route] { (void)tk::Navigator::of(*this).pushNamed(route); },
        .description = table.text,
        .caption = std::nullopt,
        .accent = std::nullopt,
        .emphasized = false});
    // The widget name is the entry key, for example "ler_catalog" for the LER card.
    card->set_name(table.key);
    column.pack_start(*card, Gtk::PACK_SHRINK);
  }
  scaffold->setBody(scrollingColumn(column, kContentWidth));
  add(*scaffold);
  show_all();
}

}  // namespace vdl
