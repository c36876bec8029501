#pragma once
// What the bytes of the preference file hold: the JSON object of the store, or
// why they cannot serve as one. Shared by the file store and verdalo-check, so
// support sees the very verdict the application acts on.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "features/settings/atomic_file.h"

namespace vdl {

// Largest preference file that is read; ours stay far below it.
inline constexpr std::size_t kPreferenceFileLimit = 1024 * 1024;

// Why a file in the store's place is no store. Such a file is set aside.
enum class PreferenceFileProblem {
  tooLarge,    // above kPreferenceFileLimit
  tooDeep,     // nested beyond kStoredJsonDepthLimit
  notJson,     // empty, cut short or garbage
  notObject,   // JSON, but not an object
  notRegular,  // a FIFO, device or socket (or a link to one): never read
  unreadable,  // the user may not read it (permissions)
};

// "FILE_TOO_LARGE", "FILE_TOO_DEEP", "FILE_NOT_JSON", "FILE_NOT_OBJECT",
// "FILE_NOT_REGULAR", "FILE_UNREADABLE".
std::string_view code(PreferenceFileProblem problem);

struct PreferenceFileContents {
  nlohmann::ordered_json values = nlohmann::ordered_json::object();  // empty when missing or a problem
  std::optional<PreferenceFileProblem> problem;
};

// The verdict on a file read with readWholeFile(path, kPreferenceFileLimit)
// that has no read error. A missing file is an empty store.
PreferenceFileContents parsePreferenceFile(const FileReadResult& file);

// The text a save writes for `values`: indented for whoever opens the file,
// compact when the indented text would pass kPreferenceFileLimit, nothing when
// even the compact one would (the next start would set that file aside).
std::optional<std::string> formatPreferenceFile(const nlohmann::ordered_json& values);

}  // namespace vdl
