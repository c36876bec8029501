/*
 * Creates the about dialog lazily, one per window, and a button that opens it. The dialog is
 * attached as data to the parent window's GObject, with a destroy callback that deletes it. The
 * same dialog is therefore reused on every opening and freed with the window. Texts that depend on
 * the language are set at each showing, not at creation, so a reopened dialog follows the current
 * language.
 */
#include "features/settings/ui/about_dialog.h"

#include <gtkmm/aboutdialog.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include "build_config.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/translate.h"
#include "toolkit/core/theme_css.h"

namespace vdl {

namespace {

constexpr const char* kDialogKey = "vdl-about-dialog";

void deleteDialog(gpointer dialog) { delete static_cast<Gtk::AboutDialog*>(dialog); }

// The window's dialog, created on first use and destroyed with the window.
Gtk::AboutDialog& dialogOf(Gtk::Window& parent) {
  auto* dialog = static_cast<Gtk::AboutDialog*>(g_object_get_data(G_OBJECT(parent.gobj()), kDialogKey));
  if (dialog) return *dialog;
  dialog = new Gtk::AboutDialog();
  dialog->set_name("about_dialog");
  dialog->set_transient_for(parent);
  dialog->set_modal(true);
  dialog->set_program_name("Verdalo");
  dialog->set_version(build::kVersion);
  dialog->set_logo_icon_name("com.example.verdalo_app");
  dialog->set_copyright("© 2026 Verdalo");
  dialog->set_license_type(Gtk::LICENSE_CUSTOM);
  // Every response, closing included, only hides the dialog, so the instance kept on the window
  // stays valid for the next opening.
  dialog->signal_response().connect([dialog](int) { dialog->hide(); });
  // GObject calls deleteDialog when the window is finalised or this key is set again, which ends
  // the dialog's life with its window.
  g_object_set_data_full(G_OBJECT(parent.gobj()), kDialogKey, dialog, deleteDialog);
  return *dialog;
}

}  // namespace

void showAboutDialog(Gtk::Window& parent) {
  Gtk::AboutDialog& dialog = dialogOf(parent);
  // Set on every showing, so the texts are translated into the language current at that moment.
  dialog.set_comments(tr(N_("Guias de transporte de resíduos enviados para reciclagem")));
  dialog.set_license(tr(N_("Todos os direitos reservados.")));
  dialog.set_authors({tr(N_("Equipa Verdalo"))});
  dialog.set_title(tr(N_("Acerca do Verdalo")));
  dialog.present();
}

Gtk::Widget& createAboutButton() {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name("settings_about");
  button->get_style_context()->add_class(tk::css::kTextButton);
  button->set_halign(Gtk::ALIGN_START);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name("help-about-symbolic", Gtk::ICON_SIZE_BUTTON);
  content->pack_start(*icon, Gtk::PACK_SHRINK);
  content->pack_start(controlLabel(N_("Acerca do Verdalo")),
                      Gtk::PACK_SHRINK);
  button->add(*content);
  button->show_all();
  // The toplevel is looked up at click time, so the button works wherever it is packed; if its
  // toplevel is not a window, the click does nothing.
  button->signal_clicked().connect([button] {
    if (auto* window = dynamic_cast<Gtk::Window*>(button->get_toplevel())) showAboutDialog(*window);
  });
  return *button;
}

}  // namespace vdl
