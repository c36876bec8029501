/*
 * Builds the read-only detail page: a scaffold holds a heading label, a request status view, a row
 * of two print buttons, a box of section cards and a note, all in one scrolling column. update()
 * runs once in the constructor and again on every notification from the detail controller, the
 * settings or the receipt controller. It refreshes texts and button sensitivity, then calls
 * rebuildSections, which rebuilds the cards only when the detail or the language changed. Loading
 * starts as a spawned task after the first frame. Each print action is a spawned task that copies
 * the shared pointers it needs and checks the page's lifetime after waiting.
 */
#include "features/guides/ui/guide_detail_page.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/widgets/control_builders.h"
#include "shared/widgets/accessible_text.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/translate.h"
#include "features/guides/guide_detail_sections.h"
#include "features/guides/printed_at.h"
#include "features/guides/receipt/guide_receipt_controller.h"
#include "features/guides/ui/guide_print.h"
#include "features/settings/settings_controller.h"
#include "shared/widgets/max_width_box.h"
#include "shared/widgets/neutral_consultation_widgets.h"
#include "shared/widgets/request_status_view.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/listenable_binding.h"
#include "toolkit/ui/message_bar.h"
#include "toolkit/ui/widget_disposal.h"
#include "toolkit/ui/data_text.h"

namespace vdl {
namespace {

// Width handed to scrollingColumn, so the text column stays at most this wide.
constexpr int kContentWidth = 760;

// Calls show_all on the button itself because its row has no_show_all set, so the page's
// show_all() never reaches it. The accessible name is bound to the same untranslated source as the
// visible label.
Gtk::Button& printActionButton(const char* key, const char* icon, const char* label) {
  Gtk::Button& button = iconTextButton(key, icon, controlLabel(label), tk::css::kOutlinedButton);
  button.show_all();
  bindAccessibleName(button, label);
  return button;
}

}  // namespace

GuideDetailPage::GuideDetailPage(std::shared_ptr<GuideDetailController> controller, PageAction onLogout)
    : _controller(std::move(controller)), _onLogout(std::move(onLogout)) {
  auto* scaffold = Gtk::make_managed<NeutralScaffold>();
  setPageTitle(scaffold->appBar(), N_("Detalhes da guia"));

  Gtk::Box& column = pageColumn(12);
  _profileLabel = Gtk::make_managed<Gtk::Label>();
  _profileLabel->set_name("current_guide_profile");
  tk::setAccessibleRole(*_profileLabel, ATK_ROLE_HEADING);
  _profileLabel->set_xalign(0.0F);
  _profileLabel->get_style_context()->add_class(tk::css::kTitleMedium);
  _profileLabel->get_style_context()->add_class(tk::css::kBold);
  column.pack_start(*Gtk::make_managed<NeutralPageHeader>(
                        "x-office-document-symbolic", N_("Detalhe local, apenas para leitura. Sem consulta à APA."),
                        _profileLabel),
                    Gtk::PACK_SHRINK);

  // The login button hands this page to onLogout when one was given, and retry spawns a new load
  // on the same controller.
  _status = Gtk::make_managed<RequestStatusView>(RequestStatusView::Options{
      .key = "guide_detail",
      .progressSource = N_("A carregar detalhes da guia"),
      .onLogin = [this] { if (_onLogout) _onLogout(*this); },
      .loginStyle = tk::css::kOutlinedButton,
      .onRetry = [this] { tk::spawn(_controller->load()); },
      .retryStyle = tk::css::kTonalButton});
  column.pack_start(*_status, Gtk::PACK_SHRINK);

  // Print the guide shown: on the receipt printer, or through the print dialog.
  _receipt = own(std::make_shared<GuideReceiptController>());
  _printActions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  // With no_show_all set, the show_all() further down leaves this row hidden, and update() shows
  // it only once a detail exists.
  _printActions->set_no_show_all(true);
  _receiptButton = &printActionButton("print_guide_receipt", "printer-symbolic", N_("Imprimir talão"));
  _receiptButton->signal_clicked().connect([this] { tk::spawn(printReceipt()); });
  _printButton = &printActionButton("print_guide", "document-print-symbolic", N_("Imprimir…"));
  _printButton->signal_clicked().connect([this] { tk::spawn(printPage()); });
  _printActions->pack_start(*_receiptButton, Gtk::PACK_SHRINK);
  _printActions->pack_start(*_printButton, Gtk::PACK_SHRINK);
  column.pack_start(*_printActions, Gtk::PACK_SHRINK);

  _sections = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  _sections->set_name("guide_detail_sections");
  column.pack_start(*_sections, Gtk::PACK_SHRINK);

  auto* note = Gtk::make_managed<LocalizedText>(
      N_("Datas locais recebidas; fuso não confirmado."),
      LocalizedText::Options{.styleClasses = {tk::css::kBodySmall, tk::css::kOnSurfaceVariant}});
  // Hidden in the same way, so that rebuildSections alone decides when the note shows: only while
  // a detail is on screen.
  note->set_no_show_all(true);
  _note = note;
  column.pack_start(*note, Gtk::PACK_SHRINK);

  scaffold->setBody(scrollingColumn(column, kContentWidth));
  add(*scaffold);
  show_all();

  // All three sources funnel into update(), and the direct call below sets the first state before
  // any notification arrives.
  tk::listenWhileAlive(*this, *_controller, [this] { update(); });
  tk::listenWhileAlive(*this, SettingsController::instance(), [this] { update(); });
  tk::listenWhileAlive(*this, *_receipt, [this] { update(); });
  update();
  tk::spawn(loadAfterFirstFrame());
}

GuideDetailPage::~GuideDetailPage() = default;

tk::Task<void> GuideDetailPage::loadAfterFirstFrame() {
  // A copy of the shared pointer, so the controller stays alive across the wait even if the page
  // goes away meanwhile.
  const auto controller = _controller;
  // Awaited on its own line: g++ 12 miscompiles co_await inside conditions.
  const bool shown = co_await afterFirstFrame();
  // Skips the load when the frame was never shown, the controller is disposed or the selection is
  // not valid.
  if (!shown || controller->disposed() || !controller->valid()) co_return;
  co_await controller->load();
}

void GuideDetailPage::update() {
  // Once hasLeft() is true, late notifications change no widget.
  if (hasLeft()) return;
  const GuideDetailController& state = *_controller;
  _profileLabel->set_text(tr(state.selection()->profileLabel()));
  _status->showState(requestViewOf(state.status(), state.busy(), false),
                     {.message = tr(state.message()), .retry = true, .login = state.sessionRefused()});
  // Retry is offered only when nothing is loading, the controller is not disposed and the
  // selection is valid.
  _status->retryButton()->set_sensitive(!state.busy() && !state.disposed() && state.valid());
  // A button that starts a job stays inert until its result is shown.
  _printActions->set_visible(state.detail().has_value());
  // The receipt button follows the receipt controller's busy state, while the print button follows
  // _printing, which printPage sets.
  _receiptButton->set_sensitive(!_receipt->busy());
  _printButton->set_sensitive(!_printing);
  // Called on every update; the method itself returns early when neither the detail nor the
  // language changed.
  rebuildSections();
}

void GuideDetailPage::rebuildSections() {
  const std::optional<GuideDetail>& detail = _controller->detail();
  // The address of the controller's stored detail, or null; the comparison below is by this
  // address, not by content.
  const GuideDetail* wanted = detail ? &*detail : nullptr;
  const std::string& language = SettingsController::instance().languageCode();
  _note->set_visible(wanted != nullptr);
  // A settings change that keeps the language returns here with the cards untouched. Switching to
  // another language code rebuilds every card, so section titles and labels are translated again.
  if (wanted == _shownDetail && language == _shownLanguage) return;
  _shownDetail = wanted;
  _shownLanguage = language;
  // Old cards are discarded before the new ones are packed, so each section appears once.
  for (Gtk::Widget* child : _sections->get_children()) tk::discardManaged(*child);
  if (!wanted) return;
  for (const GuideSection& section : guideDetailSections(*wanted, tr(N_("Guia local")))) {
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    bool any = false;
    for (const GuideEntry& entry : section.entries) {
      // The heading is made on the first entry, so a section with no entries builds no heading and
      // is skipped below.
      if (!any) {
        auto* title = Gtk::make_managed<Gtk::Label>(tr(section.title));
        title->set_xalign(0.0F);
        title->get_style_context()->add_class(tk::css::kTitleSmall);
        title->get_style_context()->add_class(tk::css::kBold);
        tk::setAccessibleRole(*title, ATK_ROLE_HEADING);
        content->pack_start(*title, Gtk::PACK_SHRINK);
        any = true;
      }
      auto* line = Gtk::make_managed<Gtk::Label>(tr(entry.label) + ": " + entry.value);
      line->set_xalign(0.0F);
      tk::wrapDataText(*line);
      // Selectable so the user can copy a value out of the detail.
      line->set_selectable(true);
      line->get_style_context()->add_class(tk::css::kBodyMedium);
      content->pack_start(*line, Gtk::PACK_SHRINK);
    }
    if (!any) continue;  // a section without entries is not shown
    auto& card = *Gtk::make_managed<NeutralPanel>(*content, 12);
    // For example, a section numbered 3 gets the key "guide_section_3".
    card.set_name("guide_section_" + std::to_string(section.number));
    _sections->pack_start(card, Gtk::PACK_SHRINK);
  }
  // Widgets made above start hidden in GTK, so they need this to be shown.
  _sections->show_all();
}

tk::Task<void> GuideDetailPage::printReceipt() {
  // The watch is taken before any wait, and the receipt controller is copied so it outlives the
  // page during printing.
  const auto watch = lifetime();
  const auto receipt = _receipt;
  const std::optional<GuideDetail>& detail = _controller->detail();
  if (!detail) co_return;
  // The receipt is built before the first wait, from the guide on screen.
  auto printing = receipt->print(*detail, SettingsController::instance().values(), localNow(),
                                 [](const char* source) { return tr(source); });
  const std::optional<ReceiptOutcome> outcome = co_await std::move(printing);
  // An empty outcome shows nothing, and neither does a page that ended during the wait.
  if (!outcome || watch.ended()) co_return;
  tk::showMessage(*this, tr(GuideReceiptController::message(*outcome)));
}

tk::Task<void> GuideDetailPage::printPage() {
  const std::optional<GuideDetail>& detail = _controller->detail();
  // A second press while a print runs does nothing, nor does one made before a detail exists.
  if (_printing || !detail) co_return;
  const auto watch = lifetime();
  // update() disables the print button before the dialog opens.
  _printing = true;
  update();
  auto printing = printGuide(*_printButton, *detail);
  const GuidePrintResult result = co_await std::move(printing);
  if (watch.ended()) co_return;
  _printing = false;
  update();
  // Results other than printed and failed show no message.
  if (result == GuidePrintResult::printed) tk::showMessage(*this, tr(N_("Pedido de impressão enviado.")));
  if (result == GuidePrintResult::failed) tk::showMessage(*this, tr(N_("Não foi possível imprimir a guia.")));
}

}  // namespace vdl
