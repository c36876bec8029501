#pragma once
// The desktop preference store: one JSON object file, key -> value, under the
// user's configuration folder ($XDG_CONFIG_HOME/verdalo/preferences.json). It is
// read once when obtained; every write replaces the whole file atomically, so the
// previous file survives any failed or interrupted write. Writes run one at a time
// in the order they were issued. Members other than texts are kept as they are.
//
// A file that holds no usable store (empty, garbage, not an object, nested too
// deep, above 1 MiB, unreadable for its permissions, or a FIFO, device or socket,
// which is never opened for reading) is renamed aside under a dated name (a link
// is renamed, never followed) and the store starts empty, so the settings are
// reset but nothing is lost and the next write succeeds. A write that would make
// the file larger than the load accepts is refused. Temporary files left by
// killed writers are removed.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "features/settings/preference_store.h"
#include "toolkit/core/shared_completion.h"

namespace vdl {

class JsonFilePreferenceStore final : public PreferenceStore,
                                      public std::enable_shared_from_this<JsonFilePreferenceStore> {
 public:
  // $XDG_CONFIG_HOME/verdalo/preferences.json (~/.config when unset).
  static std::string defaultPath();

  // Removes stale temporary files, then reads the file; a missing file is an
  // empty store, an unusable one is set aside (wasReset(), setAsideAs()). Throws
  // PreferenceStoreException: unreadable (I/O error, a folder in its place: left
  // as it is) or malformed (unusable and could not be moved aside).
  static tk::Task<std::shared_ptr<JsonFilePreferenceStore>> open(std::string path);

  // A provider that opens the store at defaultPath() each time it is asked; the
  // folder is looked up then, not when the provider is made.
  static PreferenceStoreProvider provider();
  // A provider that opens the store at `path` each time it is asked.
  static PreferenceStoreProvider provider(std::string path);

  std::optional<std::string> getString(const std::string& key) const override;
  tk::Task<bool> setString(std::string key, std::string value) override;

  bool wasReset() const override { return _setAsideAs.has_value(); }

  const std::string& path() const { return _path; }
  // Where an unusable file was moved when the store was opened.
  const std::optional<std::string>& setAsideAs() const { return _setAsideAs; }

  // Use open().
  JsonFilePreferenceStore(std::string path, nlohmann::ordered_json values,
                          std::optional<std::string> setAsideAs = std::nullopt);

 private:
  std::string _path;
  nlohmann::ordered_json _values;
  std::optional<std::string> _setAsideAs;
  std::shared_ptr<tk::SharedCompletion> _lastWrite = tk::SharedCompletion::completed();
};

}  // namespace vdl
