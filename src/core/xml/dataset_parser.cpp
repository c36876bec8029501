/*
 * Checks the dataset XML carried by a mobile answer for one action and turns it into typed records
 * plus an action result. parse reads the text into a document and passes the root to parseElement.
 * parseElement walks the rows once, then finds the single RESULT row and checks its Sequence,
 * Success, Code and ItemCount. It then reads every other row as an item of the action's record
 * type and runs the steps for that action: session validation, LER paging, or ordering of
 * authorized contexts. Every refusal goes through _contract, which never returns, so the order of
 * the checks decides which diagnostic is reported.
 */
#include "core/xml/dataset_parser.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "model/text/text_rules.h"

namespace vdl {
namespace {

using Code = DatasetDiagnosticCode;

// Every field a listAuthorized row may carry; checkAuthorizedRow refuses any other name with
// fieldStructureInvalid naming DatasetField::other.
constexpr std::array<std::string_view, 13> kAuthorizedFieldNames{
    "RecordType", "Sequence",    "Success",    "Code",         "Message",
    "ItemCount",  "ContextId",   "ProfileCode", "ProfileDescription", "RoleCode",
    "FunctionCode", "EntityDisplayName", "RequiresEntity"};

// The Code values a failed listAuthorized RESULT row may carry; a successful one must say "OK".
constexpr std::array<std::string_view, 7> kAuthorizedRefusalCodes{
    "SESSION_NOT_FOUND", "SESSION_INACTIVE",      "SESSION_EXPIRED", "USER_INACTIVE",
    "COMPANY_INACTIVE",  "COMPANY_USER_INVALID", "INTERNAL_ERROR"};

// Item-only fields of listAuthorized; _checkAuthorizedResult refuses the RESULT row when any of
// them has a non-empty value.
constexpr std::array<std::string_view, 7> kAuthorizedContextFields{
    "ContextId", "ProfileCode", "ProfileDescription", "RoleCode",
    "FunctionCode", "EntityDisplayName", "RequiresEntity"};

// Linear search, which is enough for these small fixed lists.
template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// These names get the pagination codes in _missing, and only on the RESULT row.
bool isPagingField(std::string_view name) {
  return name == "Page" || name == "PageSize" || name == "TotalRecords";
}

// The listAuthorized answer admits no attribute and no field outside its list.
void checkAuthorizedRow(const DatasetRow& row) {
  // Attributes are checked before field names, on the row first and then on each field; both give
  // fieldStructureInvalid with no field named.
  if (xml::hasAttributes(row.element())) failContract(Code::fieldStructureInvalid);
  for (const xmlNode* field : xml::childElements(row.element()))
    if (xml::hasAttributes(field)) failContract(Code::fieldStructureInvalid);
  for (const RowField& field : row.fields())
    if (!contains(kAuthorizedFieldNames, field.name))
      failContract(Code::fieldStructureInvalid, {DatasetField::other});
}

// A prefixed or namespaced element, or an xmlns / prefixed attribute.
bool hasForeignName(const xmlNode* element) {
  // The element's own prefix or namespace; the next line also catches unprefixed elements that
  // only declare a namespace.
  if (!xml::prefix(element).empty() || !xml::namespaceUri(element).empty()) return true;
  if (element->nsDef != nullptr) return true;  // xmlns or xmlns:p
  // An attribute is foreign when it has a prefix or is named xmlns.
  for (const auto& attribute : xml::attributes(element))
    if (!attribute.prefix.empty() || attribute.localName == "xmlns") return true;
  return false;
}

}  // namespace

// Function-local static, so initialization runs once even with concurrent first calls; sharing it
// is fine because the parser holds no state.
const DatasetParser& DatasetParser::shared() {
  static const DatasetParser instance;
  return instance;
}

void DatasetParser::_contract(Code code, std::initializer_list<DatasetField> fields) {
  failContract(code, fields);
}

// The first matching case wins, because _contract never returns. For example, an empty <Page/> on
// the RESULT row has state empty and gives paginationFieldEmpty. Any other name falls back to the
// result or item missing/empty code.
void DatasetParser::_missing(const DatasetRow& row, std::string_view name) {
  const DatasetField field = datasetFieldFromName(name);
  if (name == "RecordType") _contract(Code::recordTypeInvalid, {field});
  if (row.isResult() && isPagingField(name)) {
    _contract(row.state(name) == FieldState::missing ? Code::paginationFieldMissing
                                                     : Code::paginationFieldEmpty,
              {field});
  }
  _contract(missingFieldCode(row, name), {field});
}

// An element whose trimmed value is empty reads as absent here, e.g. <Message>  </Message> gives
// nullopt.
std::optional<std::string> DatasetParser::_optional(const DatasetRow& row, std::string_view name) {
  const auto value = row.value(name);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

// An empty value counts as missing. The dereference is reached only with a value, since _missing
// never returns.
std::string DatasetParser::_required(const DatasetRow& row, std::string_view name) {
  const auto value = row.value(name);
  if (!value) _missing(row, name);
  return std::string(*value);
}

std::optional<std::int64_t> DatasetParser::_integer(const DatasetRow& row, std::string_view name,
                                                    bool optional) {
  const auto value = row.value(name);
  if (!value) {
    // Optional tolerates only an absent element. A present but empty one, such as <Sequence/>,
    // still goes to _missing and is refused as empty.
    if (optional && row.state(name) == FieldState::missing) return std::nullopt;
    _missing(row, name);
  }
  const auto number = text::parseInteger(*value);
  // Text that parseInteger rejects is refused with invalidNumber, naming the field.
  if (!number) _contract(Code::invalidNumber, {datasetFieldFromName(name)});
  return *number;
}

bool DatasetParser::_boolean(const DatasetRow& row, std::string_view name) {
  // Case-insensitive, so "TRUE" and "False" are accepted along with "1" and "0".
  const auto flag = parseDatasetBoolean(_required(row, name), /*caseSensitive=*/false);
  if (!flag) _contract(Code::invalidBoolean, {datasetFieldFromName(name)});
  return *flag;
}

// Absent or empty gives false unless required, in which case _missing refuses it. A present value
// must parse as date-time text or the row is refused with invalidDate.
bool DatasetParser::_date(const DatasetRow& row, std::string_view name, bool required) {
  const auto value = row.value(name);
  if (!value) {
    if (required) _missing(row, name);
    return false;
  }
  if (!parseDateTimeText(*value)) _contract(Code::invalidDate, {DatasetField::other});
  return true;
}

// Default for other implementations: write the element out and run the full text parse on it.
ParsedDataset DatasetParserContract::parseElement(const xmlNode* root, MobileAction action) const {
  return parse(xml::serialize(root), action);
}

ParsedDataset DatasetParser::parse(std::string_view text, MobileAction action) const {
  // The guide actions are refused before any text is read.
  if (action == MobileAction::listGuides || action == MobileAction::getGuide)
    _contract(Code::datasetStructureInvalid);
  // Size-limit, declaration and syntax failures are raised here, before any row rule.
  const xml::Document document = readDatasetDocument(text, XmlErrorDiagnostic::datasetXml);
  // The qualified call runs this class's override directly rather than through virtual dispatch.
  return DatasetParser::parseElement(document.root(), action);
}

ParsedDataset DatasetParser::parseElement(const xmlNode* root, MobileAction action) const {
  // Repeated because the response parser may call parseElement directly, without going through
  // parse.
  if (action == MobileAction::listGuides || action == MobileAction::getGuide)
    _contract(Code::datasetStructureInvalid);

  // The qualified name includes any prefix, so a prefixed root such as "p:Message" is refused
  // here.
  if (xml::qualifiedName(root) != "Message") _contract(Code::datasetStructureInvalid);

  // One walk: no element anywhere may carry a foreign name (checked first),
  // and the root holds only rows and blank text.
  const bool authorized = action == MobileAction::listAuthorized;
  // The element rule runs on every element, and readRows makes its refusal win over any other
  // rule's. The row callback applies the listAuthorized field rules as each row is read.
  const std::vector<DatasetRow> rows = readRows(
      root, ContentRule::lenient,
      [](const xmlNode* element) {
        if (hasForeignName(element)) _contract(Code::datasetStructureInvalid);
      },
      [authorized](const DatasetRow& row) {
        if (authorized) checkAuthorizedRow(row);
      });

  // _result also requires a RecordType on every row.
  const DatasetRow& result = _result(rows);
  // The RESULT Sequence may be absent, but when present it must be 0.
  const auto sequence = _integer(result, "Sequence", /*optional=*/true);
  if (sequence && *sequence != 0) _contract(Code::resultSequenceInvalid, {DatasetField::sequence});
  const bool success = _boolean(result, "Success");
  const std::string resultCode = _required(result, "Code");
  // ItemCount is required only for actions that expect items.
  const auto itemCount = _integer(result, "ItemCount", /*optional=*/!expectsItems(action));
  if (itemCount && *itemCount < 0) _contract(Code::itemCountInvalid, {DatasetField::itemCount});

  // The items in document order; the pointers refer into rows, which lives until the end of this
  // function.
  std::vector<const DatasetRow*> items;
  for (const DatasetRow& row : rows)
    if (&row != &result) items.push_back(&row);
  // Items are refused when the result failed or when the action takes none.
  if (!items.empty() && (!success || !expectsItems(action)))
    _contract(Code::errorWithItems, {DatasetField::success});
  // For example, ItemCount 3 with two item rows gives itemCountMismatch.
  if (itemCount && *itemCount != static_cast<std::int64_t>(items.size()))
    _contract(Code::itemCountMismatch, {DatasetField::itemCount});
  // Stricter result rules for listAuthorized run only after the general result checks have passed.
  if (authorized) _checkAuthorizedResult(root, result, success, resultCode, sequence.has_value());

  ParsedDataset::Records records = _readItems(items, action);
  std::optional<SessionValidation> sessionValidation;
  std::optional<CatalogPagination> pagination;
  switch (action) {
    case MobileAction::validateSession:
      sessionValidation.emplace(_sessionValidation(result, success));
      break;
    case MobileAction::listLerCodes:
      pagination.emplace(_lerPagination(result, success, *itemCount, records.lerCodes));
      break;
    case MobileAction::listAuthorized:
      // The sequences are checked for the order 1..n only after every item has been read and
      // checked singly.
      _checkAuthorizedSequences(records.authorizedContexts);
      break;
    default:
      break;
  }

  // Message is optional here, although _checkAuthorizedResult requires it for listAuthorized.
  ActionResult actionResult(success, resultCode, _optional(result, "Message"), std::move(sessionValidation),
                            pagination);
  return ParsedDataset(std::move(actionResult), std::move(records));
}

// The one RESULT row.
const DatasetRow& DatasetParser::_result(const std::vector<DatasetRow>& rows) {
  const DatasetRow* result = nullptr;
  std::size_t resultCount = 0;
  for (const DatasetRow& row : rows) {
    // A row without RecordType is refused as recordTypeInvalid through _missing.
    if (_required(row, "RecordType") == "RESULT") {
      result = &row;
      ++resultCount;
    }
  }
  // Zero or two RESULT rows are both refused, so result is non-null past this line.
  if (resultCount != 1) _contract(Code::resultCardinalityInvalid, {DatasetField::recordType});
  return *result;
}

void DatasetParser::_checkAuthorizedResult(const xmlNode* root, const DatasetRow& result, bool success,
                                           const std::string& resultCode, bool hasSequence) {
  // Attributes on the root are refused only for listAuthorized.
  if (xml::hasAttributes(root)) _contract(Code::fieldStructureInvalid);
  const std::string message = _required(result, "Message");
  // Lengths are counted in UTF-16 code units: Message up to 255, Code up to 50.
  if (text::utf16Length(message) > 255 || text::utf16Length(resultCode) > 50) _contract(Code::fieldStructureInvalid);
  if (!hasSequence) _contract(Code::resultSequenceInvalid);
  // On success Code must be "OK"; on failure it must be one of kAuthorizedRefusalCodes. Anything
  // else is refused as resultFieldEmpty.
  if (success ? resultCode != "OK" : !contains(kAuthorizedRefusalCodes, resultCode))
    _contract(Code::resultFieldEmpty);
  for (const std::string_view name : kAuthorizedContextFields)
    if (result.value(name)) _contract(Code::fieldStructureInvalid);
}

// Reads each item row into the record list for the action and checks RecordType, Sequence, Success
// and Code on every row.
ParsedDataset::Records DatasetParser::_readItems(const std::vector<const DatasetRow*>& items, MobileAction action) {
  ParsedDataset::Records records;
  // Sequences must be unique across all items. Context ids are compared lowercased, so ids that
  // differ only in letter case collide.
  std::unordered_set<std::int64_t> sequences;
  std::unordered_set<std::string> contextIds;
  // An action with no item type compares against "". Since value never returns an empty view, any
  // item of such an action fails the RecordType check.
  const std::string_view itemType = itemRecordType(action).value_or("");
  for (const DatasetRow* item : items) {
    const DatasetRow& row = *item;
    if (row.value("RecordType") != itemType) _contract(Code::recordTypeInvalid, {DatasetField::recordType});
    const std::int64_t itemSequence = *_integer(row, "Sequence");
    // Must be at least 1 and unique; in 1, 3, 3 the second 3 is refused.
    if (itemSequence < 1 || !sequences.insert(itemSequence).second)
      _contract(Code::itemSequenceInvalid, {DatasetField::sequence});
    // Each item must itself report success.
    if (!_boolean(row, "Success")) _contract(Code::itemSuccessInvalid, {DatasetField::success});
    const std::string itemCode = _required(row, "Code");

    switch (action) {
      case MobileAction::listCompanies: {
        std::string companyCode = _required(row, "CompanyCode");
        _required(row, "CompanyName");  // required, not kept
        records.companies.emplace_back(std::move(companyCode));
        break;
      }
      case MobileAction::listStates: {
        std::string code = _required(row, "StateCode");
        std::string description = _required(row, "Description");
        const bool isOpen = _boolean(row, "IsOpen");
        const bool isFinal = _boolean(row, "IsFinal");
        records.states.emplace_back(std::move(code), std::move(description), isOpen, isFinal);
        break;
      }
      case MobileAction::listLerCodes: {
        std::string code = _required(row, "LerCode");
        std::string description = _required(row, "Description");
        // The sequence is kept so that _lerPagination can sort and check the codes.
        records.lerCodes.emplace_back(itemSequence, std::move(code), std::move(description));
        break;
      }
      case MobileAction::listOperations: {
        std::string code = _required(row, "OperationCode");
        std::string description = _required(row, "Description");
        records.operations.emplace_back(std::move(code), std::move(description));
        break;
      }
      case MobileAction::listGroupsAndFlows: {
        // An unknown CatalogType wire name is refused as recordTypeInvalid, naming catalogType.
        const auto type = catalogTypeFromWireName(_required(row, "CatalogType"));
        if (!type) _contract(Code::recordTypeInvalid, {DatasetField::catalogType});
        std::string code = _required(row, "CatalogCode");
        std::string description = _required(row, "Description");
        records.catalogItems.emplace_back(*type, std::move(code), std::move(description));
        break;
      }
      case MobileAction::listAuthorized:
        records.authorizedContexts.push_back(_authorizedContext(row, itemSequence, itemCode, contextIds));
        break;
      default:
        break;  // validateSession has no items; the guide actions were refused before
    }
  }
  return records;
}

AuthorizedContextPtr DatasetParser::_authorizedContext(const DatasetRow& row, std::int64_t sequence,
                                                       const std::string& itemCode,
                                                       std::unordered_set<std::string>& contextIds) {
  std::string contextId = _required(row, "ContextId");
  // Must pass isNonZeroUuid and be new in this dataset ignoring ASCII letter case; either failure
  // gives itemFieldEmpty.
  if (!text::isNonZeroUuid(contextId) || !contextIds.insert(text::asciiLower(contextId)).second)
    _contract(Code::itemFieldEmpty);
  const std::string profileText = _required(row, "ProfileCode");
  const auto profile = authorizedProfileFromCode(profileText);
  // An unknown profile code is refused before *profile is read below.
  if (!profile) _contract(Code::recordTypeInvalid);
  auto functionCode = _optional(row, "FunctionCode");
  // A transporter must have FunctionCode "MANAGER", and an absent one compares unequal and is
  // refused. Every other profile must have no FunctionCode.
  if (*profile == AuthorizedProfile::transporter ? functionCode != "MANAGER" : functionCode.has_value())
    _contract(Code::fieldStructureInvalid, {DatasetField::functionCode});
  std::string description = _required(row, "ProfileDescription");
  // Limits in UTF-16 code units: the profile code up to 20, the description up to 100.
  if (text::utf16Length(profileText) > 20 || text::utf16Length(description) > 100)
    _contract(Code::fieldStructureInvalid);
  // RoleCode must equal the role that roleCode derives from the profile.
  if (_required(row, "RoleCode") != roleCode(*profile)) _contract(Code::fieldStructureInvalid);
  if (!_boolean(row, "RequiresEntity")) _contract(Code::fieldStructureInvalid);
  if (itemCode != "OK") _contract(Code::fieldStructureInvalid);
  // Fields a context item must not carry with a non-empty value.
  for (const std::string_view name : {"EntityDisplayName", "Message", "ItemCount"})
    if (row.value(name)) _contract(Code::fieldStructureInvalid);
  return std::make_shared<const AuthorizedContext>(sequence, std::move(contextId), *profile, std::move(description),
                                                   std::move(functionCode));
}

SessionValidation DatasetParser::_sessionValidation(const DatasetRow& result, bool success) {
  // Required and at least 1; an absent or empty value is refused through _missing.
  const auto hours = _integer(result, "LegacyExpiryRuleHours");
  if (*hours < 1) _contract(Code::invalidNumber, {DatasetField::other});
  // CompanyCode is required on success and optional on failure.
  auto companyCode =
      success ? std::optional<std::string>(_required(result, "CompanyCode")) : _optional(result, "CompanyCode");
  // The _date results are discarded; these calls only validate. StartedAt is always optional, and
  // LastActivityAt is required on success.
  _date(result, "StartedAt");
  _date(result, "LastActivityAt", /*required=*/success);
  return SessionValidation(std::move(companyCode));
}

// Checks the page against its items and orders the codes by sequence.
CatalogPagination DatasetParser::_lerPagination(const DatasetRow& result, bool success, std::int64_t itemCount,
                                                std::vector<LerCode>& codes) {
  // A stable sort by sequence, so items may arrive in any order; duplicates were already refused
  // in _readItems.
  std::stable_sort(codes.begin(), codes.end(),
                   [](const LerCode& a, const LerCode& b) { return a.sequence() < b.sequence(); });
  const std::int64_t page = *_integer(result, "Page");
  const std::int64_t pageSize = *_integer(result, "PageSize");
  const std::int64_t total = *_integer(result, "TotalRecords");
  std::vector<DatasetField> offending;
  // Every range failure is collected into one diagnostic. The throw is direct because _contract
  // takes only a fixed initializer_list.
  if (page < 1 || page > 1000000) offending.push_back(DatasetField::page);
  if (pageSize < 1 || pageSize > 200) offending.push_back(DatasetField::pageSize);
  if (total < 0) offending.push_back(DatasetField::totalRecords);
  // A page cannot hold more items than its size or than the total.
  if (itemCount > pageSize || itemCount > total) offending.push_back(DatasetField::itemCount);
  if (!offending.empty())
    throw DatasetParseException(DatasetParseError::contract, DatasetDiagnostic(Code::paginationRangeInvalid, offending));
  if (success) {
    // Example: page 3, pageSize 50, total 120 gives offset 100 and expected clamp(20, 0, 50) = 20.
    // Page 4 would give clamp(-30, 0, 50) = 0. The range checks keep offset at or below
    // 199,999,800, which fits in int64.
    const std::int64_t offset = (page - 1) * pageSize;
    const std::int64_t expected = std::clamp<std::int64_t>(total - offset, 0, pageSize);
    if (itemCount != expected) _contract(Code::pageItemCountMismatch, {DatasetField::itemCount});
    // After sorting, the sequences must run offset+1, offset+2, and so on; in the example that is
    // 101 through 120.
    for (std::size_t k = 0; k < codes.size(); ++k)
      if (codes[k].sequence() != offset + static_cast<std::int64_t>(k) + 1)
        _contract(Code::lerSequenceMismatch, {DatasetField::sequence});
  }
  return CatalogPagination(page, pageSize, total);
}

// Orders the contexts by sequence, which must then run 1, 2, 3, ...
void DatasetParser::_checkAuthorizedSequences(std::vector<AuthorizedContextPtr>& contexts) {
  std::stable_sort(contexts.begin(), contexts.end(), [](const AuthorizedContextPtr& a, const AuthorizedContextPtr& b) {
    return a->sequence() < b->sequence();
  });
  // Duplicates were refused earlier, so any gap shows up here; in 1, 2, 4 the third context fails.
  for (std::size_t k = 0; k < contexts.size(); ++k)
    if (contexts[k]->sequence() != static_cast<std::int64_t>(k) + 1) _contract(Code::itemSequenceInvalid);
}

}  // namespace vdl
