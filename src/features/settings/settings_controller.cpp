/*
 * Implements the settings controller. load replaces the values from the store and notifies. Each
 * save notifies first, then chains its write behind the previous one through the shared completion
 * kept in Storage. writeAfter runs detached and holds its own reference to Storage, so a queued
 * write keeps the provider and store alive after the controller is gone. The shared instance ties
 * the current language to the controller's language code.
 */
#include "features/settings/settings_controller.h"

#include "core/localization/app_language.h"
#include "core/localization/current_language.h"
#include "features/settings/json_file_preference_store.h"

namespace vdl {

SettingsException::SettingsException(SettingsFailure kind)
    : std::runtime_error("Preferências não guardadas."), _kind(kind) {}

SettingsController& SettingsController::instance() {
  // Function-local statics are built once, on the first call, with the controller before the
  // subscription that uses it; the lambdas name the controller directly because a static needs no
  // capture.
  static SettingsController controller(JsonFilePreferenceStore::provider());
  // The interface is shown in the language of these settings; first in line, so
  // that every other listener already translates into the new one.
  static const tk::ListenerSubscription language = CurrentLanguage::instance().follow(
      controller, [] { return controller.languageCode(); },
      [](std::string code) -> tk::Task<void> { co_await controller.setLanguage(code); });
  return controller;
}

SettingsController::SettingsController(PreferenceStoreProvider provider)
    : _storage(std::make_shared<Storage>()) {
  _storage->provider = std::move(provider);
}

SettingsController::~SettingsController() = default;

tk::Task<void> SettingsController::load() {
  // The local copy of the shared pointer keeps Storage alive across the await even if a save
  // replaces its fields meanwhile.
  const auto storage = _storage;
  // If the provider throws, the exception leaves here before _values is touched or any listener is
  // notified.
  auto store = co_await storage->provider();
  storage->store = store;

  // Reset first, so a store holding no text yields plain defaults and no notice.
  _values = SettingsValues{};
  // A store that reports a reset raises the notice even when it holds no text.
  bool unusable = store->wasReset();
  try {
    if (const auto text = store->getString(kStorageKey)) {
      const auto decoded = tryDecodeStoredSettings(*text);
      if (decoded) _values = *decoded;
      // A text that decodes to nothing keeps the defaults set above and raises the notice.
      unusable = unusable || !decoded;
    }
  } catch (const PreferenceStoreException&) {
    // A value that is not a text leaves the defaults, like an unreadable one.
    _values = SettingsValues{};
    unusable = true;
  }
  _resetNotice = unusable;
  notifyListeners();
}

tk::Task<void> SettingsController::save() {
  notifyListeners();
  std::string text = encodeStoredSettings(_values);
  auto mine = std::make_shared<tk::SharedCompletion>();
  // The exchange makes this save the new tail and returns the old tail. For saves a, b and c, c
  // waits on b and b waits on a, so writes land in call order.
  auto previous = std::exchange(_storage->pendingWrite, mine);
  // The write is spawned here, so it runs whether or not the caller awaits the returned task.
  tk::spawn(writeAfter(_storage, std::move(previous), mine, std::move(text)));
  return tk::SharedCompletion::wait(std::move(mine));
}

tk::Task<void> SettingsController::writeAfter(std::shared_ptr<Storage> storage,
                                              std::shared_ptr<tk::SharedCompletion> previous,
                                              std::shared_ptr<tk::SharedCompletion> mine, std::string text) {
  // settled waits for success or failure alike, so a failed earlier write still lets this one
  // proceed.
  co_await tk::SharedCompletion::settled(std::move(previous));
  try {
    // A save that comes before any load fetches the store itself, and keeps it for later writes.
    if (!storage->store) storage->store = co_await storage->provider();
    const bool stored = co_await storage->store->setString(kStorageKey, std::move(text));
    if (!stored) throw SettingsException(SettingsFailure::notStored);
    mine->succeed();
  } catch (...) {
    // Every failure, including one from the provider, ends in fail, so waiters on this completion
    // always wake and see the error.
    mine->fail(std::current_exception());
  }
}

tk::Task<void> SettingsController::setLanguage(std::string_view code) {
  _values.languageCode = std::string(AppLanguage::fromCode(code).code);
  return save();
}

tk::Task<void> SettingsController::setTheme(tk::ThemeMode mode) {
  _values.themeMode = mode;
  return save();
}

const AppLanguage& SettingsController::language() const { return AppLanguage::fromCode(_values.languageCode); }

}  // namespace vdl
