#pragma once
// What the bytes of the preference file hold: the JSON object of the store, or
// why they cannot serve as one. Shared by the file store and verdalo-check, so
// support sees the very verdict the application acts on.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "features/settings/atomic_file.h"

namespace vdl {

// Largest preference file that is read; ours stay far below it.
inline constexpr std::size_t kPreferenceFileLimit = 1024 * 1024;

// Why a file that could be read is no store. Such a file is set aside.
enum class PreferenceFileProblem {
  tooLarge,   // above kPreferenceFileLimit
  tooDeep,    // nested beyond kStoredJsonDepthLimit
  notJson,    // empty, cut short or garbage
  notObject,  // JSON, but not an object
};

// "FILE_TOO_LARGE", "FILE_TOO_DEEP", "FILE_NOT_JSON", "FILE_NOT_OBJECT".
std::string_view code(PreferenceFileProblem problem);

struct PreferenceFileContents {
  nlohmann::ordered_json values = nlohmann::ordered_json::object();  // empty when missing or a problem
  std::optional<PreferenceFileProblem> problem;
};

// The verdict on a file read with readWholeFile(path, kPreferenceFileLimit)
// that has no read error. A missing file is an empty store.
PreferenceFileContents parsePreferenceFile(const FileReadResult& file);

}  // namespace vdl
