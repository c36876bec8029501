/*
 * Tests the settings controller against in-memory and recording preference stores: how a stored
 * JSON text is decoded member by member, when loading raises the reset notice, how port text is
 * parsed, and how saves are encoded, ordered and reported. Loading replaces every field and
 * notifies listeners once, while a store that cannot be obtained leaves the fields and listeners
 * untouched. Saving changes memory and notifies at once, then writes the text captured at call
 * time through one kept store handle; writes run one after another in call order, and a refused
 * write or unavailable store fails only that save.
 */
#include "features/settings/settings_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/localization/app_language.h"
#include "core/localization/settings_listener.h"
#include "features/settings/memory_preference_store.h"
#include "toolkit/core/awaitables.h"

namespace vdl {
namespace {

using namespace std::chrono_literals;
using tk::runUntilComplete;

// Every test reads and writes this one key, under which the controller keeps its JSON text.
constexpr const char* kKey = SettingsController::kStorageKey;

// Seeds the store with `stored` when present, loads a fresh controller from it and returns the
// resulting values; the listener call count is handed back through `notifications` only when the
// caller passes a pointer.
SettingsValues loadFrom(std::optional<std::string> stored, int* notifications = nullptr) {
  auto store = std::make_shared<MemoryPreferenceStore>();
  if (stored) runUntilComplete(store->setString(kKey, *stored));
  SettingsController settings(MemoryPreferenceStore::provider(store));
  int count = 0;
  settings.addListener([&] { ++count; });
  runUntilComplete(settings.load());
  if (notifications) *notifications = count;
  return settings.values();
}

// One stored text and what loading makes of it.
struct LoadCase {
  const char* name;
  std::optional<std::string> stored;
  SettingsValues expected;
};

// Starts from default values and applies one edit, so each case states only the members that
// differ from the defaults.
SettingsValues with(void (*edit)(SettingsValues&)) {
  SettingsValues values;
  edit(values);
  return values;
}

// Each case is loaded on its own and must notify exactly once, whatever the input. A member of the
// wrong type, out of range or unknown keeps its default while valid neighbours are kept, e.g.
// language xx with port 9200 gives the defaults plus port 9200. Ports must be integers from 1 to
// 65535, paper width 58.0 counts as 58 but 57 is refused, theme names are case-sensitive, and the
// host keeps its surrounding spaces. Arrays, null, non-JSON and deeply nested texts all give the
// defaults.
TEST(SettingsLoad, RepairsEachMemberOnItsOwn) {
  const std::vector<LoadCase> cases = {
      {"nothing stored", std::nullopt, SettingsValues{}},
      {"all members valid",
       R"({"language":"en","theme":"dark","printer":"bluetooth","paperWidth":58,"host":" 10.0.0.9 ","port":65535,)"
       R"("bluetoothAddress":"00:11:22:33:44:55","bluetoothName":"TM-P20"})",
       with([](SettingsValues& v) {
         v.languageCode = "en";
         v.themeMode = tk::ThemeMode::dark;
         v.printer = PrinterConnection::bluetooth;
         v.paperWidth = 58;
         v.host = " 10.0.0.9 ";
         v.port = 65535;
         v.bluetoothAddress = "00:11:22:33:44:55";
         v.bluetoothName = "TM-P20";
       })},
      {"empty object", "{}", SettingsValues{}},
      {"port 0", R"({"port":0})", SettingsValues{}},
      {"port 65536", R"({"port":65536})", SettingsValues{}},
      {"port as text", R"({"port":"9100"})", SettingsValues{}},
      {"port as fraction", R"({"port":9101.0})", SettingsValues{}},
      {"port 1", R"({"port":1})", with([](SettingsValues& v) { v.port = 1; })},
      {"paper 57", R"({"paperWidth":57})", SettingsValues{}},
      {"paper as text", R"({"paperWidth":"58"})", SettingsValues{}},
      {"paper 58.0", R"({"paperWidth":58.0})", with([](SettingsValues& v) { v.paperWidth = 58; })},
      {"theme in other case", R"({"theme":"Dark"})", SettingsValues{}},
      {"theme light", R"({"theme":"light"})", with([](SettingsValues& v) { v.themeMode = tk::ThemeMode::light; })},
      {"printer usb", R"({"printer":"usb","theme":"system"})", SettingsValues{}},
      {"printer system", R"({"printer":"system"})",
       with([](SettingsValues& v) { v.printer = PrinterConnection::system; })},
      {"unknown language", R"({"language":"xx","port":9200})", with([](SettingsValues& v) { v.port = 9200; })},
      {"language as number", R"({"language":7})", SettingsValues{}},
      {"texts of other types", R"({"host":5,"bluetoothAddress":null,"bluetoothName":[]})", SettingsValues{}},
      {"JSON array", R"([{"language":"en"}])", SettingsValues{}},
      {"not JSON", "language=en", SettingsValues{}},
      {"JSON null", "null", SettingsValues{}},
      {"100,000 levels of nesting", "{\"language\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
       SettingsValues{}},
  };
  for (const auto& c : cases) {
    int notifications = 0;
    EXPECT_EQ(loadFrom(c.stored, &notifications), c.expected) << c.name;
    EXPECT_EQ(notifications, 1) << c.name;
  }
}

// The notice is raised only when the text as a whole cannot be used, not when single members are
// repaired. The fourth case puts 40 brackets inside a JSON string, which does not count as
// nesting, while 50 open braces and 33 nested arrays under a member are rejected. An empty text
// raises the notice but nothing stored does not; dismissResetNotice clears the flag in every case.
TEST(SettingsLoad, StoredTextThatCannotBeUsedRaisesTheResetNotice) {
  const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
      {std::nullopt, false},
      {"{}", false},
      {R"({"language":"xx","port":0})", false},  // repaired member by member, not reset
      {"{\"host\":\"\\\"" + std::string(40, '[') + "\"}", false},  // brackets in a text do not nest
      {"", true},
      {"language=en", true},
      {R"(["language"])", true},
      {std::string(50, '{'), true},
      {"{\"a\":" + std::string(33, '[') + std::string(33, ']') + "}", true},
  };
  for (const auto& [stored, reset] : cases) {
    auto store = std::make_shared<MemoryPreferenceStore>();
    if (stored) runUntilComplete(store->setString(kKey, *stored));
    SettingsController settings(MemoryPreferenceStore::provider(store));
    runUntilComplete(settings.load());
    EXPECT_EQ(settings.resetNoticePending(), reset) << stored.value_or("(nothing)");
    settings.dismissResetNotice();
    EXPECT_FALSE(settings.resetNoticePending());
  }
}

// Surrounding spaces are trimmed, but a fraction, letters in place of digits, a sign, zero, 65536
// and a number too large for a 64-bit integer all give no port.
TEST(PrinterPort, AcceptsOnlyIntegersFrom1To65535) {
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {"9100", 9100}, {"1", 1}, {"65535", 65535}, {" 9100 ", 9100}, {"0", std::nullopt},
      {"65536", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt}, {"91OO", std::nullopt},
      {"9100.0", std::nullopt}, {"99999999999999999999", std::nullopt}};
  for (const auto& [text, port] : cases) EXPECT_EQ(parsePrinterPort(text), port) << text;
}

// The host and port set in memory before loading are absent from the stored text, so loading puts
// them back to their defaults, an empty host and port 9100, instead of keeping them.
TEST(SettingsLoad, ResetsFieldsThatTheStoredTextLacks) {
  auto store = std::make_shared<MemoryPreferenceStore>();
  SettingsController settings(MemoryPreferenceStore::provider(store));
  settings.setHost("printer.local");
  settings.setPort(9300);
  runUntilComplete(store->setString(kKey, R"({"language":"de"})"));
  runUntilComplete(settings.load());
  EXPECT_EQ(settings.languageCode(), "de");
  EXPECT_EQ(settings.host(), "");
  EXPECT_EQ(settings.port(), 9100);
}

// A store provider whose task fails with an unreadable PreferenceStoreException; the co_return is
// there only so the function is a coroutine returning a task.
tk::Task<std::shared_ptr<PreferenceStore>> unavailableStore() {
  throw PreferenceStoreException(PreferenceStoreFailure::unreadable, "cannot read");
  co_return nullptr;
}

// The port set before loading must survive the failed load, and no listener may be called.
TEST(SettingsLoad, UnavailableStoreFailsWithoutTouchingFieldsOrNotifying) {
  SettingsController settings([] { return unavailableStore(); });
  settings.setPort(9300);
  int notifications = 0;
  settings.addListener([&] { ++notifications; });
  EXPECT_THROW(runUntilComplete(settings.load()), PreferenceStoreException);
  EXPECT_EQ(settings.port(), 9300);
  EXPECT_EQ(notifications, 0);
}

// Members come out in a fixed order, the quotes in the host are escaped and the non-ASCII name is
// written as it is; decoding the encoded text gives back equal values.
TEST(SettingsSave, EncodesEveryMemberInItsFixedOrder) {
  SettingsValues values;
  values.languageCode = "pt-BR";
  values.themeMode = tk::ThemeMode::light;
  values.printer = PrinterConnection::network;
  values.paperWidth = 58;
  values.host = "impressora \"sala\"";
  values.port = 9101;
  values.bluetoothAddress = "AA:BB";
  values.bluetoothName = "Balcão";
  EXPECT_EQ(encodeStoredSettings(values),
            R"({"language":"pt-BR","theme":"light","printer":"network","paperWidth":58,)"
            R"("host":"impressora \"sala\"","port":9101,"bluetoothAddress":"AA:BB","bluetoothName":"Balcão"})");
  EXPECT_EQ(tryDecodeStoredSettings(encodeStoredSettings(values)), values);
}

// Records every write; writes listed in `refused` (by index) are not stored, and
// each write takes `delays[index]` (or nothing) before it answers.
class RecordingStore : public PreferenceStore {
 public:
  // Returns the last accepted value for the key, or nothing when no write for it was accepted.
  std::optional<std::string> getString(const std::string& key) const override {
    const auto it = stored.find(key);
    return it == stored.end() ? std::nullopt : std::optional(it->second);
  }
  // The index is the write's position in call order, taken before any delay, so `refused` and
  // `delays` address writes by the order they began. inFlight is raised before the delay and
  // lowered after it, so a write starting while another waits sets `overlapped`. A refused write
  // is still listed as finished but leaves `stored` unchanged.
  tk::Task<bool> setString(std::string key, std::string value) override {
    const std::size_t index = started.size();
    started.push_back(value);
    ++inFlight;
    overlapped = overlapped || inFlight > 1;
    if (delays.count(index)) co_await tk::delay(delays.at(index));
    --inFlight;
    finished.push_back(value);
    if (refused.count(index)) co_return false;
    stored[key] = value;
    co_return true;
  }

  std::map<std::string, std::string> stored;
  // Values in the order their writes began.
  std::vector<std::string> started;
  // Values in the order their writes finished, refused writes included.
  std::vector<std::string> finished;
  std::set<std::size_t> refused;
  std::map<std::size_t, std::chrono::milliseconds> delays;
  // Writes currently waiting; `overlapped` stays true once two were in flight together.
  int inFlight = 0;
  bool overlapped = false;
};

// Gives the controller one RecordingStore through a provider that counts how often it is asked, so
// tests can check the handle is obtained once.
struct SaveFixture {
  std::shared_ptr<RecordingStore> store = std::make_shared<RecordingStore>();
  int obtained = 0;
  SettingsController settings{[this] {
    ++obtained;
    return handOut(store);
  }};
  // Returns the recording store through a task as the PreferenceStore pointer the provider must
  // yield.
  static tk::Task<std::shared_ptr<PreferenceStore>> handOut(std::shared_ptr<RecordingStore> store) {
    co_return store;
  }
};

// The first write waits 80 ms and the second not at all, so writes started at call time would
// finish out of order; instead they finish in call order without overlapping. Listeners run inside
// the setters, before either write is done, and the first write already holds the new language
// with the theme still system.
TEST(SettingsSave, NotifiesBeforeTheWriteAndWritesInCallOrder) {
  SaveFixture f;
  f.store->delays = {{0, 80ms}, {1, 0ms}};
  std::vector<std::size_t> writesSeenByListener;
  f.settings.addListener([&] { writesSeenByListener.push_back(f.store->finished.size()); });

  // The returned tasks are awaited later and in reverse order, which must not change the order of
  // the writes.
  auto first = f.settings.setLanguage("en");
  auto second = f.settings.setTheme(tk::ThemeMode::dark);
  // Both notifications came before either write finished.
  EXPECT_EQ(writesSeenByListener, (std::vector<std::size_t>{0, 0}));
  runUntilComplete(std::move(second));
  runUntilComplete(std::move(first));

  ASSERT_EQ(f.store->finished.size(), 2u);
  EXPECT_FALSE(f.store->overlapped);
  EXPECT_NE(f.store->finished[0].find(R"("language":"en","theme":"system")"), std::string::npos);
  EXPECT_NE(f.store->finished[1].find(R"("language":"en","theme":"dark")"), std::string::npos);
  EXPECT_EQ(f.store->stored.at(kKey), f.store->finished[1]);
  EXPECT_EQ(f.obtained, 1);  // the handle is kept once obtained
}

// The write waits 30 ms while the host changes to second, yet the stored text still says first, so
// the text is fixed when save is called, not when the write runs.
TEST(SettingsSave, TextIsFixedWhenSaveIsCalled) {
  SaveFixture f;
  f.store->delays = {{0, 30ms}};
  f.settings.setHost("first");
  auto save = f.settings.save();
  f.settings.setHost("second");
  runUntilComplete(std::move(save));
  EXPECT_NE(f.store->stored.at(kKey).find(R"("host":"first")"), std::string::npos);
}

// The first write is refused after 20 ms, so its task fails with notStored and the localized
// message, while the second, queued behind it, still writes, and its language stays in memory.
TEST(SettingsSave, RefusedWriteFailsAndTheNextSaveStillWrites) {
  SaveFixture f;
  f.store->refused = {0};
  f.store->delays = {{0, 20ms}};
  auto refused = f.settings.setLanguage("fr");
  auto next = f.settings.setLanguage("it");
  try {
    runUntilComplete(std::move(refused));
    FAIL() << "the refused write did not fail";
  } catch (const SettingsException& error) {
    EXPECT_EQ(error.kind(), SettingsFailure::notStored);
    EXPECT_STREQ(error.what(), "Preferências não guardadas.");
  }
  EXPECT_NO_THROW(runUntilComplete(std::move(next)));
  EXPECT_NE(f.store->stored.at(kKey).find(R"("language":"it")"), std::string::npos);
  EXPECT_EQ(f.settings.languageCode(), "it");  // memory keeps the change either way
}

// The task from setTheme is dropped at once inside the block; polling every 5 ms until a write
// finishes shows the write still runs with nobody awaiting it.
TEST(SettingsSave, WriteHappensEvenWhenNobodyAwaitsIt) {
  SaveFixture f;
  { auto ignored = f.settings.setTheme(tk::ThemeMode::light); }
  ASSERT_TRUE(tk::runUntilComplete([](RecordingStore& store) -> tk::Task<bool> {
    while (store.finished.empty()) co_await tk::delay(5ms);
    co_return true;
  }(*f.store)));
  EXPECT_NE(f.store->stored.at(kKey).find(R"("theme":"light")"), std::string::npos);
}

// en is accepted, but en-GB is not a known code, so the language falls back to pt-PT rather than
// keeping en.
TEST(SettingsSave, SetLanguageNormalisesUnknownCodes) {
  SaveFixture f;
  runUntilComplete(f.settings.setLanguage("en"));
  runUntilComplete(f.settings.setLanguage("en-GB"));
  EXPECT_EQ(f.settings.languageCode(), "pt-PT");
  EXPECT_EQ(f.settings.language().code, "pt-PT");
}

// The first provider call fails, so that save throws; the failure is not kept, and the next save
// asks the provider again and writes through the in-memory store, making two attempts in all.
TEST(SettingsSave, UnavailableStoreFailsTheSaveAndIsAskedAgainNextTime) {
  int attempts = 0;
  auto store = std::make_shared<MemoryPreferenceStore>();
  SettingsController settings([&]() -> tk::Task<std::shared_ptr<PreferenceStore>> {
    return ++attempts == 1 ? unavailableStore() : MemoryPreferenceStore::provider(store)();
  });
  EXPECT_THROW(runUntilComplete(settings.setTheme(tk::ThemeMode::dark)), PreferenceStoreException);
  EXPECT_NO_THROW(runUntilComplete(settings.setTheme(tk::ThemeMode::light)));
  EXPECT_EQ(attempts, 2);
  EXPECT_NE(store->getString(kKey)->find(R"("theme":"light")"), std::string::npos);
}

// Counts the settingsChanged calls it receives through the SettingsListener base, which is
// constructed with the controller.
class CountingListener : public SettingsListener {
 public:
  explicit CountingListener(SettingsController& settings) : SettingsListener(settings) {}
  int changes = 0;

 private:
  void settingsChanged() override { ++changes; }
};

// A save and a load each count once. After the listener is destroyed, a further change must
// complete without error even though no listener is left to call.
TEST(SettingsListenerMixin, HearsEveryChangeWhileItLives) {
  SaveFixture f;
  auto listener = std::make_unique<CountingListener>(f.settings);
  runUntilComplete(f.settings.setLanguage("ca"));
  runUntilComplete(f.settings.load());
  EXPECT_EQ(listener->changes, 2);
  listener.reset();
  EXPECT_NO_THROW(runUntilComplete(f.settings.setLanguage("gl")));  // nobody left to call
}

}  // namespace
}  // namespace vdl
