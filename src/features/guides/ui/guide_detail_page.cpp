#include "features/guides/ui/guide_detail_page.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/localization/ui/accessible_text.h"
#include "core/localization/ui/localized_text.h"
#include "core/localization/ui/translate.h"
#include "features/guides/guide_formats.h"
#include "features/settings/settings_controller.h"
#include "shared/widgets/app_menu.h"
#include "shared/widgets/live_region_label.h"
#include "shared/widgets/max_width_box.h"
#include "shared/widgets/neutral_consultation_widgets.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/listenable_binding.h"
#include "toolkit/ui/widget_disposal.h"

namespace vdl {
namespace {

constexpr int kContentWidth = 760;

struct Entry {
  const char* label;
  std::optional<std::string> value;
};

struct Section {
  const char* title;
  std::vector<Entry> entries;
};

std::optional<std::string> present(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  return value;
}

// `localGuide` is the translated title of a guide without official number.
std::vector<Section> sectionsOf(const GuideDetail& detail, const std::string& localGuide) {
  std::optional<std::string> ended;
  if (detail.transportEndedAt()) ended = guideDetailDateTime(*detail.transportEndedAt());
  return {
      {N_("Identificação"), {{N_("Guia"), present(detail.officialNumber()).value_or(localGuide)}}},
      {N_("Estado"),
       {{N_("Estado"), detail.stateCode() + " — " + detail.stateDescription()},
        {N_("Data do estado"), guideDetailDateTime(detail.stateAtUtc())}}},
      {N_("Remetente"),
       {{N_("Estabelecimento"), present(detail.senderEstablishment())},
        {N_("Localidade"), present(detail.senderLocality())}}},
      {N_("Destinatário"),
       {{N_("Estabelecimento"), present(detail.recipientEstablishment())},
        {N_("Localidade"), present(detail.recipientLocality())}}},
      {N_("Resíduo"),
       {{N_("LER"), present(detail.wasteCode())},
        {N_("Descrição"), present(detail.wasteDescription())},
        {N_("Operação"), present(detail.operationCode())},
        {N_("Descrição da operação"), present(detail.operationDescription())},
        {N_("Grupo"), present(detail.groupCode())},
        {N_("Descrição do grupo"), present(detail.groupDescription())},
        {N_("Quantidade"), present(detail.quantity())}}},
      {N_("Transporte"), {{N_("Fim do transporte"), ended}}},
  };
}

}  // namespace

GuideDetailPage::GuideDetailPage(std::shared_ptr<GuideDetailController> controller)
    : _controller(std::move(controller)) {
  auto* scaffold = Gtk::make_managed<NeutralScaffold>();
  scaffold->appBar().setTitleWidget(*Gtk::make_managed<LocalizedText>(
      N_("Detalhes da guia"), LocalizedText::Options{.styleClasses = {tk::css::kAppBarTitle}, .wrap = false}));
  scaffold->appBar().addAction(*Gtk::make_managed<AppMenuButton>());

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

  _spinner = Gtk::make_managed<Gtk::Spinner>();
  _spinner->set_name("guide_detail_progress");
  bindAccessibleName(*_spinner, N_("A carregar detalhes da guia"));
  _spinner->set_size_request(32, 32);
  _spinner->set_no_show_all(true);
  column.pack_start(*_spinner, Gtk::PACK_SHRINK);

  _message = Gtk::make_managed<LiveRegionLabel>();
  _message->set_name("guide_detail_message");
  _message->get_style_context()->add_class(tk::css::kBodyMedium);
  _message->get_style_context()->add_class(tk::css::kErrorText);
  column.pack_start(*_message, Gtk::PACK_SHRINK);

  _retryButton = Gtk::make_managed<Gtk::Button>();
  _retryButton->set_name("retry_guide_detail");
  _retryButton->set_halign(Gtk::ALIGN_START);
  _retryButton->get_style_context()->add_class(tk::css::kTonalButton);
  _retryButton->add(*Gtk::make_managed<LocalizedText>(N_("Tentar novamente"),
                                                      LocalizedText::Options{.styleClasses = {}, .wrap = false, .mnemonic = true}));
  _retryButton->set_no_show_all(true);
  _retryButton->get_child()->show();
  _retryButton->signal_clicked().connect([this] { tk::spawn(_controller->load()); });
  column.pack_start(*_retryButton, Gtk::PACK_SHRINK);

  _sections = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  _sections->set_name("guide_detail_sections");
  column.pack_start(*_sections, Gtk::PACK_SHRINK);

  auto* note = Gtk::make_managed<LocalizedText>(
      N_("Datas locais recebidas; fuso não confirmado."),
      LocalizedText::Options{.styleClasses = {tk::css::kBodySmall, tk::css::kOnSurfaceVariant}});
  note->set_no_show_all(true);
  _note = note;
  column.pack_start(*note, Gtk::PACK_SHRINK);

  scaffold->setBody(scrollingColumn(column, kContentWidth));
  add(*scaffold);
  show_all();

  tk::listenWhileAlive(*this, *_controller, [this] { update(); });
  tk::listenWhileAlive(*this, SettingsController::instance(), [this] { update(); });
  update();
  tk::spawn(loadAfterFirstFrame());
}

GuideDetailPage::~GuideDetailPage() = default;

tk::Task<void> GuideDetailPage::loadAfterFirstFrame() {
  const auto controller = _controller;
  // Awaited on its own line: g++ 12 miscompiles co_await inside conditions.
  const bool shown = co_await afterFirstFrame();
  if (!shown || controller->disposed() || !controller->valid()) co_return;
  co_await controller->load();
}

void GuideDetailPage::update() {
  if (hasLeft()) return;
  const GuideDetailController& state = *_controller;
  const bool failed = state.status() == GuideDetailStatus::failure;
  _profileLabel->set_text(tr(state.selection()->profileLabel()));
  _spinner->set_visible(state.busy());
  if (state.busy()) {
    _spinner->start();
  } else {
    _spinner->stop();
  }
  _message->setMessage(failed ? tr(state.message()) : std::string());
  _retryButton->set_visible(failed);
  _retryButton->set_sensitive(!state.busy() && !state.disposed() && state.valid());
  rebuildSections();
}

void GuideDetailPage::rebuildSections() {
  const std::optional<GuideDetail>& detail = _controller->detail();
  const GuideDetail* wanted = detail ? &*detail : nullptr;
  const std::string& language = SettingsController::instance().languageCode();
  _note->set_visible(wanted != nullptr);
  if (wanted == _shownDetail && language == _shownLanguage) return;
  _shownDetail = wanted;
  _shownLanguage = language;
  for (Gtk::Widget* child : _sections->get_children()) tk::discardManaged(*child);
  if (!wanted) return;
  int index = 0;
  for (const Section& section : sectionsOf(*wanted, tr(N_("Guia local")))) {
    ++index;
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    bool any = false;
    for (const Entry& entry : section.entries) {
      if (!entry.value || entry.value->empty()) continue;
      if (!any) {
        auto* title = Gtk::make_managed<Gtk::Label>(tr(section.title));
        title->set_xalign(0.0F);
        title->get_style_context()->add_class(tk::css::kTitleSmall);
        title->get_style_context()->add_class(tk::css::kBold);
        content->pack_start(*title, Gtk::PACK_SHRINK);
        any = true;
      }
      auto* line = Gtk::make_managed<Gtk::Label>(tr(entry.label) + ": " + *entry.value);
      line->set_xalign(0.0F);
      line->set_line_wrap(true);
      line->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
      line->set_selectable(true);
      line->get_style_context()->add_class(tk::css::kBodyMedium);
      content->pack_start(*line, Gtk::PACK_SHRINK);
    }
    if (!any) continue;  // a section without entries is not shown
    auto& card = *Gtk::make_managed<NeutralPanel>(*content, 12);
    card.set_name("guide_section_" + std::to_string(index));
    _sections->pack_start(card, Gtk::PACK_SHRINK);
  }
  _sections->show_all();
}

}  // namespace vdl
