#pragma once
// How each authorized profile looks wherever it is offered or shown (context
// cards, profile home): its title, texts, icon and accent colour. The accents
// are a darker shade in the light theme and a lighter one in the dark theme.
// GTK-free header.

#include "model/authorization/authorized_context.h"
#include "toolkit/core/color.h"
#include "toolkit/core/theme_data.h"

namespace vdl {

struct ProfileStyle {
  const char* title;     // source text, e.g. "Produtor"
  const char* cardText;  // source text of the context card
  const char* homeText;  // source text of the profile home's header
  const char* icon;      // icon theme name
  tk::Color lightAccent;
  tk::Color darkAccent;

  tk::Color accent(tk::Brightness brightness) const {
    return brightness == tk::Brightness::dark ? darkAccent : lightAccent;
  }
};

const ProfileStyle& profileStyle(AuthorizedProfile profile);
// The accent in the theme now active: for icons, borders and tints.
tk::Color activeProfileAccent(AuthorizedProfile profile);
// ACCENT as text: the same hue, darkened or lightened where needed to read
// (4.5:1) on the active theme's cards, page and accent-tinted panels.
tk::Color readableAccentText(tk::Color accent);
// Makes the profile icons (compiled into the application) known to the icon
// theme; pages showing them call it once before building.
void ensureProfileIcons();

}  // namespace vdl
