// verdalo-check settings-load --stored TEXT | --none | --file PATH
// Runs the application's settings load over a store that holds TEXT under
// "verdalo.preferences.v1" (or nothing), or judges a preference file as the
// application does at start, and prints the outcome and the settings it ends with:
//
//   {"outcome":"loaded","settings":{...}}                        exit 0
//   {"outcome":"defaults","settings":{...}}                      nothing stored; exit 0
//   {"outcome":"reset","settings":{...}}                         stored text unusable; exit 1
//   {"outcome":"setAside","problem":"FILE_NOT_JSON",...}         the application would move
//                                                                the file aside; exit 1
//                                                                (FILE_NOT_REGULAR: a FIFO,
//                                                                device or socket, never opened
//                                                                for reading; FILE_UNREADABLE:
//                                                                permissions)
//   {"outcome":"unreadable","detail":"...",...}                  a folder or an I/O error: left
//                                                                alone, saves fail; exit 1
//
// The file is only read: the checker never moves or writes it.

#include <map>
#include <memory>

#include "check_command.h"
#include "features/settings/memory_preference_store.h"
#include "features/settings/preference_file.h"
#include "features/settings/settings_controller.h"

namespace {

int print(const char* outcome, const vdl::SettingsValues& values, nlohmann::ordered_json extra = {}) {
  nlohmann::ordered_json result = nlohmann::ordered_json::object();
  result["outcome"] = outcome;
  if (extra.is_object()) {
    for (auto& [key, value] : extra.items()) result[key] = value;
  }
  result["settings"] = vdl::toStoredJson(values);
  const std::string_view name(outcome);
  return vdl::check::printResult(result, name == "loaded" || name == "defaults");
}

int loadFromStore(std::map<std::string, std::string> stored) {
  const bool empty = stored.empty();
  auto store = std::make_shared<vdl::MemoryPreferenceStore>(std::move(stored));
  vdl::SettingsController settings(vdl::MemoryPreferenceStore::provider(store));
  vdl::tk::runUntilComplete(settings.load());
  const char* outcome = settings.resetNoticePending() ? "reset" : empty ? "defaults" : "loaded";
  return print(outcome, settings.values());
}

int judgeFile(const std::string& path) {
  const vdl::FileReadResult file = vdl::tk::runUntilComplete(vdl::readWholeFile(path, vdl::kPreferenceFileLimit));
  if (file.error) return print("unreadable", {}, {{"detail", *file.error}});
  const vdl::PreferenceFileContents contents = vdl::parsePreferenceFile(file);
  if (contents.problem) return print("setAside", {}, {{"problem", std::string(code(*contents.problem))}});
  std::map<std::string, std::string> stored;
  const auto entry = contents.values.find(vdl::SettingsController::kStorageKey);
  if (entry != contents.values.end()) {
    if (!entry->is_string()) return print("reset", {});
    stored.emplace(vdl::SettingsController::kStorageKey, entry->get<std::string>());
  }
  return loadFromStore(std::move(stored));
}

int runSettingsLoad(const std::vector<std::string>& args) {
  if (args.size() == 1 && args[0] == "--none") return loadFromStore({});
  const vdl::check::Arguments arguments(args, {"--stored", "--file"});
  arguments.expectPositionals(0);
  const auto text = arguments.option("--stored");
  const auto file = arguments.option("--file");
  if (text.has_value() == file.has_value()) throw vdl::check::UsageError("give one of --stored TEXT, --file PATH or --none");
  if (file) return judgeFile(*file);
  return loadFromStore({{vdl::SettingsController::kStorageKey, *text}});
}

}  // namespace

VDL_CHECK_COMMAND(settings_load, "settings-load", runSettingsLoad,
                  "settings-load --stored TEXT | --file PATH | --none",
                  "What the application's settings load makes of a stored text, a preference file or nothing.");
