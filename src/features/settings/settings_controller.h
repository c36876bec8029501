#pragma once
// The user's settings for the whole run (language, theme, receipt printer),
// persisted as one JSON text under "verdalo.preferences.v1" in the preference
// store. Listeners are notified on load and at the start of every save, before
// the write, so the interface shows a change at once. Writes run strictly one
// after another in the order of the save() calls; a failed write never blocks
// the next one.
//
//   auto& settings = SettingsController::instance();
//   co_await settings.load();                       // at start-up
//   co_await settings.setLanguage("en");            // throws SettingsException
//   settings.setHost("192.0.2.7"); settings.setPort(9100);
//   co_await settings.save();

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "features/settings/preference_store.h"
#include "features/settings/settings_values.h"
#include "toolkit/core/shared_completion.h"
#include "toolkit/core/listenable.h"
#include "toolkit/core/task.h"

namespace vdl {

struct AppLanguage;

enum class SettingsFailure { notStored };

// A save whose write the store refused. Message: "Preferências não guardadas.".
class SettingsException : public std::runtime_error {
 public:
  explicit SettingsException(SettingsFailure kind);
  SettingsFailure kind() const { return _kind; }

 private:
  SettingsFailure _kind;
};

class SettingsController : public tk::Listenable {
 public:
  static constexpr const char* kStorageKey = "verdalo.preferences.v1";

  // The shared instance over the desktop store, created with the defaults on first use.
  static SettingsController& instance();

  explicit SettingsController(PreferenceStoreProvider provider);
  ~SettingsController() override;

  // Obtains the store (a failure ends here: fields untouched, nobody notified),
  // resets every field, reads the stored text if any, repairs it member by member
  // and notifies. Nothing is written back. The controller must outlive the task.
  // Stored settings that could not be used raise resetNoticePending().
  tk::Task<void> load();

  // Notifies, fixes the text of the current settings and queues its write. The
  // returned task completes when that write has finished and rethrows its
  // failure; the write happens whether or not the task is awaited.
  tk::Task<void> save();

  // Normalises the code through AppLanguage::fromCode, then saves.
  tk::Task<void> setLanguage(std::string_view code);
  tk::Task<void> setTheme(tk::ThemeMode mode);

  // True after a load that found the stored settings unusable and started from
  // the defaults, until the notice has been shown (dismissResetNotice).
  bool resetNoticePending() const { return _resetNotice; }
  void dismissResetNotice() { _resetNotice = false; }

  const AppLanguage& language() const;
  const SettingsValues& values() const { return _values; }
  const std::string& languageCode() const { return _values.languageCode; }
  tk::ThemeMode themeMode() const { return _values.themeMode; }
  PrinterConnection printer() const { return _values.printer; }
  int paperWidth() const { return _values.paperWidth; }
  const std::string& host() const { return _values.host; }
  int port() const { return _values.port; }
  const std::string& bluetoothAddress() const { return _values.bluetoothAddress; }
  const std::string& bluetoothName() const { return _values.bluetoothName; }

  // Plain assignments for the settings screen, which calls save() afterwards;
  // they neither notify nor write.
  void setPrinter(PrinterConnection printer) { _values.printer = printer; }
  void setPaperWidth(int millimetres) { _values.paperWidth = millimetres; }
  void setHost(std::string host) { _values.host = std::move(host); }
  void setPort(int port) { _values.port = port; }

 private:
  // What a queued write needs; shared with it so it may outlive the controller.
  struct Storage {
    PreferenceStoreProvider provider;
    std::shared_ptr<PreferenceStore> store;
    std::shared_ptr<tk::SharedCompletion> pendingWrite = tk::SharedCompletion::completed();
  };
  static tk::Task<void> writeAfter(std::shared_ptr<Storage> storage, std::shared_ptr<tk::SharedCompletion> previous,
                                   std::shared_ptr<tk::SharedCompletion> mine, std::string text);

  std::shared_ptr<Storage> _storage;
  SettingsValues _values;
  bool _resetNotice = false;
};

}  // namespace vdl
