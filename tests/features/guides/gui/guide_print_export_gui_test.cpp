// Printing and exporting guides through the real screens against the sandbox:
// the receipt button stays inert while its receipt is on its way (a held key
// starts nothing more) and the receipt reaches a printer on loopback, the guide exports to a PDF whose text holds every label and
// value (and a long guide breaks into pages between rows), and the guide list
// exports to a spreadsheet file through the file chooser.
#include <gtest/gtest.h>
#include <gtkmm.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "shared/widgets/translate.h"
#include "features/auth/gui/sandbox_app_fixture.h"
#include "features/guides/guide_detail_sections.h"
#include "features/guides/receipt/escpos_text.h"
#include "features/guides/ui/guide_print.h"
#include "features/settings/loopback_printer.h"
#include "features/settings/settings_controller.h"

namespace vdl {
namespace {

using namespace std::chrono_literals;
using namespace tk::testing;
namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The output of a command, or nothing when it could not run.
std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// Every run of blanks and line breaks as one blank: wrapped lines read as one.
std::string flattened(const std::string& text) {
  std::string flat;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
    if (blank && (flat.empty() || flat.back() == ' ')) continue;
    flat += blank ? ' ' : c;
  }
  return flat;
}

class GuidePrintExportGuiTest : public test::SandboxAppTest {
 protected:
  void SetUp() override {
    test::SandboxAppTest::SetUp();
    char pattern[] = "/tmp/vdl-print-XXXXXX";
    _folder = mkdtemp(pattern);
    _saved = SettingsController::instance().values();
  }
  void TearDown() override {
    SettingsController& settings = SettingsController::instance();
    settings.setPrinter(_saved.printer);
    settings.setHost(_saved.host);
    settings.setPort(_saved.port);
    settings.setPaperWidth(_saved.paperWidth);
    tk::runUntilComplete(settings.setLanguage(_saved.languageCode));
    fs::remove_all(_folder);
    test::SandboxAppTest::TearDown();
  }

  // rui.costa's transporter-manager context of 85 guides, its list loaded.
  void openManagerGuideList() {
    openManagerGuides();
    click("load_guides");
    ASSERT_TRUE(runUntil([] { return isShown("guides_pagination"); }, 20s));
  }
  void openFirstDetail() {
    openManagerGuideList();
    auto cards = dynamic_cast<Gtk::Container&>(requireWidget("guide_cards")).get_children();
    click(*cards.at(0));
    ASSERT_TRUE(waitForRoute("/transporter/manager/guides/detail"));
    ASSERT_TRUE(runUntil([] { return isShown("print_guide_receipt"); }, 20s));
  }
  // The texts (with their mnemonic marks) of every label and button in a dialog GTK built itself.
  static std::set<std::string> dialogTexts(Gtk::Widget& widget) {
    std::set<std::string> texts;
    if (auto* button = dynamic_cast<Gtk::Button*>(&widget); button && !button->get_label().empty())
      texts.insert(button->get_label());
    if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) texts.insert(label->get_label());
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
      for (Gtk::Widget* child : container->get_children()) texts.merge(dialogTexts(*child));
    return texts;
  }
  static std::optional<std::string> messageShown() {
    Gtk::Widget* text = findWidget("vdl_message_text");
    if (!text || !text->get_mapped()) return std::nullopt;
    return widgetText(*text);
  }

  fs::path _folder;
  SettingsValues _saved;
};

TEST_F(GuidePrintExportGuiTest, TheReceiptButtonIsInertWhilePrintingAndTheReceiptReachesThePrinter) {
  // Without a network printer the page says where to set one.
  SettingsController::instance().setHost("");
  openFirstDetail();
  click("print_guide_receipt");
  ASSERT_TRUE(runUntil([] { return messageShown().has_value(); }));
  EXPECT_EQ(messageShown(), tr(N_("Não há impressora de rede configurada. Escolha «Rede (IP)» e indique o endereço "
                                  "em Configurações.")));

  // A printer that does not answer keeps the receipt on its way: the button
  // stays inert, and a key held down (auto-repeat) starts nothing more.
  SettingsController& settings = SettingsController::instance();
  ASSERT_TRUE(runUntil([] { return !messageShown().has_value(); }, 10s));
  auto stalled = std::make_unique<testing::StalledListener>();
  settings.setPrinter(PrinterConnection::network);
  settings.setHost("127.0.0.1");
  settings.setPort(stalled->port());
  Gtk::Widget& button = requireWidget("print_guide_receipt");
  button.grab_focus();
  keyDown(_window, GDK_KEY_Return);
  runFor(400ms);  // held past GTK's activation delay: the button clicks once
  for (int repeat = 0; repeat < 5; ++repeat) keyDown(_window, GDK_KEY_Return);
  keyUp(_window, GDK_KEY_Return);
  EXPECT_FALSE(button.is_sensitive()) << "inert until the outcome is shown";
  runFor(300ms);
  EXPECT_FALSE(button.is_sensitive());
  EXPECT_FALSE(messageShown().has_value());
  stalled->close();  // the connection is refused now
  ASSERT_TRUE(runUntil([] { return messageShown().has_value(); }, 20s));
  EXPECT_EQ(messageShown(), tr(N_("Não foi possível imprimir. Verifique a impressora e as permissões.")));
  ASSERT_TRUE(runUntil([&] { return button.is_sensitive(); }, 5s));

  // A printer that answers gets the receipt of the guide shown, once.
  testing::LoopbackPrinter printer;
  settings.setPort(printer.port());
  settings.setPaperWidth(58);
  ASSERT_TRUE(runUntil([] { return !messageShown().has_value(); }, 10s));
  click("print_guide_receipt");
  ASSERT_TRUE(runUntil([] { return messageShown().has_value(); }, 20s));
  EXPECT_EQ(messageShown(), tr(N_("Pedido de impressão enviado.")));
  ASSERT_TRUE(printer.waitForClose());
  const std::string& bytes = printer.received();
  EXPECT_EQ(bytes.rfind("\x1B@\x1Bt\x10", 0), 0u);
  EXPECT_NE(bytes.find(encodeWpc1252(tr(N_("Detalhes da guia")))), std::string::npos);
  EXPECT_NE(bytes.find(encodeWpc1252(tr(N_("Estado")) + ": ")), std::string::npos);
  EXPECT_NE(bytes.find(std::string(32, '-') + "\n"), std::string::npos) << "58 mm: 32 columns";
  EXPECT_EQ(bytes.find(std::string(33, '-')), std::string::npos);
  EXPECT_EQ(bytes.find("\x1B@", 1), std::string::npos) << "one receipt";
  EXPECT_EQ(bytes.substr(bytes.size() - 6), std::string("\n\n\n\x1DV\x00", 6));
  EXPECT_TRUE(button.is_sensitive());
}

GuideDetail longGuide() {
  const std::string words =
      "Contentores de papel e cartão recolhidos no armazém norte para valorização material em unidade "
      "licenciada com transporte rodoviário acompanhado de documento eletrónico e registo de pesagem ";
  GuideDetailFields fields;
  fields.stateCode = "EM";
  fields.stateDescription = "Emitida " + words + words;
  fields.stateAtUtc = LocalDateTime{2024, 3, 5, 7, 8, 9, 0};
  fields.officialNumber = "PT/2024/LONGA";
  for (auto* text : {&fields.senderEstablishment, &fields.senderLocality, &fields.recipientEstablishment,
                     &fields.recipientLocality, &fields.wasteDescription, &fields.operationDescription,
                     &fields.groupDescription})
    *text = "Início " + words + words + "fim";
  fields.wasteCode = "15 01 01";
  fields.operationCode = "R3";
  fields.groupCode = "G1";
  fields.quantity = "12.500";
  fields.transportEndedAt = LocalDateTime{2024, 3, 6, 18, 0, 0, 0};
  return GuideDetail(std::move(fields));
}

TEST_F(GuidePrintExportGuiTest, ThePdfHoldsEveryLabelAndValueAndBreaksBetweenRows) {
  ASSERT_FALSE(commandOutput("command -v pdftotext").empty()) << "pdftotext (poppler-utils) is needed";
  const GuideDetail guide = longGuide();
  const std::string pdf = (_folder / "guia.pdf").string();
  const GuidePrintResult result =
      tk::runUntilComplete(printGuide(requireWidget("login_submit"), guide, pdf));
  ASSERT_EQ(result, GuidePrintResult::printed);
  const std::string info = commandOutput("pdfinfo '" + pdf + "'");
  ASSERT_NE(info.find("Pages:"), std::string::npos) << info;
  const int pages = std::stoi(info.substr(info.find("Pages:") + 6));
  EXPECT_EQ(pages, 2) << "the long guide needs two pages";

  std::string all;
  for (int page = 1; page <= pages; ++page) {
    const std::string text = flattened(commandOutput("pdftotext -raw -f " + std::to_string(page) + " -l " +
                                                     std::to_string(page) + " '" + pdf + "' -"));
    std::string pageText = tr(N_("Página {page} de {total}"));
    pageText.replace(pageText.find("{page}"), 6, std::to_string(page));
    pageText.replace(pageText.find("{total}"), 7, std::to_string(pages));
    EXPECT_NE(text.find(pageText), std::string::npos) << text;
    EXPECT_NE(text.find(tr(N_("Impresso em")) + ": "), std::string::npos);
    all += text + " ";
  }
  EXPECT_NE(all.find(tr(N_("Verdalo"))), std::string::npos);
  EXPECT_NE(all.find("PT/2024/LONGA"), std::string::npos);
  // Every row whole on one page: its label followed by its value.
  for (const GuideSection& section : guideDetailSections(guide, tr(N_("Guia local")))) {
    EXPECT_NE(all.find(tr(section.title)), std::string::npos) << section.title;
    for (const GuideEntry& entry : section.entries)
      EXPECT_NE(all.find(flattened(tr(entry.label) + " " + entry.value)), std::string::npos) << entry.label;
  }
}

TEST_F(GuidePrintExportGuiTest, TheGuideShownExportsToPdfAndThePrintDialogCanBeCancelled) {
  // GTK's own dialog speaks the interface language, not the process locale.
  tk::runUntilComplete(SettingsController::instance().setLanguage("de"));
  openFirstDetail();
  // The print dialog: the button is inert while it is open.
  click("print_guide");
  Gtk::Window* dialog = nullptr;
  ASSERT_TRUE(runUntil([&] {
    for (Gtk::Window* window : Gtk::Window::list_toplevels())
      if (dynamic_cast<Gtk::Dialog*>(window) && window->get_visible()) dialog = window;
    return dialog != nullptr;
  }, 10s));
  EXPECT_FALSE(requireWidget("print_guide").is_sensitive());
  const std::set<std::string> labels = dialogTexts(*dialog);
  EXPECT_TRUE(labels.count("_Drucken") && labels.count("_Abbrechen")) << ::testing::PrintToString(labels);
  dynamic_cast<Gtk::Dialog*>(dialog)->response(Gtk::RESPONSE_CANCEL);
  ASSERT_TRUE(runUntil([] { return requireWidget("print_guide").is_sensitive(); }, 10s));
  EXPECT_FALSE(messageShown().has_value()) << "a cancel says nothing";
}

TEST_F(GuidePrintExportGuiTest, TheListExportsToASpreadsheetThroughTheFileChooser) {
  openManagerGuideList();
  click("export_guides");
  Gtk::FileChooserDialog* chooser = nullptr;
  ASSERT_TRUE(runUntil([&] {
    for (Gtk::Window* window : Gtk::Window::list_toplevels())
      if (auto* found = dynamic_cast<Gtk::FileChooserDialog*>(window); found && found->get_visible()) chooser = found;
    return chooser != nullptr;
  }, 10s));
  EXPECT_FALSE(requireWidget("export_guides").is_sensitive());
  // GTK's own texts in the interface language.
  EXPECT_TRUE(dialogTexts(*chooser).count("_Nome:")) << ::testing::PrintToString(dialogTexts(*chooser));
  EXPECT_EQ(chooser->get_current_name().rfind("guias-transportador-gestor-", 0), 0u) << chooser->get_current_name();
  const std::string target = (_folder / "guias.csv").string();
  chooser->set_current_folder(_folder.string());
  chooser->set_current_name("guias.csv");
  runPending();
  chooser->response(Gtk::RESPONSE_ACCEPT);

  ASSERT_TRUE(runUntil([] { return messageShown().has_value(); }, 60s));
  std::string done = tr(N_("Exportação concluída: {count} guias."));
  done.replace(done.find("{count}"), 7, "85");
  EXPECT_EQ(messageShown(), done);
  EXPECT_TRUE(requireWidget("export_guides").is_sensitive());
  EXPECT_FALSE(isShown("export_progress"));
  const std::string csv = readAll(target);
  ASSERT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);
  std::size_t records = 0;
  for (std::size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++records;
  EXPECT_EQ(records, 86u) << "a header and 85 guides";
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(_folder)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"guias.csv"}) << "no temporary left";
}

}  // namespace
}  // namespace vdl
