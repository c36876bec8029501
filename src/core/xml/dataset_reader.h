#pragma once
// Reading shared by every dataset parser: the document text, the rows and
// their fields with trimmed values, missing versus empty, and the value
// syntaxes. The parsers differ only in which structure they tolerate and in
// the codes they give; the walking of the document is done here, once.
//
// Usage:
//   xml::Document doc = readDatasetDocument(text, XmlErrorDiagnostic::datasetXml);
//   std::vector<DatasetRow> rows = readRows(doc.root(), ContentRule::lenient, elementRule, afterRow);
//   if (rows[0].state("Code") == FieldState::empty) ...
//   std::optional<std::string_view> v = rows[0].value("Message");  // present and non-empty

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/common/local_date_time.h"
#include "model/trace/dataset_diagnostic.h"
#include "core/xml/xml_document.h"

namespace vdl {

// What a row holds for one field name.
enum class FieldState {
  missing,  // no element of that name
  empty,    // the element is there, its trimmed value is empty
  present,  // a non-empty trimmed value
};

struct RowField {
  std::string_view name;   // owned by the document
  std::string_view value;  // trimmed text and CDATA content, owned by the document or the row
};

// One `Empresa` row: its fields in document order, each name at most once.
// Values are read in place from the document, which must outlive the row.
class DatasetRow {
 public:
  // `expectedFields` only sizes the storage.
  explicit DatasetRow(const xmlNode* element, std::size_t expectedFields = 0) : _element(element) {
    _fields.reserve(expectedFields);
  }

  const xmlNode* element() const noexcept { return _element; }
  const std::vector<RowField>& fields() const noexcept { return _fields; }

  // Adds a field whose value lives in the document or was kept by `keep`;
  // false when the row already has one of that name.
  bool add(std::string_view name, std::string_view value);
  // Keeps a value that the document does not hold in one piece (joined from
  // several text and CDATA nodes) for as long as the row lives.
  std::string_view keep(std::string value);

  const RowField* find(std::string_view name) const;
  FieldState state(std::string_view name) const;
  // The value when present and non-empty, else none.
  std::optional<std::string_view> value(std::string_view name) const;
  // True when the row's RecordType is "RESULT".
  bool isResult() const;

 private:
  const xmlNode* _element;
  std::vector<RowField> _fields;
  std::vector<std::unique_ptr<const std::string>> _kept;  // pointers: views stay valid when the row moves
  // Built only for rows with many fields, so that reading stays linear.
  std::unique_ptr<std::unordered_map<std::string_view, std::size_t>> _index;
};

// Whether an XML syntax error carries the diagnostic `datasetXml`.
enum class XmlErrorDiagnostic { datasetXml, none };

// Applies the size limit (`datasetLimit`) and the declaration refusal
// (`datasetDtd`), then parses; a syntax error throws DatasetParseException of
// error `xml`.
xml::Document readDatasetDocument(std::string_view text, XmlErrorDiagnostic onXmlError);

enum class ContentRule {
  // Comments and processing instructions are ignored; the root and the rows
  // may hold blank text, fields may hold anything but elements.
  lenient,
  // The root and the rows hold only elements and blank text; fields hold only
  // text and CDATA.
  strict,
};

// A check of one element that throws DatasetParseException when the element
// breaks the rule.
using ElementRule = std::function<void(const xmlNode*)>;

// Reads the rows under the dataset root. Refusals: content of the root or of a
// row that the rule does not allow, or a root child not named `Empresa`:
// `rowStructureInvalid`; a field with content the rule does not allow or
// repeated in its row: `fieldStructureInvalid` naming that field. `afterRow`
// runs on every row as soon as its fields are read.
//
// `elementRule`, when given, holds for every element of the tree and comes
// before every other refusal, as if the whole tree had been checked with it
// first: the rows are read in the same single walk, and only when some other
// rule fails is the rest of the tree checked before that refusal is reported.
std::vector<DatasetRow> readRows(const xmlNode* root, ContentRule rule, const ElementRule& elementRule = {},
                                 const std::function<void(const DatasetRow&)>& afterRow = {});

// `resultFieldMissing` / `resultFieldEmpty` for the RESULT row,
// `itemFieldMissing` / `itemFieldEmpty` for any other row.
DatasetDiagnosticCode missingFieldCode(const DatasetRow& row, std::string_view name);

// Boolean syntax: "1"/"true" and "0"/"false", in any letter case unless `caseSensitive`.
std::optional<bool> parseDatasetBoolean(std::string_view text, bool caseSensitive);

// Date-time text "YYYY-MM-DDTHH:MM:SS[.f{1,7}][Z|±HH:MM]" naming a real calendar
// date and a valid time of day. The offset is not range-checked here.
struct DateTimeText {
  LocalDateTime local;  // the digits as written
  bool hasZone = false;
  bool zoneIsOffset = false;  // false for "Z"
  int offsetHours = 0;        // as written, without sign
  int offsetMinutes = 0;
};
std::optional<DateTimeText> parseDateTimeText(std::string_view text);

}  // namespace vdl
