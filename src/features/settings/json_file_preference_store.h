#pragma once
// The desktop preference store: one JSON object file, key -> value, under the
// user's configuration folder ($XDG_CONFIG_HOME/verdalo/preferences.json). It is
// read once when obtained; every write replaces the whole file atomically, so the
// previous file survives any failed or interrupted write. Writes run one at a time
// in the order they were issued. Members other than texts are kept as they are.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "features/settings/preference_store.h"
#include "features/settings/shared_completion.h"

namespace vdl {

class JsonFilePreferenceStore final : public PreferenceStore,
                                      public std::enable_shared_from_this<JsonFilePreferenceStore> {
 public:
  // $XDG_CONFIG_HOME/verdalo/preferences.json (~/.config when unset).
  static std::string defaultPath();

  // Reads the file; a missing file is an empty store. Throws
  // PreferenceStoreException: unreadable (I/O error, a folder in its place) or
  // malformed (not a JSON object). A file that fails is never rewritten by it.
  static tk::Task<std::shared_ptr<JsonFilePreferenceStore>> open(std::string path);

  // A provider that opens the store at defaultPath() each time it is asked; the
  // folder is looked up then, not when the provider is made.
  static PreferenceStoreProvider provider();
  // A provider that opens the store at `path` each time it is asked.
  static PreferenceStoreProvider provider(std::string path);

  std::optional<std::string> getString(const std::string& key) const override;
  tk::Task<bool> setString(std::string key, std::string value) override;

  const std::string& path() const { return _path; }

  // Use open().
  JsonFilePreferenceStore(std::string path, nlohmann::ordered_json values);

 private:
  std::string _path;
  nlohmann::ordered_json _values;
  std::shared_ptr<SharedCompletion> _lastWrite = SharedCompletion::completed();
};

}  // namespace vdl
