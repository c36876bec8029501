/*
 * Turns the outcome of reading the preference file into its JSON object or a single problem, and
 * turns an object back into the text a save writes. The checks run in a fixed order: kind,
 * permission, size, depth, then parsing, so only contents within the size and depth limits reach
 * the parser.
 */
#include "features/settings/preference_file.h"

#include "features/settings/json_nesting.h"
#include "features/settings/ordered_json_reader.h"

namespace vdl {

std::string_view code(PreferenceFileProblem problem) {
  switch (problem) {
    case PreferenceFileProblem::tooLarge: return "FILE_TOO_LARGE";
    case PreferenceFileProblem::tooDeep: return "FILE_TOO_DEEP";
    case PreferenceFileProblem::notJson: return "FILE_NOT_JSON";
    case PreferenceFileProblem::notObject: return "FILE_NOT_OBJECT";
    case PreferenceFileProblem::notRegular: return "FILE_NOT_REGULAR";
    case PreferenceFileProblem::unreadable: return "FILE_UNREADABLE";
  }
  // Reached only for a value outside the listed enumerators.
  return "FILE_NOT_JSON";
}

PreferenceFileContents parsePreferenceFile(const FileReadResult& file) {
  PreferenceFileContents result;
  if (!file.exists) return result;
  if (file.notRegular) {
    result.problem = PreferenceFileProblem::notRegular;
    return result;
  }
  if (file.denied) {
    result.problem = PreferenceFileProblem::unreadable;
    return result;
  }
  if (file.tooLarge) {
    result.problem = PreferenceFileProblem::tooLarge;
    return result;
  }
  // Runs before readOrderedJson because that reader recurses once per nesting level.
  if (!jsonNestingWithin(file.contents)) {
    result.problem = PreferenceFileProblem::tooDeep;
    return result;
  }
  // A missing file returned earlier with the default empty object and no problem; from here on,
  // exactly one of values or problem is set.
  auto values = readOrderedJson(file.contents);
  if (!values) {
    result.problem = PreferenceFileProblem::notJson;
  } else if (!values->is_object()) {
    result.problem = PreferenceFileProblem::notObject;
  } else {
    result.values = std::move(*values);
  }
  return result;
}

std::optional<std::string> formatPreferenceFile(const nlohmann::ordered_json& values) {
  // A stray byte in a text must not throw; it becomes U+FFFD.
  constexpr auto replace = nlohmann::ordered_json::error_handler_t::replace;
  std::string text = values.dump(2, ' ', false, replace) + "\n";
  // The size counted includes the trailing newline. For example, an indented text of 1,100,000
  // bytes fails here, and a compact one of 900,000 bytes is returned next.
  if (text.size() <= kPreferenceFileLimit) return text;
  text = values.dump(-1, ' ', false, replace) + "\n";
  if (text.size() <= kPreferenceFileLimit) return text;
  return std::nullopt;
}

}  // namespace vdl
