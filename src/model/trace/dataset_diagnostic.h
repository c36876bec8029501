#pragma once
// Why a dataset was refused: one code and at most two fields, carried by the
// single exception type of the dataset parsers.

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "model/trace/dataset_field.h"

namespace vdl {

enum class DatasetDiagnosticCode {
  datasetXml,
  datasetLimit,
  datasetDtd,
  datasetStructureInvalid,
  rowStructureInvalid,
  fieldStructureInvalid,
  recordTypeInvalid,
  resultCardinalityInvalid,
  resultSequenceInvalid,
  resultFieldMissing,
  resultFieldEmpty,
  invalidNumber,
  invalidBoolean,
  itemCountInvalid,
  itemCountMismatch,
  errorWithItems,
  itemSequenceInvalid,
  itemSuccessInvalid,
  itemFieldMissing,
  itemFieldEmpty,
  paginationFieldMissing,
  paginationFieldEmpty,
  paginationRangeInvalid,
  pageItemCountMismatch,
  lerSequenceMismatch,
  paginationRequestMismatch,
  guideIdMismatch,
  guideCardinalityInvalid,
  invalidDate,
};

inline constexpr int kDatasetDiagnosticCodeCount = 29;

std::string_view code(DatasetDiagnosticCode value);       // "ITEM_COUNT_MISMATCH"
std::string_view valueName(DatasetDiagnosticCode value);  // "itemCountMismatch"

class DatasetDiagnostic {
 public:
  // Keeps the first two fields of a longer list.
  DatasetDiagnostic(DatasetDiagnosticCode code, std::vector<DatasetField> fields = {});

  DatasetDiagnosticCode code() const noexcept { return _code; }
  const std::vector<DatasetField>& fields() const noexcept { return _fields; }

  bool operator==(const DatasetDiagnostic&) const = default;

 private:
  DatasetDiagnosticCode _code;
  std::vector<DatasetField> _fields;
};

enum class DatasetParseError { xml, contract };

std::string_view valueName(DatasetParseError error);  // "xml", "contract"

class DatasetParseException : public std::runtime_error {
 public:
  // what() is the fixed description of the error.
  DatasetParseException(DatasetParseError error, std::optional<DatasetDiagnostic> diagnostic);

  DatasetParseError error() const noexcept { return _error; }
  const std::optional<DatasetDiagnostic>& diagnostic() const noexcept { return _diagnostic; }

 private:
  DatasetParseError _error;
  std::optional<DatasetDiagnostic> _diagnostic;
};

// Throws DatasetParseException of error `contract` with this code and fields.
[[noreturn]] void failContract(DatasetDiagnosticCode code,
                               std::initializer_list<DatasetField> fields = {});

}  // namespace vdl
