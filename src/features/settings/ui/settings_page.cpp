/*
 * Builds the settings screen and keeps it in step with the settings controller. The constructor
 * builds the language, appearance and printer sections, an about button and a version line. It
 * then calls update and subscribes it, so each notification re-applies labels, selections and
 * widget names in the current language. Drop-down choices save at once through saveChoice. Host
 * and port are written only by submit, which validates, marks the page busy, saves, may send a
 * test receipt and reports the result if the page is still there.
 */
#include "features/settings/ui/settings_page.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include "build_config.h"
#include "core/localization/app_language.h"
#include "shared/widgets/accessible_text.h"
#include "shared/widgets/control_builders.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/translate.h"
#include "model/text/text_rules.h"
#include "features/settings/settings_controller.h"
#include "features/settings/ui/about_dialog.h"
#include "shared/widgets/max_width_box.h"
#include "shared/widgets/pulsing_progress_bar.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/drop_down.h"
#include "toolkit/ui/listenable_binding.h"
#include "toolkit/ui/message_bar.h"
#include "toolkit/ui/scaffold.h"

namespace vdl {

namespace {

// The maximum width passed to scrollingColumn for the page's content.
constexpr int kContentWidth = 640;
// The widths' decimal texts are the drop-down keys, matching std::to_string(paperWidth) used for
// selection.
constexpr int kPaperWidths[] = {58, 80};

struct Choice {
  const char* key;
  const char* label;  // source text
};
// Keys equal the theme wire names, so themeModeFromWireName maps a chosen key straight back to a
// mode.
constexpr Choice kThemes[] = {{"system", N_("Sistema")}, {"light", N_("Claro")}, {"dark", N_("Escuro")}};
// Keys equal wireName of each PrinterConnection, so a chosen key goes through
// printerConnectionFromWireName.
constexpr Choice kConnections[] = {
    {"system", N_("Sistema / navegador")}, {"network", N_("Rede (IP)")}, {"bluetooth", N_("Bluetooth")}};

// The theme field shows the chosen theme: a sun for light, a moon for dark.
const char* themeIcon(tk::ThemeMode mode) {
  // system breaks out of the switch and shares the fallback icon below with any other value.
  switch (mode) {
    case tk::ThemeMode::light:
      return "weather-clear-symbolic";
    case tk::ThemeMode::dark:
      return "weather-clear-night-symbolic";
    case tk::ThemeMode::system:
      break;
  }
  return "video-display-symbolic";
}

std::vector<tk::DropDownItem> themeItems() {
  std::vector<tk::DropDownItem> items;
  // Labels are translated at call time; update calls this again so the items follow a language
  // change.
  for (const auto& theme : kThemes) items.push_back({theme.key, tr(theme.label)});
  return items;
}

// Only the network connection can be chosen on this desktop.
std::vector<tk::DropDownItem> connectionItems() {
  std::vector<tk::DropDownItem> items;
  for (const auto& connection : kConnections) {
    // The third member is true for the network key alone.
    items.push_back({connection.key, tr(connection.label), std::string_view(connection.key) == "network"});
  }
  return items;
}

std::vector<tk::DropDownItem> paperItems() {
  std::vector<tk::DropDownItem> items;
  for (const int width : kPaperWidths) items.push_back({std::to_string(width), std::to_string(width) + " mm"});
  return items;
}

std::vector<tk::DropDownItem> languageItems() {
  std::vector<tk::DropDownItem> items;
  for (const AppLanguage& language : AppLanguage::all()) {
    // Language names are shown as they stand, not translated, so update never relabels these
    // items.
    items.push_back({std::string(language.code), std::string(language.name)});
  }
  return items;
}

std::string versionLine() {
  std::string line = N_("Versão {value}");
  line.replace(line.find("{value}"), 7, build::kVersion);
  return tr(line);
}

// A titled card holding one section of the screen.
Gtk::Box& section(Gtk::Box& column, const char* heading) {
  // The card carries the style and the inner box the padding; callers get the inner box, so
  // everything they pack sits below the title inside the padding.
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  card->get_style_context()->add_class(tk::css::kCard);
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
  inner->set_margin_top(18);
  inner->set_margin_bottom(20);
  inner->set_margin_start(20);
  inner->set_margin_end(20);
  auto* title = Gtk::make_managed<LocalizedText>(
      heading, LocalizedText::Options{.styleClasses = {tk::css::kTitleMedium, tk::css::kPrimaryText}});
  // The heading role lets assistive technology treat the title as the start of a section.
  tk::setAccessibleRole(*title, ATK_ROLE_HEADING);
  inner->pack_start(*title, Gtk::PACK_SHRINK);
  card->pack_start(*inner, Gtk::PACK_SHRINK);
  column.pack_start(*card, Gtk::PACK_SHRINK);
  return *inner;
}

LocalizedText& note(const char* text) {
  return *Gtk::make_managed<LocalizedText>(
      text, LocalizedText::Options{.styleClasses = {tk::css::kBodyMedium, tk::css::kOnSurfaceVariant}});
}

}  // namespace

// Delegates with the shared controller and a back end built with the defaults.
SettingsPage::SettingsPage() : SettingsPage(SettingsController::instance(), PrinterBackendIo()) {}

SettingsPage::SettingsPage(SettingsController& settings, PrinterBackendIo printer)
    : _settings(settings), _printer(std::move(printer)) {
  auto* scaffold = Gtk::make_managed<tk::Scaffold>();
  setPageTitle(scaffold->appBar(), N_("Configurações"), /*menu=*/false);

  auto* column = &pageColumn(16);
  // The notice is dismissed right after it is packed, so only the first page built after a reset
  // shows it.
  if (_settings.resetNoticePending()) {
    // Said once per run: the first settings page shown after the reset.
    auto* notice = Gtk::make_managed<LocalizedText>(
        N_("Não foi possível ler as configurações guardadas. Foram repostas as predefinições."),
        LocalizedText::Options{.styleClasses = {tk::css::kBodyMedium, tk::css::kErrorText}});
    notice->set_name("settings_reset_notice");
    column->pack_start(*notice, Gtk::PACK_SHRINK);
    _settings.dismissResetNotice();
  }
  buildLanguageSection(*column);
  buildAppearanceSection(*column);
  buildPrinterSection(*column);
  column->pack_start(createAboutButton(), Gtk::PACK_SHRINK);
  auto* version = Gtk::make_managed<Gtk::Label>();
  version->set_name("settings_version");
  version->get_style_context()->add_class(tk::css::kBodySmall);
  version->get_style_context()->add_class(tk::css::kOnSurfaceVariant);
  column->pack_start(*version, Gtk::PACK_SHRINK);
  // The listener renews the text on each controller notification while the label lives; the call
  // below fills it now, since no notification has come yet.
  tk::listenWhileAlive(*version, _settings, [version] { version->set_text(versionLine()); });
  version->set_text(versionLine());

  scaffold->setBody(scrollingColumn(*column, kContentWidth));
  add(*scaffold);
  show_all();

  // update dereferences every field, so it may only run after all three sections are built; then
  // it is subscribed for later notifications.
  update();
  tk::listenWhileAlive(*this, _settings, [this] { update(); });
}

SettingsPage::~SettingsPage() = default;

void SettingsPage::buildLanguageSection(Gtk::Box& column) {
  Gtk::Box& body = section(column, N_("Idioma"));
  // Built with an empty label; update supplies the translated one.
  _languageField = Gtk::make_managed<tk::DropDownField>(std::string(), "web-browser-symbolic");
  _languageField->dropDown().setItems(languageItems(), _settings.languageCode());
  _languageField->dropDown().onChanged([this](const std::string& code) {
    // setLanguage changes the value and notifies listeners at once, before the write; saveChoice
    // only awaits the write and reports its failure.
    tk::spawn(saveChoice(this, _settings.setLanguage(code)));
  });
  body.pack_start(*_languageField, Gtk::PACK_SHRINK);
  body.pack_start(note(N_("A alteração de idioma é aplicada imediatamente em toda a aplicação.")), Gtk::PACK_SHRINK);
}

void SettingsPage::buildAppearanceSection(Gtk::Box& column) {
  Gtk::Box& body = section(column, N_("Aparência"));
  _themeField = Gtk::make_managed<tk::DropDownField>(std::string(), "weather-clear-night-symbolic");
  _themeField->dropDown().setItems(themeItems(), std::string(tk::wireName(_settings.themeMode())));
  _themeField->dropDown().onChanged([this](const std::string& key) {
    const auto mode = tk::themeModeFromWireName(key);
    // A key that maps to no mode is ignored and nothing is saved.
    if (mode) tk::spawn(saveChoice(this, _settings.setTheme(*mode)));
  });
  body.pack_start(*_themeField, Gtk::PACK_SHRINK);
}

void SettingsPage::buildPrinterSection(Gtk::Box& column) {
  Gtk::Box& body = section(column, N_("Impressora"));

  auto* choices = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  choices->set_homogeneous(true);
  _printerField = Gtk::make_managed<tk::DropDownField>(std::string(), "network-wired-symbolic");
  _printerField->dropDown().setItems(connectionItems(), std::string(wireName(_settings.printer())));
  _printerField->dropDown().onChanged([this](const std::string& key) {
    const auto connection = printerConnectionFromWireName(key);
    if (!connection) return;
    // setPrinter alone neither notifies nor writes; the save below notifies, so update shows or
    // hides the host and port fields.
    _settings.setPrinter(*connection);
    tk::spawn(saveChoice(this, _settings.save()));
  });
  _paperField = Gtk::make_managed<tk::DropDownField>(std::string(), "document-page-setup-symbolic");
  _paperField->dropDown().setItems(paperItems(), std::to_string(_settings.paperWidth()));
  _paperField->dropDown().onChanged([this](const std::string& key) {
    // Any key other than "58" gives 80.
    _settings.setPaperWidth(key == "58" ? 58 : 80);
    tk::spawn(saveChoice(this, _settings.save()));
  });
  choices->pack_start(*_printerField, Gtk::PACK_EXPAND_WIDGET);
  choices->pack_start(*_paperField, Gtk::PACK_EXPAND_WIDGET);
  body.pack_start(*choices, Gtk::PACK_SHRINK);

  // Host and port: created from the settings once; they keep their texts while hidden.
  _networkFields = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  _host = Gtk::make_managed<tk::FormField>();
  _host->setKey("settings_host");
  _host->setIcon("network-server-symbolic");
  // The texts are set from the controller only here; update never rewrites them, so edits survive
  // notifications.
  _host->setText(_settings.host());
  _host->setValidator([this](const std::string& text) -> std::optional<std::string> {
    // The printer is read when the check runs, so the host is required only while the network
    // connection is chosen.
    if (_settings.printer() == PrinterConnection::network && text::isBlank(text)) {
      return tr(N_("Indique o endereço da impressora."));
    }
    return std::nullopt;
  });
  _port = Gtk::make_managed<tk::FormField>();
  _port->setKey("settings_port");
  _port->setText(std::to_string(_settings.port()));
  _port->entry().set_input_purpose(Gtk::INPUT_PURPOSE_DIGITS);
  _port->entry().set_width_chars(7);
  // Room for five digits; the address takes the rest of the row.
  _port->set_hexpand(false);
  _port->set_size_request(140, -1);
  _port->setValidator([](const std::string& text) -> std::optional<std::string> {
    // The same parsing that submit uses, so a port that passes here is stored as the value typed.
    if (parsePrinterPort(text)) return std::nullopt;
    return tr(N_("Indique uma porta válida."));
  });
  _form.add(*_host);
  _form.add(*_port);
  // Enter in either field saves, as "Guardar" does.
  for (tk::FormField* field : {_host, _port})
    field->entry().signal_activate().connect([this] { tk::spawn(submit(this, false)); });
  _networkFields->pack_start(*_host, Gtk::PACK_EXPAND_WIDGET);
  _networkFields->pack_start(*_port, Gtk::PACK_SHRINK);
  body.pack_start(*_networkFields, Gtk::PACK_SHRINK);

  body.pack_start(note(N_("Bluetooth está disponível na aplicação Android.")), Gtk::PACK_SHRINK);

  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  buttons->set_halign(Gtk::ALIGN_END);
  // The last argument picks the filled style for the test button and the outlined one for save.
  _save = &actionButton("settings_save", "document-save-symbolic", N_("Guardar"), false);
  _test = &actionButton("settings_test_print", "printer-symbolic", N_("Testar impressão"), true);
  _save->signal_clicked().connect([this] { tk::spawn(submit(this, false)); });
  _test->signal_clicked().connect([this] { tk::spawn(submit(this, true)); });
  buttons->pack_start(*_save, Gtk::PACK_SHRINK);
  buttons->pack_start(*_test, Gtk::PACK_SHRINK);
  body.pack_start(*buttons, Gtk::PACK_SHRINK);

  _progress = Gtk::make_managed<PulsingProgressBar>();
  _progress->set_name("settings_progress");
  bindAccessibleName(*_progress, N_("A guardar configurações"));
  body.pack_start(*_progress, Gtk::PACK_SHRINK);
}

Gtk::Button& SettingsPage::actionButton(const char* key, const char* iconName, const char* label, bool filled) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(key);
  button->get_style_context()->add_class(filled ? tk::css::kFilledButton : tk::css::kOutlinedButton);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(iconName, Gtk::ICON_SIZE_BUTTON);
  content->pack_start(*icon, Gtk::PACK_SHRINK);
  content->pack_start(controlLabel(label),
                      Gtk::PACK_SHRINK);
  button->add(*content);
  return *button;
}

void SettingsPage::update() {
  const std::string language = _settings.languageCode();
  const std::string theme(tk::wireName(_settings.themeMode()));
  const std::string connection(wireName(_settings.printer()));
  const std::string paper = std::to_string(_settings.paperWidth());

  _languageField->setLabel(tr(N_("Idioma da aplicação")));
  _languageField->dropDown().setSelectedKey(language);
  // The widget name carries the selected key, for example "settings_language_en" after choosing
  // "en".
  _languageField->dropDown().set_name("settings_language_" + language);

  _themeField->setLabel(tr(N_("Tema")));
  // setLabels retranslates the item texts, which are built with tr.
  _themeField->dropDown().setLabels(themeItems());
  _themeField->dropDown().setSelectedKey(theme);
  _themeField->dropDown().set_name("settings_theme_" + theme);
  _themeField->setIcon(themeIcon(_settings.themeMode()));

  _printerField->setLabel(tr(N_("Ligação")));
  _printerField->dropDown().setLabels(connectionItems());
  _printerField->dropDown().setSelectedKey(connection);
  _printerField->dropDown().set_name("settings_printer_" + connection);

  _paperField->setLabel(tr(N_("Largura do papel")));
  _paperField->dropDown().setSelectedKey(paper);
  _paperField->dropDown().set_name("settings_paper_" + paper);

  _host->setLabel(tr(N_("Endereço da impressora")));
  _port->setLabel(tr(N_("Porta")));
  // A message on screen follows the language too.
  for (tk::FormField* field : {_host, _port}) {
    // Only fields already showing an error are checked again, so their message is retranslated and
    // untouched fields gain no error.
    if (field->error()) field->validate();
  }
  // Hiding the row is also what makes submit skip validating host and port.
  _networkFields->set_visible(_settings.printer() == PrinterConnection::network);
  // Reapplies the current busy state to the controls and the progress bar on each update.
  setBusy(_busy);
}

void SettingsPage::setBusy(bool busy) {
  _busy = busy;
  for (Gtk::Widget* control : std::initializer_list<Gtk::Widget*>{
           &_printerField->dropDown(), &_paperField->dropDown(), _host, _port, _save, _test}) {
    control->set_sensitive(!busy);
  }
  _progress->setRunning(busy);
}

tk::Task<void> SettingsPage::saveChoice(SettingsPage* page, tk::Task<void> save) {
  // The watch is taken before the await, because the page may be destroyed while the write is
  // pending.
  const auto watch = page->lifetime();
  try {
    co_await std::move(save);
  } catch (const std::exception&) {
    // A failure is reported only when the page still exists; otherwise it is dropped.
    if (!watch.ended()) tk::showMessage(*page, tr(N_("Não foi possível guardar as configurações.")));
  }
}

tk::Task<void> SettingsPage::submit(SettingsPage* page, bool test) {
  const auto watch = page->lifetime();
  // A second submit while one is running, such as a double click, is ignored.
  if (page->_busy) co_return;
  // Hidden fields are not checked, like fields that are not on screen.
  if (page->_networkFields->get_visible() && !page->_form.validate()) co_return;
  // Focus, dropped by the disabled control, comes back when it is enabled (the navigator sees to it).
  page->setBusy(true);

  bool succeeded = true;
  try {
    // Everything the job needs is taken from the page before the first wait:
    // the page may be gone by the time the save ends.
    SettingsController& settings = page->_settings;
    // The back end is copied so the test can run after the page is gone.
    const PrinterBackendIo printer = page->_printer;
    settings.setHost(std::string(text::trim(page->_host->text())));
    // When the network row is hidden the port is not validated, and a text such as "abc" is stored
    // as 9100.
    settings.setPort(parsePrinterPort(page->_port->text()).value_or(SettingsValues::kDefaultPort));
    // A failed save throws here, so no test is sent and the outcome counts as a failure.
    co_await settings.save();
    // If the page closed during the save, no receipt is sent and nothing more is shown.
    if (test && !watch.ended()) {
      // The test gets a copy of the values, independent of any change made while it runs.
      const SettingsValues snapshot = settings.values();
      co_await printer.printTest(snapshot);
    }
  } catch (const std::exception&) {
    succeeded = false;
  }
  // The page may have closed meanwhile: then nothing is shown.
  if (watch.ended()) co_return;
  // The message depends on both flags: a test whose save failed reports a print failure, not a
  // save failure.
  const char* message = test ? (succeeded ? N_("Pedido de impressão enviado.")
                                          : N_("Não foi possível imprimir. Verifique a impressora e as permissões."))
                             : (succeeded ? N_("Configurações guardadas.")
                                          : N_("Não foi possível guardar as configurações."));
  tk::showMessage(*page, tr(message));
  // The busy state is cleared only on a live page.
  page->setBusy(false);
}

}  // namespace vdl
