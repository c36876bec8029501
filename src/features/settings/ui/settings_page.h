#pragma once
// The settings screen: interface language, colour theme and receipt printer,
// with "Guardar" and "Testar impressão". Opened on top of the current page and
// closed with the back action. Widgets are built once and follow the shared
// settings on every notification.
//
// Keys: "settings_language_<code>", "settings_theme_<mode>",
// "settings_printer_<connection>", "settings_paper_<width>" (the drop-downs,
// named after the current value), "settings_host", "settings_port",
// "settings_save", "settings_test_print", "settings_progress".

#include <memory>
#include <string>

#include "features/settings/printer_backend_io.h"
#include "toolkit/ui/form.h"
#include "toolkit/ui/page.h"

namespace Gtk {
class Box;
class Button;
}  // namespace Gtk

namespace vdl {

class SettingsController;
class PulsingProgressBar;
namespace tk {
class DropDown;
class DropDownField;
}  // namespace tk

class SettingsPage : public tk::Page {
 public:
  SettingsPage();
  // Over other settings and another printer back end (tests hold their answers).
  SettingsPage(SettingsController& settings, PrinterBackendIo printer);
  ~SettingsPage() override;

 private:
  void buildLanguageSection(Gtk::Box& column);
  void buildAppearanceSection(Gtk::Box& column);
  void buildPrinterSection(Gtk::Box& column);
  Gtk::Button& actionButton(const char* key, const char* iconName, const char* label, bool filled);

  // Brings every control in line with the settings and the language.
  void update();
  void setBusy(bool busy);

  // Applies a drop-down choice (already made in the settings) by saving it.
  static tk::Task<void> saveChoice(SettingsPage* page, tk::Task<void> save);
  static tk::Task<void> submit(SettingsPage* page, bool test);

  SettingsController& _settings;
  PrinterBackendIo _printer;
  tk::Form _form;
  tk::DropDownField* _languageField = nullptr;
  tk::DropDownField* _themeField = nullptr;
  tk::DropDownField* _printerField = nullptr;
  tk::DropDownField* _paperField = nullptr;
  Gtk::Box* _networkFields = nullptr;
  tk::FormField* _host = nullptr;
  tk::FormField* _port = nullptr;
  Gtk::Button* _save = nullptr;
  Gtk::Button* _test = nullptr;
  PulsingProgressBar* _progress = nullptr;
  bool _busy = false;
};

}  // namespace vdl
