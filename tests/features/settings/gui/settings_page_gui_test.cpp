// The settings screen in a real window: language and theme changes show at once
// everywhere, the test print reaches a printer on loopback, bad ports send nothing.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/gui/app_harness.h"
#include "core/localization/app_translations.h"
#include "features/settings/loopback_printer.h"
#include "features/settings/printer_backend_io.h"
#include "features/settings/settings_controller.h"
#include "features/settings/ui/settings_page.h"
#include "shared/widgets/neutral_consultation_widgets.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/builtin_texts.h"
#include "toolkit/ui/date_picker.h"
#include "toolkit/ui/drop_down.h"
#include "toolkit/ui/message_bar.h"
#include "toolkit/ui/route.h"
#include "toolkit/ui/theme_controller.h"

namespace vdl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace tk::testing;
using vdl::testing::AppHarness;

// Every source text the settings screen shows with its default settings.
const std::vector<std::string> kPageTexts = {
    "Configurações", "Idioma", "Idioma da aplicação",
    "A alteração de idioma é aplicada imediatamente em toda a aplicação.", "Aparência", "Tema", "Sistema",
    "Impressora", "Ligação", "Rede (IP)", "Largura do papel", "Endereço da impressora", "Porta",
    "Bluetooth está disponível na aplicação Android.", "Guardar", "Testar impressão", "Versão 1.1.2+4"};

// The texts a user sees in the window: labels, entry placeholders and the
// current item of every drop-down.
void collectTexts(Gtk::Widget& widget, std::set<std::string>& texts) {
  // An unmapped widget and everything below it are skipped, so pages further down the navigation
  // stack and hidden fields add no texts.
  if (!widget.get_mapped()) return;
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) texts.insert(label->get_text());
  // An entry without a placeholder adds an empty string; no expectation looks for one.
  if (auto* entry = dynamic_cast<Gtk::Entry*>(&widget)) texts.insert(entry->get_placeholder_text());
  if (auto* combo = dynamic_cast<Gtk::ComboBox*>(&widget)) {
    GtkTreeIter iter;
    // Only a combo box with an active item adds a text. The string from gtk_tree_model_get is a
    // fresh copy owned by the caller, and g_free accepts null, so the copy is freed on both paths.
    if (gtk_combo_box_get_active_iter(combo->gobj(), &iter)) {
      gchar* text = nullptr;
      gtk_tree_model_get(gtk_combo_box_get_model(combo->gobj()), &iter, 0, &text, -1);  // the label column
      if (text) texts.insert(text);
      g_free(text);
    }
  }
  // get_children lists only a container's public children, which is enough for visible texts;
  // collectToggles below needs the internal ones too.
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) collectTexts(*child, texts);
  }
}

std::set<std::string> visibleTexts(Gtk::Window& window) {
  std::set<std::string> texts;
  collectTexts(window, texts);
  return texts;
}

// Every toggle button among WIDGET's children, internal ones included.
void collectToggles(GtkWidget* widget, std::vector<GtkWidget*>& toggles) {
  // A toggle button is itself a container, so it is recorded and then still searched.
  if (GTK_IS_TOGGLE_BUTTON(widget)) toggles.push_back(widget);
  if (!GTK_IS_CONTAINER(widget)) return;
  // gtk_container_forall, unlike get_children, also visits internal children such as the button a
  // combo box builds for itself. The lambda captures nothing so it can be a C callback, and the
  // vector travels through the gpointer.
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) { collectToggles(child, *static_cast<std::vector<GtkWidget*>*>(data)); },
      &toggles);
}

// The accessible name and description of WIDGET and of the toggle inside it
// that takes the keyboard focus.
std::vector<std::pair<std::string, std::string>> accessibleTexts(Gtk::Widget& widget) {
  // WIDGET comes first and its toggles follow, so a drop-down with one focusable toggle gives
  // exactly two entries.
  std::vector<GtkWidget*> widgets{widget.gobj()};
  collectToggles(widget.gobj(), widgets);
  std::vector<std::pair<std::string, std::string>> texts;
  for (GtkWidget* each : widgets) {
    AtkObject* accessible = gtk_widget_get_accessible(each);
    const char* name = atk_object_get_name(accessible);
    const char* description = atk_object_get_description(accessible);
    // A missing name or description becomes an empty string, so a comparison fails with a message
    // instead of building a string from null.
    texts.emplace_back(name ? name : "", description ? description : "");
  }
  return texts;
}

// A file that does not exist yet reads as an empty string, so the polling checks below keep
// waiting instead of failing.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string tooltipOf(const std::string& key) { return requireWidget(key).get_tooltip_text(); }

tk::DropDown& dropDown(const std::string& key) {
  // findWidget may return null and dynamic_cast passes null through, so a missing widget and a
  // widget of another type both throw here.
  auto* dropDown = dynamic_cast<tk::DropDown*>(findWidget(key));
  if (!dropDown) throw std::runtime_error("no drop-down " + key);
  return *dropDown;
}

std::optional<std::string> messageShown() {
  Gtk::Widget* text = findWidget("vdl_message_text");
  // The message counts only while mapped: a message widget that exists but is hidden reads as no
  // message.
  if (!text || !text->get_mapped()) return std::nullopt;
  return widgetText(*text);
}

Gdk::RGBA backgroundOf(Gtk::Widget& widget) {
  auto context = widget.get_style_context();
  GdkRGBA* color = nullptr;
  // The style context hands back a newly allocated colour. Gdk::RGBA is built with a copy, so the
  // original is freed on the next line.
  gtk_style_context_get(context->gobj(), gtk_style_context_get_state(context->gobj()), "background-color", &color,
                        nullptr);
  Gdk::RGBA result(color, true);
  gdk_rgba_free(color);
  return result;
}

// The comparison is exact on the parsed components, so a colour still in a theme transition does
// not match; callers poll with runUntil.
bool hasBackground(Gtk::Widget& widget, const char* hex) { return backgroundOf(widget) == Gdk::RGBA(hex); }

// A consultation page in the neutral frame, as the catalogs build it.
class NeutralTestPage : public tk::Page {
 public:
  // The managed widgets belong to their containers once added. The page keeps plain pointers to
  // three of them so the tests can read their backgrounds while the page exists.
  NeutralTestPage() {
    scaffold = Gtk::make_managed<NeutralScaffold>();
    scaffold->appBar().setTitleWidget(*Gtk::make_managed<LocalizedText>(
        N_("Estados das guias"), LocalizedText::Options{.styleClasses = {tk::css::kAppBarTitle}, .wrap = false}));
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    column->set_margin_top(16);
    column->set_margin_start(16);
    column->set_margin_end(16);
    column->pack_start(*Gtk::make_managed<NeutralPageHeader>(
                           "view-list-symbolic", N_("Consulte as situações disponíveis para as guias.")),
                       Gtk::PACK_SHRINK);
    // The badge is the panel's content, so the palette check covers a widget nested inside another
    // styled one.
    badge = Gtk::make_managed<NeutralBadge>(N_("Guia local"));
    panel = Gtk::make_managed<NeutralPanel>(*badge, 16);
    column->pack_start(*panel, Gtk::PACK_SHRINK);
    scaffold->setBody(*column);
    add(*scaffold);
    show_all();
  }
  NeutralScaffold* scaffold = nullptr;
  NeutralPanel* panel = nullptr;
  NeutralBadge* badge = nullptr;
};

class SettingsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Removing the whole settings folder makes each test start with no file; the assertion two
    // lines down checks that the harness came up on its starting language.
    fs::remove_all(fs::path(vdl::testing::settingsFile()).parent_path());
    _app = std::make_unique<AppHarness>();
    ASSERT_EQ(settings().languageCode(), "pt-PT");
  }
  void TearDown() override {
    // Any date picker is closed before the harness goes, so no dialog outlives the window it
    // belongs to.
    if (auto* picker = tk::currentDatePicker()) picker->close();
    _app.reset();
    // Lets every queued write finish before the next test clears the folder.
    try {
      // Exceptions are swallowed because some tests put a folder where the settings file belongs,
      // so this final save fails by design.
      tk::runUntilComplete(settings().save());
    } catch (const std::exception&) {
    }
  }

  // One process-wide controller: the page and the tests read and change the same values.
  static SettingsController& settings() { return SettingsController::instance(); }
  void openSettings() {
    auto pushed = _app->navigator().push(
        tk::Route::create({"/settings", {}}, [](tk::Route&) { return std::make_unique<SettingsPage>(); }));
    // The save button is the last sign that the settings page has been built and shown.
    ASSERT_NE(waitForWidget("settings_save"), nullptr);
  }
  void openNeutralPage() {
    // The factory records the page in _neutral while the navigator owns it, so the pointer is
    // valid only while this route stays on the stack.
    auto route = tk::Route::create({"neutral", {}}, [this](tk::Route&) {
      auto page = std::make_unique<NeutralTestPage>();
      _neutral = page.get();
      return page;
    });
    auto pushed = _app->navigator().push(route);
    // Waits for both the factory to have run and the page to be mapped.
    ASSERT_TRUE(runUntil([&] { return _neutral && _neutral->get_mapped(); }));
  }
  // Saves the window into $VDL_SCREENSHOT_DIR (the caller skips without it).
  void screenshot(const std::string& name) {
    const char* directory = std::getenv("VDL_SCREENSHOT_DIR");
    // Without the variable nothing is saved, so tests call screenshot unconditionally.
    if (!directory) return;
    fs::create_directories(directory);
    runFor(400ms);  // theme transitions and redraws settle
    EXPECT_TRUE(saveScreenshot(_app->window(), std::string(directory) + "/" + name + ".png"));
  }

  std::unique_ptr<AppHarness> _app;
  NeutralTestPage* _neutral = nullptr;
};

TEST_F(SettingsScreenTest, ChoosingEnglishChangesEveryVisibleTextAtOnce) {
  openSettings();
  // The toolkit's own dialog is open too while the language changes.
  tk::spawn([](Gtk::Widget* parent) -> tk::Task<void> {
    // Any range with the initial date inside it serves; only the dialog's buttons and the back
    // tooltip are checked.
    const tk::Date first{2024, 1, 1}, initial{2024, 3, 15}, last{2024, 12, 31};
    co_await tk::showDatePicker(*parent, first, initial, last);
  }(&requireWidget("settings_save")));
  ASSERT_NE(waitForWidget("vdl_date_picker_cancel"), nullptr);
  EXPECT_EQ(tooltipOf("app_bar_back"), tk::builtinText(tk::BuiltinText::back, "pt-PT"));
  EXPECT_EQ(widgetText("vdl_date_picker_cancel"), tk::builtinText(tk::BuiltinText::datePickerCancel, "pt-PT"));

  // Each source text is looked up through the pt-PT translation, since the screen shows translated
  // text even in the starting language.
  const auto before = visibleTexts(_app->window());
  for (const auto& source : kPageTexts) {
    EXPECT_TRUE(before.count(AppTranslations::text("pt-PT", source))) << source;
  }
  EXPECT_TRUE(before.count("Configuração"));  // pt-PT's own form of the title

  ASSERT_TRUE(dropDown("settings_language_pt-PT").choose("en"));
  // A single turn proves the texts change with the choice, not after the settings file is written.
  runPending();  // one turn of the loop: nothing waits for the save

  const auto after = visibleTexts(_app->window());
  for (const auto& source : kPageTexts) {
    const std::string english = AppTranslations::text("en", source);
    EXPECT_TRUE(after.count(english)) << source << " -> " << english;
    const std::string portuguese = AppTranslations::text("pt-PT", source);
    // Some sources translate to the same text in both languages; there the absence check would
    // contradict the presence check.
    if (portuguese != english) {
      EXPECT_FALSE(after.count(portuguese)) << portuguese;
    }
  }
  EXPECT_TRUE(after.count("Settings"));
  EXPECT_TRUE(after.count("Language"));
  // A drop-down's key carries its current value, so the language drop-down is now found as
  // settings_language_en.
  EXPECT_NE(findWidget("settings_language_en"), nullptr);
  EXPECT_EQ(tooltipOf("app_bar_back"), tk::builtinText(tk::BuiltinText::back, "en"));
  EXPECT_EQ(widgetText("vdl_date_picker_cancel"), tk::builtinText(tk::BuiltinText::datePickerCancel, "en"));
  EXPECT_NE(widgetText("vdl_date_picker_cancel"), tk::builtinText(tk::BuiltinText::datePickerCancel, "pt-PT"));
  click("vdl_date_picker_cancel");

  // The settings are stored as one JSON string inside the file's object, so their quotes appear
  // escaped in the file, as in the file contents the store tests write by hand.
  ASSERT_TRUE(runUntil([] { return readFile(vdl::testing::settingsFile()).find(R"(\"language\":\"en\")") != std::string::npos; }));
}

TEST_F(SettingsScreenTest, ChoosingDarkSwitchesTheNeutralPagesToTheDarkPalette) {
  // Setting light first makes the expected palette independent of the system's theme.
  tk::runUntilComplete(settings().setTheme(tk::ThemeMode::light));
  openNeutralPage();
  ASSERT_TRUE(runUntil([&] { return hasBackground(*_neutral->scaffold, "#F6F7F8"); }));
  EXPECT_TRUE(hasBackground(*_neutral->panel, "#FFFFFF"));
  EXPECT_TRUE(hasBackground(*_neutral->badge, "#F2F3F4"));
  screenshot("neutral-light");

  openSettings();
  ASSERT_TRUE(dropDown("settings_theme_light").choose("dark"));
  runPending();
  // The brightness switches in the same loop turn as the choice, while the repaint of colours may
  // take longer, hence the polling.
  EXPECT_EQ(tk::ThemeController::instance().activeBrightness(), tk::Brightness::dark);
  auto* settingsScaffold = tk::Scaffold::maybeOf(requireWidget("settings_save"));
  ASSERT_NE(settingsScaffold, nullptr);
  EXPECT_TRUE(runUntil([&] { return hasBackground(*settingsScaffold, "#101D1B"); }));

  // Popping the settings route shows the neutral page again, which must carry the dark palette
  // too.
  _app->navigator().pop();
  ASSERT_TRUE(runUntil([&] { return hasBackground(*_neutral->scaffold, "#121212"); }));
  EXPECT_TRUE(runUntil([&] { return hasBackground(*_neutral->panel, "#202020"); }));
  EXPECT_TRUE(runUntil([&] { return hasBackground(*_neutral->badge, "#292929"); }));
  screenshot("neutral-dark");
}

TEST_F(SettingsScreenTest, TestPrintSendsExactlyTheReceiptAndSaysSo) {
  vdl::testing::LoopbackPrinter printer;
  openSettings();
  // The spaces around the address are trimmed before saving, as the host check further down shows.
  enterText("settings_host", "  127.0.0.1  ");
  enterText("settings_port", std::to_string(printer.port()));
  click("settings_test_print");
  ASSERT_TRUE(runUntil([] { return messageShown().has_value(); }));
  EXPECT_EQ(messageShown(), "Pedido de impressão enviado.");
  // Waiting for the close means received() holds everything the print sent, so the comparison is
  // byte for byte.
  ASSERT_TRUE(printer.waitForClose());
  EXPECT_EQ(printer.received(), testReceipt(80));
  EXPECT_EQ(settings().host(), "127.0.0.1");
  EXPECT_EQ(settings().port(), printer.port());
  // The test print also saves the printer settings to the file.
  EXPECT_NE(readFile(vdl::testing::settingsFile()).find(R"(\"host\":\"127.0.0.1\")"), std::string::npos);
  // The button is sensitive again once the print has finished.
  EXPECT_TRUE(requireWidget("settings_test_print").is_sensitive());
}

TEST_F(SettingsScreenTest, InvalidPortsShowTheFieldMessageAndSendNothing) {
  vdl::testing::LoopbackPrinter printer;
  openSettings();
  enterText("settings_host", "127.0.0.1");
  // 0 and 65536 lie just outside the TCP port range, "91OO" has letters O in place of zeros, and
  // the empty field has no number at all.
  for (const char* port : {"0", "65536", "91OO", ""}) {
    enterText("settings_port", port);
    click("settings_test_print");
    // Validation is immediate, so one loop turn shows the field message.
    runPending();
    EXPECT_EQ(widgetText("settings_port_error"), "Indique uma porta válida.") << port;
    EXPECT_TRUE(requireWidget("settings_test_print").is_sensitive());
  }
  // Settling the loop proves no connection started later either.
  ASSERT_TRUE(runUntilSettled());
  EXPECT_FALSE(printer.accepted());
  EXPECT_FALSE(fs::exists(vdl::testing::settingsFile()));  // nothing saved either
  // The refused ports never reach the controller: its port keeps the value it started with.
  EXPECT_EQ(settings().port(), 9100);

  // The message follows the language like every other text.
  ASSERT_TRUE(dropDown("settings_language_pt-PT").choose("en"));
  runPending();
  EXPECT_EQ(widgetText("settings_port_error"), AppTranslations::text("en", "Indique uma porta válida."));
}

TEST_F(SettingsScreenTest, DropDownsAreReadByTheirLabelAndValue) {
  openSettings();
  const struct {
    const char* key;
    const char* label;
    const char* value;
  } cases[] = {{"settings_theme_system", "Tema", "Sistema"},
               {"settings_printer_network", "Ligação", "Rede (IP)"},
               {"settings_language_pt-PT", "Idioma da aplicação", nullptr}};
  for (const auto& c : cases) {
    const auto texts = accessibleTexts(requireWidget(c.key));
    // The drop-down and exactly one internal toggle must both carry the texts: the keyboard focus
    // lands on the toggle.
    ASSERT_EQ(texts.size(), 2U) << c.key << ": the list and the toggle that takes focus";
    for (const auto& [name, description] : texts) {
      EXPECT_EQ(name, c.label) << c.key;
      if (c.value) {
        EXPECT_EQ(description, c.value) << c.key;
      }
      EXPECT_FALSE(description.empty()) << c.key;
    }
  }
  // A new choice is read at once, in the new language.
  ASSERT_TRUE(dropDown("settings_theme_system").choose("dark"));
  // The theme drop-down's key changes with its value, so the reading after the language change
  // uses settings_theme_dark.
  runPending();
  ASSERT_TRUE(dropDown("settings_language_pt-PT").choose("en"));
  runPending();
  for (const auto& [name, description] : accessibleTexts(requireWidget("settings_theme_dark"))) {
    EXPECT_EQ(name, AppTranslations::text("en", "Tema"));
    EXPECT_EQ(description, AppTranslations::text("en", "Escuro"));
  }
}

TEST_F(SettingsScreenTest, EnterInThePrinterFieldsSavesAndFocusStaysWhereItWas) {
  openSettings();
  enterText("settings_host", "printer.local");
  enterText("settings_port", "9101");
  auto& port = dynamic_cast<Gtk::Entry&>(requireWidget("settings_port"));
  port.grab_focus();
  // activate sends Enter from the port field, which saves as the Save button does.
  port.activate();
  ASSERT_TRUE(runUntil([] { return messageShown().has_value(); }));
  EXPECT_EQ(messageShown(), "Configurações guardadas.");
  EXPECT_EQ(settings().port(), 9101);
  EXPECT_EQ(_app->window().get_focus(), &port) << "focus came back to the field after the save";

  auto& save = requireWidget("settings_save");
  save.grab_focus();
  click("settings_save");
  // The Save button is insensitive while its save runs; once sensitive again, the focus must be
  // back on it.
  ASSERT_TRUE(runUntil([&] { return save.is_sensitive(); }));
  EXPECT_EQ(_app->window().get_focus(), &save);
}

TEST_F(SettingsScreenTest, EmptyHostIsRefusedAndARefusedSaveIsReported) {
  openSettings();
  // No host has been typed, so the address field shows its message.
  click("settings_save");
  runPending();
  EXPECT_EQ(widgetText("settings_host_error"), "Indique o endereço da impressora.");

  // A folder where the settings file belongs: the store cannot replace it.
  fs::create_directories(fs::path(vdl::testing::settingsFile()) / "blocked");
  enterText("settings_host", "printer.local");
  // The host is now valid, so the store tries to write and fails on the folder.
  click("settings_save");
  ASSERT_TRUE(runUntil([] { return messageShown().has_value(); }));
  EXPECT_EQ(messageShown(), "Não foi possível guardar as configurações.");
  EXPECT_TRUE(fs::is_directory(fs::path(vdl::testing::settingsFile()) / "blocked"));
  // A failed write leaves the new value in the controller.
  EXPECT_EQ(settings().host(), "printer.local");  // kept in memory for the run
}

TEST_F(SettingsScreenTest, StoredBluetoothHidesTheAddressAndTheTestPrintFailsAfterSaving) {
  // Set before the page opens, so the page reads the stored connection.
  settings().setPrinter(PrinterConnection::bluetooth);
  openSettings();
  EXPECT_FALSE(isShown("settings_host"));
  EXPECT_FALSE(isShown("settings_port"));
  EXPECT_NE(findWidget("settings_printer_bluetooth"), nullptr);
  // The test print first saves, as the file check shows, and then fails.
  click("settings_test_print");
  ASSERT_TRUE(runUntil([] { return messageShown().has_value(); }));
  EXPECT_EQ(messageShown(), "Não foi possível imprimir. Verifique a impressora e as permissões.");
  EXPECT_NE(readFile(vdl::testing::settingsFile()).find(R"(\"printer\":\"bluetooth\")"), std::string::npos);
}

TEST_F(SettingsScreenTest, LeavingWhileATestPrintRunsShowsNothing) {
  vdl::testing::StalledListener printer;
  openSettings();
  enterText("settings_host", "127.0.0.1");
  enterText("settings_port", std::to_string(printer.port()));
  click("settings_test_print");
  ASSERT_TRUE(runUntil([] { return isShown("settings_progress"); }));
  // After 300 ms the progress indicator is still on, proving the print hangs on the connection.
  runFor(300ms);
  ASSERT_TRUE(isShown("settings_progress"));  // still connecting

  _app->navigator().pop();
  runPending();
  // Closing the listener after the page has left makes the pending print fail with no page to
  // report to.
  printer.close();  // the connection now fails
  ASSERT_TRUE(runUntilSettled(20s)) << "the test print never ended";
  EXPECT_EQ(messageShown(), std::nullopt);
  // Only the root route remains: the failure pushed nothing.
  EXPECT_EQ(_app->navigator().routeNames(), std::vector<std::string>{"/"});
}

TEST_F(SettingsScreenTest, Screenshots) {
  if (!std::getenv("VDL_SCREENSHOT_DIR")) GTEST_SKIP() << "set VDL_SCREENSHOT_DIR to take screenshots";
  openSettings();
  screenshot("settings-light-pt-PT");
  // A field error must not squeeze its neighbour; the message must not cover "Guardar".
  enterText("settings_host", "printer.local");
  // Port 0 is refused, which shows the field message in the screenshot.
  enterText("settings_port", "0");
  click("settings_save");
  runPending();
  screenshot("settings-port-error-pt-PT");
  enterText("settings_port", "9100");
  click("settings_save");
  ASSERT_TRUE(runUntil([] { return messageShown().has_value(); }));
  screenshot("settings-saved-pt-PT");
  // No explicit loop turn here: screenshot runs the loop for 400 ms before saving.
  ASSERT_TRUE(dropDown("settings_language_pt-PT").choose("en"));
  screenshot("settings-light-en");
  ASSERT_TRUE(dropDown("settings_theme_system").choose("dark"));
  screenshot("settings-dark-en");
  ASSERT_TRUE(dropDown("settings_language_en").choose("pt-PT"));
  screenshot("settings-dark-pt-PT");
}

}  // namespace
}  // namespace vdl
