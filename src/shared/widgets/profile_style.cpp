/*
 * Maps each authorized profile to a fixed style record held in this file, and derives accent
 * colours from the active theme. profileStyle picks the record. activeProfileAccent takes that
 * record's light or dark accent by the theme's current brightness. readableAccentText adjusts any
 * accent so it reads as text on the theme's backgrounds. ensureProfileIcons registers the icon
 * resource path at most once per process.
 */
#include "shared/widgets/profile_style.h"

#include <gtkmm/icontheme.h>

#include "model/text/source_text.h"
#include "toolkit/ui/theme_controller.h"

namespace vdl {

namespace {

// Green, orange and blue: shade 800 for light, 300 for dark.
const ProfileStyle kProducer{N_("Produtor"),
                             N_("Consulte as guias relacionadas à produção."),
                             N_("Acompanhe suas guias e consulte informações da reciclagem."),
                             "vdl-factory-symbolic",
                             tk::Color::fromRgbHex(0x2E7D32),
                             tk::Color::fromRgbHex(0x81C784)};
const ProfileStyle kTransporter{N_("Transportador — Gestor"),
                                N_("Acompanhe as guias vinculadas ao transporte."),
                                N_("Acompanhe as guias vinculadas ao transporte."),
                                "vdl-lorry-symbolic",
                                tk::Color::fromRgbHex(0xEF6C00),
                                tk::Color::fromRgbHex(0xFFB74D)};
const ProfileStyle kRecipient{N_("Destinatário"),
                              N_("Consulte as guias destinadas à entidade."),
                              N_("Acompanhe as guias destinadas à entidade."),
                              "vdl-inbox-symbolic",
                              tk::Color::fromRgbHex(0x1565C0),
                              tk::Color::fromRgbHex(0x64B5F6)};

}  // namespace

// Returns a reference to a record with static storage, so callers may keep it for the program's
// lifetime.
const ProfileStyle& profileStyle(AuthorizedProfile profile) {
  switch (profile) {
    case AuthorizedProfile::transporter:
      return kTransporter;
    case AuthorizedProfile::recipient:
      return kRecipient;
    // Producer breaks out to the return after the switch, and that return also serves any value
    // outside the listed cases.
    case AuthorizedProfile::producer:
      break;
  }
  return kProducer;
}

tk::Color activeProfileAccent(AuthorizedProfile profile) {
  // Brightness is read at call time, so a colour kept by the caller keeps the old shade after the
  // theme changes.
  return profileStyle(profile).accent(tk::ThemeController::instance().activeBrightness());
}

tk::Color readableAccentText(tk::Color accent) {
  const tk::ThemeData& theme = tk::ThemeController::instance().activeTheme();
  const tk::Color page = theme.resolvedPageBackground();
  const tk::Color card = theme.resolvedCardColor();
  // Checks four backgrounds: the plain card and page, and the accent at 14% opacity laid over
  // each, as on accent-tinted panels. readableOn returns the accent unchanged when its worst
  // contrast over all four already meets the minimum.
  return tk::readableOn(accent, {card, page, tk::composite(accent.withOpacity(0.14), page),
                                 tk::composite(accent.withOpacity(0.14), card)});
}

void ensureProfileIcons() {
  // A function-local flag turns every call after the first into a no-op, so pages may call this
  // before each build.
  static bool installed = false;
  if (installed) return;
  installed = true;
  Gtk::IconTheme::get_default()->add_resource_path("/app/verdalo/icons");
}

}  // namespace vdl
