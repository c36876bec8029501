/*
 * Holds the structure checks and field readers shared by the guide list and detail parsers.
 * readGuideRows checks the root, then reads rows under the strict content rule with a check on
 * each element and a RecordType check on each row. readGuideHead then separates the single RESULT
 * row from the guide rows and validates its status fields. readGuideState reads the state block of
 * a guide row. Every problem is reported through GuideFields::fail, which throws, so callers
 * continue only with valid values. The typed readers go through requiredField first, so a missing
 * field is reported before any format check.
 */
#include "features/guides/data/guide_dataset_reader.h"

#include "model/text/text_rules.h"

namespace vdl {
namespace {

using Code = DatasetDiagnosticCode;

// Checks the quantity syntax by hand: an optional leading minus, up to 15 whole digits, then
// optionally a point and up to 3 digits. Example: "-12.5" splits into whole "12" and fraction "5"
// and passes, while "12.3456" fails on its four-digit fraction.
bool isDecimal(std::string_view s) {
  // "^-?\d{1,15}(?:\.\d{1,3})?$"
  std::size_t pos = (!s.empty() && s.front() == '-') ? 1 : 0;
  // The search starts after the minus, so the whole part is the text between the sign and the
  // point, or up to the end when there is no point.
  const std::size_t point = s.find('.', pos);
  const std::string_view whole = s.substr(pos, point == std::string_view::npos ? s.npos : point - pos);
  if (whole.size() > 15 || !text::isAsciiDigits(whole)) return false;
  if (point == std::string_view::npos) return true;
  const std::string_view fraction = s.substr(point + 1);
  return fraction.size() <= 3 && text::isAsciiDigits(fraction);
}

void checkRoot(const xmlNode* root, GuideAnswer answer) {
  // The root must be named Message. The list answer root must also carry no attributes, while the
  // detail answer root may.
  if (xml::qualifiedName(root) != "Message") GuideFields::fail(Code::datasetStructureInvalid);
  if (answer == GuideAnswer::list && xml::hasAttributes(root)) GuideFields::fail(Code::datasetStructureInvalid);
}

}  // namespace

std::optional<LocalDateTime> parseGuideDateTime(std::string_view text) {
  const auto parsed = parseDateTimeText(text);
  // parseDateTimeText does the syntax. Only the local part is kept, and the offset is checked only
  // when the zone is written as an offset. Example: +14:00 passes, while +14:30 and +13:60 fail.
  if (!parsed || parsed->local.year < 1753) return std::nullopt;
  if (parsed->zoneIsOffset &&
      (parsed->offsetHours > 14 || parsed->offsetMinutes > 59 ||
       (parsed->offsetHours == 14 && parsed->offsetMinutes != 0)))
    return std::nullopt;
  return parsed->local;
}

std::vector<DatasetRow> readGuideRows(const xmlNode* root, GuideAnswer answer) {
  checkRoot(root, answer);
  return readRows(
      root, ContentRule::strict,
      [](const xmlNode* element) {
        // Any element with a prefix, a namespace or an attribute fails the whole document.
        if (!xml::prefix(element).empty() || !xml::namespaceUri(element).empty() ||
            xml::hasAttributes(element))
          GuideFields::fail(Code::fieldStructureInvalid);
      },
      [](const DatasetRow& row) {
        // RecordType is required on every row and limited to the two names.
        const std::string_view type = GuideFields::requiredField(row, "RecordType");
        if (type != "RESULT" && type != "GUIDE") GuideFields::fail(Code::recordTypeInvalid, "RecordType");
      });
}

void GuideFields::fail(Code code, std::optional<std::string_view> field) {
  // fail is [[noreturn]], so failContract must throw. The second call is reached only when no
  // field was given.
  if (field) failContract(code, {datasetFieldFromName(*field)});
  failContract(code);
}

std::string_view GuideFields::requiredField(const DatasetRow& row, std::string_view name) {
  const auto value = row.value(name);
  // missingFieldCode picks the code from the row itself, so the same missing field gets a
  // different code on a RESULT row than on a GUIDE row.
  if (!value) fail(missingFieldCode(row, name), name);
  return *value;
}

std::int64_t GuideFields::number(const DatasetRow& row, std::string_view name) {
  const auto value = text::parseInteger(requiredField(row, name));
  if (!value) fail(Code::invalidNumber, name);
  return *value;
}

bool GuideFields::boolean(const DatasetRow& row) {
  // Matching is case-sensitive, so "True" is refused.
  const auto value = parseDatasetBoolean(requiredField(row, "Success"), /*caseSensitive=*/true);
  if (!value) fail(Code::invalidBoolean, "Success");
  return *value;
}

LocalDateTime GuideFields::date(const DatasetRow& row, std::string_view name) {
  const auto value = parseGuideDateTime(requiredField(row, name));
  if (!value) fail(Code::invalidDate, name);
  return *value;
}

std::optional<std::string> GuideFields::optional(const DatasetRow& row, std::string_view name,
                                                 std::size_t limit) {
  const auto value = row.value(name);
  if (!value) return std::nullopt;
  // The limit counts code points, not bytes. Example: 100 accented letters pass a limit of 100
  // although they take 200 bytes in UTF-8.
  if (text::codePointLength(*value) > limit) fail(Code::fieldStructureInvalid, name);
  return std::string(*value);
}

std::optional<std::string> GuideFields::quantity(const DatasetRow& row) {
  auto value = optional(row, "Quantity", 20);
  // An absent quantity stays empty; the decimal syntax is checked only on a present value.
  if (value && !isDecimal(*value)) fail(Code::invalidNumber, "Quantity");
  return value;
}

void GuideFields::requireNoValue(const DatasetRow& row, std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names)
    if (row.value(name)) fail(Code::fieldStructureInvalid, name);
}

void GuideFields::requireSuccessfulRow(const DatasetRow& row) {
  const bool success = boolean(row);
  // A row whose Success is false, or whose Code is not exactly "OK", fails; both cases are
  // reported on Success.
  if (!success || requiredField(row, "Code") != "OK") fail(Code::itemSuccessInvalid, "Success");
}

GuideAnswerHead readGuideHead(const std::vector<DatasetRow>& rows,
                              std::initializer_list<std::string_view> guideFields) {
  using F = GuideFields;
  GuideAnswerHead head;
  std::size_t resultCount = 0;
  for (const DatasetRow& row : rows) {
    if (row.isResult()) {
      head.result = &row;
      // Counting instead of stopping lets both zero and two RESULT rows fail the cardinality
      // check. head.result points at the last one found.
      ++resultCount;
    } else {
      head.guides.push_back(&row);
    }
  }
  if (resultCount != 1) F::fail(Code::resultCardinalityInvalid);

  // head keeps pointers into rows, so the vector passed in must outlive the returned head.
  const DatasetRow& result = *head.result;
  if (F::number(result, "Sequence") != 0) F::fail(Code::resultSequenceInvalid, "Sequence");
  head.success = F::boolean(result);
  head.code = F::requiredField(result, "Code");
  head.message = F::requiredField(result, "Message");
  // Code and Message are limited in UTF-16 units here, unlike the code-point limits elsewhere. An
  // overflow of either is reported on Code.
  if (text::utf16Length(head.code) > 50 || text::utf16Length(head.message) > 255)
    F::fail(Code::fieldStructureInvalid, "Code");
  // A successful answer requires "OK", while a refused one may carry any code.
  if (head.success && head.code != "OK") F::fail(Code::fieldStructureInvalid, "Code");
  F::requireNoValue(result, guideFields);
  return head;
}

GuideStateFields readGuideState(const DatasetRow& row) {
  using F = GuideFields;
  GuideStateFields state;
  state.stateCode = F::requiredField(row, "StateCode");
  state.stateDescription = F::requiredField(row, "StateDescription");
  // Overflow of either field is reported on StateCode.
  if (text::codePointLength(state.stateCode) > 2 || text::codePointLength(state.stateDescription) > 255)
    F::fail(Code::fieldStructureInvalid, "StateCode");
  // This order decides which error is reported first when several fields are bad.
  state.quantity = F::quantity(row);
  state.stateAtUtc = F::date(row, "StateAtUtc");
  return state;
}

}  // namespace vdl
