/*
 * Runs the export of the guide list from one button. A click spawns run(), which marks the bar as
 * choosing, asks for a target through a native save chooser, then awaits the exporter writing the
 * file. update() runs on every notification from the exporter, the list and the settings. It
 * mirrors the exporter's busy state into the button's sensitivity and into the progress row with
 * its Cancel button. _exports counts the runs so that only the latest one reports its outcome. The
 * destructor ends _lifetime, so tasks still waiting stop touching the bar.
 */
#include "features/guides/ui/guide_export_bar.h"

#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/image.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/window.h>

#include <optional>
#include <string>

#include "shared/widgets/accessible_text.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/translate.h"
#include "features/guides/printed_at.h"
#include "features/settings/settings_controller.h"
#include "toolkit/core/pending.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/listenable_binding.h"
#include "toolkit/ui/message_bar.h"

namespace vdl {

namespace {

// Replaces only the first occurrence and returns the text unchanged when the placeholder is
// absent. For example, "Página {page} de {total}" with "{page}" set to "3" gives "Página 3 de
// {total}".
std::string replaced(std::string text, const std::string& placeholder, const std::string& value) {
  const auto at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
  return text;
}

// The file the user chose, or nothing when cancelled. Replacing an existing
// file is confirmed by the chooser.
tk::Task<std::optional<std::string>> chooseTarget(Gtk::Widget& anchor, const std::string& name) {
  // The chooser is made transient for the toplevel only when that toplevel is a window; otherwise
  // it is created without a parent.
  Gtk::Window* parent = dynamic_cast<Gtk::Window*>(anchor.get_toplevel());
  const auto chooser = parent ? Gtk::FileChooserNative::create(tr(N_("Exportar guias")), *parent,
                                                               Gtk::FILE_CHOOSER_ACTION_SAVE, tr(N_("Guardar")),
                                                               tr(N_("Cancelar")))
                              : Gtk::FileChooserNative::create(tr(N_("Exportar guias")),
                                                               Gtk::FILE_CHOOSER_ACTION_SAVE, tr(N_("Guardar")),
                                                               tr(N_("Cancelar")));
  chooser->set_modal(true);
  chooser->set_do_overwrite_confirmation(true);
  chooser->set_current_name(name);
  const auto csv = Gtk::FileFilter::create();
  csv->set_name(tr(N_("Folha de cálculo (CSV)")));
  csv->add_pattern("*.csv");
  csv->add_mime_type("text/csv");
  chooser->add_filter(csv);
  // The one-shot carries the chooser's response into the awaitable Pending below.
  auto shot = std::make_shared<tk::detail::OneShot<std::optional<std::string>>>();
  // A raw pointer, so the handler stored in the chooser holds no reference to the chooser itself.
  Gtk::FileChooserNative* dialog = chooser.operator->();
  chooser->signal_response().connect([shot, dialog](int response) {
    std::optional<std::string> file;
    // An accepted response with an empty filename counts as cancelled.
    if (response == Gtk::RESPONSE_ACCEPT && !dialog->get_filename().empty()) file = dialog->get_filename();
    shot->complete(std::move(file));
  });
  chooser->show();
  // chooser is a local of the coroutine frame, so it stays alive until the response arrives.
  const std::optional<std::string> chosen = co_await tk::Pending<std::optional<std::string>>(shot);
  co_return chosen;
}

}  // namespace

GuideExportBar::GuideExportBar(std::shared_ptr<GuideListExporter> exporter, std::shared_ptr<GuideListController> list)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), _exporter(std::move(exporter)), _list(std::move(list)) {
  _exportButton = Gtk::make_managed<Gtk::Button>();
  _exportButton->set_name("export_guides");
  _exportButton->set_halign(Gtk::ALIGN_START);
  _exportButton->get_style_context()->add_class(tk::css::kOutlinedButton);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  content->pack_start(*Gtk::make_managed<Gtk::Image>("document-save-as-symbolic", Gtk::ICON_SIZE_BUTTON),
                      Gtk::PACK_SHRINK);
  content->pack_start(controlLabel(N_("Exportar…")),
                      Gtk::PACK_SHRINK);
  _exportButton->add(*content);
  bindAccessibleName(*_exportButton, N_("Exportar guias"));
  _exportButton->signal_clicked().connect([this] { tk::spawn(run(this)); });
  pack_start(*_exportButton, Gtk::PACK_SHRINK);

  _progressRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  // Shown by update() only while an export runs. Its two children are shown one by one below,
  // because no_show_all stops show_all() from reaching them.
  _progressRow->set_no_show_all(true);
  _progress = Gtk::make_managed<Gtk::ProgressBar>();
  _progress->set_name("export_progress");
  _progress->set_show_text(true);
  _progress->set_valign(Gtk::ALIGN_CENTER);
  bindAccessibleName(*_progress, N_("Progresso da exportação"));
  _cancelButton = Gtk::make_managed<Gtk::Button>();
  _cancelButton->set_name("cancel_export");
  _cancelButton->get_style_context()->add_class(tk::css::kTextButton);
  _cancelButton->add(controlLabel(N_("Cancelar")));
  bindAccessibleName(*_cancelButton, N_("Cancelar"));
  _cancelButton->signal_clicked().connect([this] {
    // A press when nothing runs is ignored; otherwise the exporter's message is shown at once.
    if (!_exporter->busy()) return;
    _exporter->cancel();  // at once, even while a page is on its way
    tk::showMessage(*this, tr(_exporter->message()));
  });
  _progressRow->pack_start(*_progress, Gtk::PACK_EXPAND_WIDGET);
  _progressRow->pack_start(*_cancelButton, Gtk::PACK_SHRINK);
  _progress->show();
  _cancelButton->show_all();
  pack_start(*_progressRow, Gtk::PACK_SHRINK);

  tk::listenWhileAlive(*this, {_exporter.get(), _list.get(), &SettingsController::instance()}, [this] { update(); });
  update();
}

GuideExportBar::~GuideExportBar() { _lifetime.end(); }

void GuideExportBar::update() {
  const GuideListExporter& state = *_exporter;
  const bool busy = state.busy();
  // Inert from the press until the outcome is shown.
  _exportButton->set_sensitive(!busy && !_choosing && _list->valid());
  _progressRow->set_visible(busy);
  // The progress texts are only set while busy.
  if (!busy) return;
  const std::optional<std::int64_t> count = state.pageCount();
  if (count) {
    std::string text = replaced(tr(N_("Página {page} de {total}")), "{page}", std::to_string(state.page()));
    _progress->set_text(replaced(text, "{total}", std::to_string(*count)));
    // For page 3 of 5 the fraction is (3 - 1) / 5 = 0.4, so the bar counts the pages already
    // finished.
    _progress->set_fraction(static_cast<double>(state.page() - 1) / static_cast<double>(*count));
  } else {
    _progress->set_text(tr(N_("A preparar a exportação…")));
    _progress->set_fraction(0.0);
  }
}

tk::Task<void> GuideExportBar::run(GuideExportBar* bar) {
  // A press while choosing or exporting starts nothing.
  if (bar->_choosing || bar->_exporter->busy()) co_return;
  const auto watch = bar->_lifetime.watch();
  const auto exporter = bar->_exporter;
  bar->_choosing = true;
  bar->update();
  // The suggested file name comes from the list's profile label and the local time.
  const std::string name = defaultExportName(bar->_list->profileLabel(), localNow());
  const std::optional<std::string> target = co_await chooseTarget(*bar, name);
  // If the bar ended while the chooser was open, it is left untouched.
  if (watch.ended()) co_return;
  bar->_choosing = false;
  bar->update();
  if (!target) co_return;
  // Numbers this run, so that a run started later can be told apart when this one finishes.
  const std::uint64_t mine = ++bar->_exports;
  co_await exporter->exportTo(*target, [](const char* source) { return tr(source); });
  // A cancelled export said so when it was cancelled; a later export speaks for itself.
  if (watch.ended() || mine != bar->_exports) co_return;
  const GuideExportStatus status = exporter->status();
  // Other statuses show no message here.
  if (status != GuideExportStatus::done && status != GuideExportStatus::failed) co_return;
  // The "{count}" placeholder in the message becomes the number of rows the exporter wrote.
  tk::showMessage(*bar, replaced(tr(exporter->message()), "{count}", std::to_string(exporter->rows())));
}

}  // namespace vdl
