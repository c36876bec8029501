#pragma once
// Reading shared by the guide list and guide detail parsers: their stricter
// document rules, their field readers and the date rule of guide dates.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "model/common/local_date_time.h"
#include "core/xml/dataset_reader.h"

namespace vdl {

// Guide date rule: the date-time syntax, a year from 1753, an offset of at
// most 14:00; the value is the wall-clock time as written, zone dropped.
std::optional<LocalDateTime> parseGuideDateTime(std::string_view text);

enum class GuideAnswer { list, detail };

// After the limit, declaration and syntax checks (readDatasetDocument) and,
// for the detail, the top-level rule: the root rules of the answer, then every
// element without prefix, namespace or attribute, then the rows in the strict
// content rule, each with a RecordType of "RESULT" or "GUIDE".
std::vector<DatasetRow> readGuideRows(const xmlNode* root, GuideAnswer answer);

// The RESULT row of a guide answer, read and checked, and the guide rows.
struct GuideAnswerHead {
  const DatasetRow* result = nullptr;
  std::vector<const DatasetRow*> guides;  // the rows of RecordType "GUIDE", in document order
  bool success = false;
  std::string code;
  std::string message;
};

// Exactly one RESULT row (`resultCardinalityInvalid`); its `Sequence` 0,
// `Success`, `Code` and `Message` with their limits and the "OK" rule; none of
// `guideFields` may have a value on it.
GuideAnswerHead readGuideHead(const std::vector<DatasetRow>& rows,
                              std::initializer_list<std::string_view> guideFields);

// The state and quantity fields that both guide records carry.
struct GuideStateFields {
  std::string stateCode;
  std::string stateDescription;
  std::optional<std::string> quantity;
  LocalDateTime stateAtUtc;
};

// `StateCode` and `StateDescription` (2 and 255 code points, both named
// `StateCode` when too long), `Quantity`, then `StateAtUtc`, in this order.
GuideStateFields readGuideState(const DatasetRow& row);

// The same, stored into a guide record's fields (GuideSummaryFields, GuideDetailFields).
template <typename RecordFields>
void readGuideState(const DatasetRow& row, RecordFields& fields) {
  GuideStateFields state = readGuideState(row);
  fields.stateCode = std::move(state.stateCode);
  fields.stateDescription = std::move(state.stateDescription);
  fields.quantity = std::move(state.quantity);
  fields.stateAtUtc = state.stateAtUtc;
}

// Field readers of the guide parsers.
class GuideFields {
 public:
  // Throws DatasetParseException of error `contract` naming the field, if any.
  [[noreturn]] static void fail(DatasetDiagnosticCode code,
                                std::optional<std::string_view> field = std::nullopt);
  // The value, or resultField* / itemField* Missing / Empty naming the field.
  static std::string_view requiredField(const DatasetRow& row, std::string_view name);
  // requiredField, then "^-?\d+$" within 64 bits, else `invalidNumber`.
  static std::int64_t number(const DatasetRow& row, std::string_view name);
  // `Success`: exactly "true"/"1" or "false"/"0", else `invalidBoolean`.
  static bool boolean(const DatasetRow& row);
  // requiredField, then the guide date rule, else `invalidDate` naming the field.
  static LocalDateTime date(const DatasetRow& row, std::string_view name);
  // None when absent or empty; the value when at most `limit` code points,
  // else `fieldStructureInvalid` naming the field.
  static std::optional<std::string> optional(const DatasetRow& row, std::string_view name,
                                             std::size_t limit);
  // `Quantity`: optional with 20 code points, then the decimal syntax, else
  // `invalidNumber`.
  static std::optional<std::string> quantity(const DatasetRow& row);
  // Each named field present and non-empty fails with `fieldStructureInvalid` naming it.
  static void requireNoValue(const DatasetRow& row, std::initializer_list<std::string_view> names);
  // `Success` true and `Code` "OK", else `itemSuccessInvalid` naming `Success`.
  static void requireSuccessfulRow(const DatasetRow& row);
};

}  // namespace vdl
