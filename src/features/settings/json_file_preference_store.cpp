#include "features/settings/json_file_preference_store.h"

#include <glib.h>

#include "features/settings/atomic_file.h"
#include "features/settings/preference_file.h"
#include "toolkit/core/gobject_ptr.h"

namespace vdl {

std::string JsonFilePreferenceStore::defaultPath() {
  const tk::GCharPtr path(g_build_filename(g_get_user_config_dir(), "verdalo", "preferences.json", nullptr));
  return path.str();
}

JsonFilePreferenceStore::JsonFilePreferenceStore(std::string path, nlohmann::ordered_json values,
                                                 std::optional<std::string> setAsideAs)
    : _path(std::move(path)), _values(std::move(values)), _setAsideAs(std::move(setAsideAs)) {}

tk::Task<std::shared_ptr<JsonFilePreferenceStore>> JsonFilePreferenceStore::open(std::string path) {
  co_await removeStaleTemporaries(path);
  const FileReadResult file = co_await readWholeFile(path, kPreferenceFileLimit);
  if (file.error) {
    throw PreferenceStoreException(PreferenceStoreFailure::unreadable,
                                   "cannot read " + path + ": " + *file.error);
  }
  PreferenceFileContents contents = parsePreferenceFile(file);
  std::optional<std::string> setAsideAs;
  if (contents.problem) {
    // Kept for whoever wants to look at it; out of the way of the next write.
    setAsideAs = co_await moveAside(path);
    if (!setAsideAs) {
      throw PreferenceStoreException(PreferenceStoreFailure::malformed,
                                     path + " is unusable (" + std::string(code(*contents.problem)) +
                                         ") and could not be moved aside");
    }
    g_message("preferences unusable (%s), moved to %s", std::string(code(*contents.problem)).c_str(),
              setAsideAs->c_str());
  }
  co_return std::make_shared<JsonFilePreferenceStore>(std::move(path), std::move(contents.values),
                                                      std::move(setAsideAs));
}

namespace {
tk::Task<std::shared_ptr<PreferenceStore>> openAsBase(std::string path) {
  co_return co_await JsonFilePreferenceStore::open(std::move(path));
}
}  // namespace

PreferenceStoreProvider JsonFilePreferenceStore::provider() {
  return [] { return openAsBase(defaultPath()); };
}

PreferenceStoreProvider JsonFilePreferenceStore::provider(std::string path) {
  // Passes the path by value: the task must not read the closure, which may be gone.
  return [path = std::move(path)] { return openAsBase(path); };
}

std::optional<std::string> JsonFilePreferenceStore::getString(const std::string& key) const {
  const auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  if (!it->is_string()) {
    throw PreferenceStoreException(PreferenceStoreFailure::wrongType, "the value of " + key + " is not a text");
  }
  return it->get<std::string>();
}

tk::Task<bool> JsonFilePreferenceStore::setString(std::string key, std::string value) {
  const auto self = shared_from_this();
  const auto previous = std::exchange(_lastWrite, std::make_shared<tk::SharedCompletion>());
  const auto mine = _lastWrite;
  co_await tk::SharedCompletion::settled(previous);

  // Built from what is on disk now, so a failed write leaves no trace in memory.
  auto next = _values;
  next[key] = std::move(value);
  const std::optional<std::string> text = formatPreferenceFile(next);
  if (!text) {
    // Written, the file would be set aside at the next start and this value lost with it.
    g_warning("preferences not stored: the file would exceed %zu bytes", kPreferenceFileLimit);
    mine->succeed();
    co_return false;
  }
  const auto error = co_await replaceFileAtomically(_path, *text);
  if (error) {
    g_warning("preferences not stored: %s", error->c_str());
  } else {
    _values = std::move(next);
  }
  mine->succeed();
  co_return !error;
}

}  // namespace vdl
