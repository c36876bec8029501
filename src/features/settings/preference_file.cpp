#include "features/settings/preference_file.h"

#include "features/settings/json_nesting.h"

namespace vdl {

std::string_view code(PreferenceFileProblem problem) {
  switch (problem) {
    case PreferenceFileProblem::tooLarge: return "FILE_TOO_LARGE";
    case PreferenceFileProblem::tooDeep: return "FILE_TOO_DEEP";
    case PreferenceFileProblem::notJson: return "FILE_NOT_JSON";
    case PreferenceFileProblem::notObject: return "FILE_NOT_OBJECT";
  }
  return "FILE_NOT_JSON";
}

PreferenceFileContents parsePreferenceFile(const FileReadResult& file) {
  PreferenceFileContents result;
  if (!file.exists) return result;
  if (file.tooLarge) {
    result.problem = PreferenceFileProblem::tooLarge;
    return result;
  }
  if (!jsonNestingWithin(file.contents)) {
    result.problem = PreferenceFileProblem::tooDeep;
    return result;
  }
  auto values = nlohmann::ordered_json::parse(file.contents, nullptr, false);
  if (values.is_discarded()) {
    result.problem = PreferenceFileProblem::notJson;
  } else if (!values.is_object()) {
    result.problem = PreferenceFileProblem::notObject;
  } else {
    result.values = std::move(values);
  }
  return result;
}

}  // namespace vdl
