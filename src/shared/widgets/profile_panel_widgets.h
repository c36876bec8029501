#pragma once
// A tappable card for one entry of a menu screen (context choice, fixed tables,
// profile home). Without a description: icon, title and a chevron. With one:
// the icon in a small rounded tile, the title in bold, the description under
// it and a forward arrow; larger when emphasized; border and icon tinted with
// the accent colour when one is given. The caller names the card (its key).
//
//   auto* card = Gtk::make_managed<vdl::ProfileMenuCard>(vdl::ProfileMenuCard::Options{
//       .title = N_("Tabelas fixas"), .icon = "view-grid-symbolic", .onTap = [this] { openTables(); },
//       .description = N_("Consulte os catálogos utilizados nas guias de reciclagem."), .emphasized = true});
//   card->set_name("fixed_tables");

#include <gtkmm/button.h>

#include <functional>
#include <optional>
#include <string>

#include "toolkit/core/color.h"

namespace vdl {

class ProfileMenuCard : public Gtk::Button {
 public:
  struct Options {
    std::string title;                       // source text
    std::string icon;                        // icon theme name
    std::function<void()> onTap;
    std::optional<std::string> description;  // source text
    // A line between title and description in the accent colour (already
    // translated), e.g. "Opção 2"; only with a description. Its key is
    // "profile_card_caption".
    std::optional<std::string> caption;
    std::optional<tk::Color> accent;
    bool emphasized = false;
  };

  explicit ProfileMenuCard(Options options);

 protected:
  void on_clicked() override;

 private:
  std::function<void()> _onTap;
};

}  // namespace vdl
