/*
 * Maps each dataset diagnostic code to its wire code and value name, supplies the fixed messages
 * of the two parse errors, and builds the diagnostic and the exception the dataset parsers throw.
 * Both name lookups index kCodes by the enumerator's value. failContract is the common exit: it
 * wraps a code and up to two fields in a DatasetDiagnostic and throws it as a contract error.
 */
#include "model/trace/dataset_diagnostic.h"

#include <array>
#include <string>

namespace vdl {
namespace {

// One row of kCodes: the enumerator, its upper-case code text and its camel-case value name.
struct CodeNames {
  DatasetDiagnosticCode value;
  std::string_view code;
  std::string_view name;
};

// Indexed by the enumerator's integer value, so row i must hold enumerator i, and a code added to
// the enum needs its row at the same place. For example, code(datasetLimit) reads row 1 and gives
// DATASET_LIMIT.
constexpr std::array<CodeNames, kDatasetDiagnosticCodeCount> kCodes{{
    {DatasetDiagnosticCode::datasetXml, "MOB_DATASET_XML", "datasetXml"},
    {DatasetDiagnosticCode::datasetLimit, "DATASET_LIMIT", "datasetLimit"},
    {DatasetDiagnosticCode::datasetDtd, "DATASET_DTD", "datasetDtd"},
    {DatasetDiagnosticCode::datasetStructureInvalid, "DATASET_STRUCTURE_INVALID", "datasetStructureInvalid"},
    {DatasetDiagnosticCode::rowStructureInvalid, "ROW_STRUCTURE_INVALID", "rowStructureInvalid"},
    {DatasetDiagnosticCode::fieldStructureInvalid, "FIELD_STRUCTURE_INVALID", "fieldStructureInvalid"},
    {DatasetDiagnosticCode::recordTypeInvalid, "RECORD_TYPE_INVALID", "recordTypeInvalid"},
    {DatasetDiagnosticCode::resultCardinalityInvalid, "RESULT_CARDINALITY_INVALID", "resultCardinalityInvalid"},
    {DatasetDiagnosticCode::resultSequenceInvalid, "RESULT_SEQUENCE_INVALID", "resultSequenceInvalid"},
    {DatasetDiagnosticCode::resultFieldMissing, "RESULT_FIELD_MISSING", "resultFieldMissing"},
    {DatasetDiagnosticCode::resultFieldEmpty, "RESULT_FIELD_EMPTY", "resultFieldEmpty"},
    {DatasetDiagnosticCode::invalidNumber, "INVALID_NUMBER", "invalidNumber"},
    {DatasetDiagnosticCode::invalidBoolean, "INVALID_BOOLEAN", "invalidBoolean"},
    {DatasetDiagnosticCode::itemCountInvalid, "ITEM_COUNT_INVALID", "itemCountInvalid"},
    {DatasetDiagnosticCode::itemCountMismatch, "ITEM_COUNT_MISMATCH", "itemCountMismatch"},
    {DatasetDiagnosticCode::errorWithItems, "ERROR_WITH_ITEMS", "errorWithItems"},
    {DatasetDiagnosticCode::itemSequenceInvalid, "ITEM_SEQUENCE_INVALID", "itemSequenceInvalid"},
    {DatasetDiagnosticCode::itemSuccessInvalid, "ITEM_SUCCESS_INVALID", "itemSuccessInvalid"},
    {DatasetDiagnosticCode::itemFieldMissing, "ITEM_FIELD_MISSING", "itemFieldMissing"},
    {DatasetDiagnosticCode::itemFieldEmpty, "ITEM_FIELD_EMPTY", "itemFieldEmpty"},
    {DatasetDiagnosticCode::paginationFieldMissing, "PAGINATION_FIELD_MISSING", "paginationFieldMissing"},
    {DatasetDiagnosticCode::paginationFieldEmpty, "PAGINATION_FIELD_EMPTY", "paginationFieldEmpty"},
    {DatasetDiagnosticCode::paginationRangeInvalid, "PAGINATION_RANGE_INVALID", "paginationRangeInvalid"},
    {DatasetDiagnosticCode::pageItemCountMismatch, "PAGE_ITEM_COUNT_MISMATCH", "pageItemCountMismatch"},
    {DatasetDiagnosticCode::lerSequenceMismatch, "LER_SEQUENCE_MISMATCH", "lerSequenceMismatch"},
    {DatasetDiagnosticCode::paginationRequestMismatch, "PAGINATION_REQUEST_MISMATCH", "paginationRequestMismatch"},
    {DatasetDiagnosticCode::guideIdMismatch, "GUIDE_ID_MISMATCH", "guideIdMismatch"},
    {DatasetDiagnosticCode::guideCardinalityInvalid, "GUIDE_CARDINALITY_INVALID", "guideCardinalityInvalid"},
    {DatasetDiagnosticCode::invalidDate, "INVALID_DATE", "invalidDate"},
}};

// Supplies what() for the exception: one fixed message for xml and the contract message for every
// other error value.
const char* description(DatasetParseError error) {
  return error == DatasetParseError::xml ? "Não foi possível interpretar o XML recebido."
                                         : "A resposta não corresponde ao contrato esperado.";
}

}  // namespace

// Both lookups are a plain array index with no range check, so only declared enumerators may be
// passed.
std::string_view code(DatasetDiagnosticCode value) { return kCodes[static_cast<std::size_t>(value)].code; }
std::string_view valueName(DatasetDiagnosticCode value) { return kCodes[static_cast<std::size_t>(value)].name; }

std::string_view valueName(DatasetParseError error) {
  return error == DatasetParseError::xml ? "xml" : "contract";
}

// Keeps the first two fields in the order given: {page, pageSize, totalRecords} becomes {page,
// pageSize}, and shorter lists are kept whole.
DatasetDiagnostic::DatasetDiagnostic(DatasetDiagnosticCode code, std::vector<DatasetField> fields)
    : _code(code), _fields(std::move(fields)) {
  if (_fields.size() > 2) _fields.resize(2);
}

// The message depends on the error alone; the diagnostic, which may be empty, is stored beside it
// and read through diagnostic().
DatasetParseException::DatasetParseException(DatasetParseError error,
                                             std::optional<DatasetDiagnostic> diagnostic)
    : std::runtime_error(description(error)), _error(error), _diagnostic(std::move(diagnostic)) {}

// The initializer list becomes the diagnostic's vector, so any third or later field is dropped by
// the constructor; the error is always contract.
void failContract(DatasetDiagnosticCode code, std::initializer_list<DatasetField> fields) {
  throw DatasetParseException(DatasetParseError::contract, DatasetDiagnostic(code, fields));
}

}  // namespace vdl
