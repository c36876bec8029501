/*
 * Reads a parsed dataset document into DatasetRow lists and holds the boolean and date-time
 * syntaxes shared by the dataset parsers. readDatasetDocument turns parse failures into dataset
 * diagnostics. readRows walks root, Empresa rows and fields once, applying the caller's element
 * rule and content rule and storing trimmed values as views into the document or into strings the
 * row keeps. When any refusal occurs it rechecks the whole tree with the element rule, so that
 * rule's refusal comes first. A DatasetRow searches its fields linearly until it holds more than
 * 24, then builds a hash index.
 */
#include "core/xml/dataset_reader.h"

#include "model/text/text_rules.h"

namespace vdl {
namespace {

// A row with more fields than this gets a hash index for find.
constexpr std::size_t kLinearLookupLimit = 24;

void checkContent(const xmlNode* node, ContentRule rule) {
  if (rule == ContentRule::lenient) {
    if (xml::hasMixedText(node)) failContract(DatasetDiagnosticCode::rowStructureInvalid);
    return;
  }
  // Strict rule: any child that is neither an element nor a blank text node, such as a comment or
  // CDATA, refuses the root or row.
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (xml::isElement(child)) continue;
    if (child->type == XML_TEXT_NODE && text::isBlank(xml::nodeText(child))) continue;
    failContract(DatasetDiagnosticCode::rowStructureInvalid);
  }
}

bool fieldContentAllowed(const xmlNode* field, ContentRule rule) {
  for (const xmlNode* child = field->children; child != nullptr; child = child->next) {
    // Lenient allows anything but elements in a field; strict allows only children for which
    // xml::isText holds.
    if (rule == ContentRule::lenient ? xml::isElement(child) : !xml::isText(child)) return false;
  }
  return true;
}

// Used only to reserve capacity ahead of reading.
std::size_t elementCount(const xmlNode* node) {
  std::size_t count = 0;
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) count += xml::isElement(child);
  return count;
}

// The trimmed text and CDATA content of a field. A field is nearly always one
// text node, read in place; only several nodes are joined into the row.
std::string_view fieldValue(const xmlNode* field, DatasetRow& row) {
  const xmlNode* only = field->children;
  // An element with no children gives an empty value, which reads as FieldState::empty.
  if (only == nullptr) return {};
  if (only->next == nullptr && xml::isText(only)) return text::trim(xml::nodeText(only));
  // Several nodes are joined and stored in the row, so the returned view outlives this call.
  return text::trim(row.keep(xml::textContent(field)));
}

std::vector<DatasetRow> readRowsInOneWalk(const xmlNode* root, ContentRule rule, const ElementRule& elementRule,
                                          const std::function<void(const DatasetRow&)>& afterRow) {
  // Every element the walk meets is checked as it is met; a tree that passes
  // every other rule has no elements but the root, the rows and their fields.
  const auto check = [&elementRule](const xmlNode* element) {
    if (elementRule) elementRule(element);
  };
  // The root is checked by the element rule before its content, matching the refusal order
  // documented for readRows.
  check(root);
  checkContent(root, rule);
  std::vector<DatasetRow> rows;
  rows.reserve(elementCount(root));
  for (const xmlNode* element = root->children; element != nullptr; element = element->next) {
    if (!xml::isElement(element)) continue;
    check(element);
    // The qualified name is compared, so a prefixed row element is refused even when it is
    // otherwise named Empresa.
    if (xml::qualifiedName(element) != "Empresa")
      failContract(DatasetDiagnosticCode::rowStructureInvalid);
    checkContent(element, rule);
    DatasetRow row(element, elementCount(element));
    for (const xmlNode* field = element->children; field != nullptr; field = field->next) {
      if (!xml::isElement(field)) continue;
      check(field);
      const std::string_view name = xml::localName(field);
      // A repeated field name is refused, naming that field.
      if (!fieldContentAllowed(field, rule) || row.find(name) != nullptr)
        failContract(DatasetDiagnosticCode::fieldStructureInvalid, {datasetFieldFromName(name)});
      row.add(name, fieldValue(field, row));
    }
    // Runs before the row is moved into the vector, so a refusal from the callback stops the walk
    // at this row.
    if (afterRow) afterRow(row);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Days in a month of the proleptic Gregorian calendar.
int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // Example: 1900 is not a leap year, so February has 28 days; 2000 is, so it has 29. The caller
  // checks that month is 1 to 12 before indexing.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool digitsAt(std::string_view s, std::size_t pos, std::size_t count, int& out) {
  // Checks the bounds first, so a short string fails instead of being read past its end.
  if (pos + count > s.size()) return false;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

}  // namespace

bool DatasetRow::add(std::string_view name, std::string_view value) {
  if (find(name) != nullptr) return false;
  _fields.push_back(RowField{name, value});
  if (_index) {
    _index->emplace(name, _fields.size() - 1);
  } else if (_fields.size() > kLinearLookupLimit) {
    _index = std::make_unique<std::unordered_map<std::string_view, std::size_t>>();
    for (std::size_t i = 0; i < _fields.size(); ++i) _index->emplace(_fields[i].name, i);
  }
  return true;
}

std::string_view DatasetRow::keep(std::string value) {
  // Held through unique_ptr so the returned view stays valid when _kept reallocates or the row is
  // moved.
  _kept.push_back(std::make_unique<const std::string>(std::move(value)));
  return *_kept.back();
}

const RowField* DatasetRow::find(std::string_view name) const {
  if (_index) {
    const auto it = _index->find(name);
    return it == _index->end() ? nullptr : &_fields[it->second];
  }
  // Most names differ in length or first letter; only the rest are compared whole.
  for (const RowField& f : _fields)
    if (f.name.size() == name.size() && (name.empty() || f.name[0] == name[0]) && f.name == name) return &f;
  return nullptr;
}

FieldState DatasetRow::state(std::string_view name) const {
  const RowField* f = find(name);
  if (f == nullptr) return FieldState::missing;
  // An element that is there but trims to empty is reported as empty, not missing.
  return f->value.empty() ? FieldState::empty : FieldState::present;
}

std::optional<std::string_view> DatasetRow::value(std::string_view name) const {
  const RowField* f = find(name);
  // Empty values are hidden, so callers treat empty the same as absent.
  if (f == nullptr || f->value.empty()) return std::nullopt;
  return f->value;
}

// An exact, case-sensitive match on the value.
bool DatasetRow::isResult() const { return value("RecordType") == std::string_view("RESULT"); }

xml::Document readDatasetDocument(std::string_view text, XmlErrorDiagnostic onXmlError) {
  try {
    return xml::parse(text, text::kDocumentLimit);
  } catch (const xml::ParseError& e) {
    // Too large becomes datasetLimit, a declaration becomes datasetDtd, and a syntax error falls
    // through to the xml-error throw below.
    switch (e.kind()) {
      case xml::ParseFailure::tooLarge:
        failContract(DatasetDiagnosticCode::datasetLimit);
      case xml::ParseFailure::declaration:
        failContract(DatasetDiagnosticCode::datasetDtd);
      case xml::ParseFailure::syntax:
        break;
    }
    throw DatasetParseException(
        DatasetParseError::xml,
        onXmlError == XmlErrorDiagnostic::datasetXml
            ? std::optional<DatasetDiagnostic>(DatasetDiagnostic(DatasetDiagnosticCode::datasetXml))
            : std::nullopt);
  }
}

std::vector<DatasetRow> readRows(const xmlNode* root, ContentRule rule, const ElementRule& elementRule,
                                 const std::function<void(const DatasetRow&)>& afterRow) {
  try {
    return readRowsInOneWalk(root, rule, elementRule, afterRow);
  } catch (const DatasetParseException&) {
    // Another rule failed, maybe before the walk reached an element that
    // breaks the element rule, whose refusal comes first.
    if (elementRule) xml::forEachElement(root, elementRule);
    throw;
  }
}

DatasetDiagnosticCode missingFieldCode(const DatasetRow& row, std::string_view name) {
  const bool absent = row.state(name) == FieldState::missing;
  if (row.isResult())
    return absent ? DatasetDiagnosticCode::resultFieldMissing : DatasetDiagnosticCode::resultFieldEmpty;
  return absent ? DatasetDiagnosticCode::itemFieldMissing : DatasetDiagnosticCode::itemFieldEmpty;
}

std::optional<bool> parseDatasetBoolean(std::string_view text, bool caseSensitive) {
  const std::string value = caseSensitive ? std::string(text) : text::asciiLower(text);
  if (value == "1" || value == "true") return true;
  if (value == "0" || value == "false") return false;
  return std::nullopt;
}

std::optional<DateTimeText> parseDateTimeText(std::string_view s) {
  DateTimeText out;
  LocalDateTime& t = out.local;
  // The fixed 19-character part, e.g. "2024-02-29T13:05:09"; the calendar check comes after the
  // suffix is read.
  if (!digitsAt(s, 0, 4, t.year) || s.size() < 19 || s[4] != '-' || !digitsAt(s, 5, 2, t.month) ||
      s[7] != '-' || !digitsAt(s, 8, 2, t.day) || s[10] != 'T' || !digitsAt(s, 11, 2, t.hour) ||
      s[13] != ':' || !digitsAt(s, 14, 2, t.minute) || s[16] != ':' ||
      !digitsAt(s, 17, 2, t.second))
    return std::nullopt;
  std::size_t pos = 19;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    std::size_t digits = 0;
    std::uint32_t fraction = 0;
    // Stops after 8 digits, so a fraction of 8 or more digits is refused by the check below.
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && digits < 8) {
      fraction = fraction * 10 + static_cast<std::uint32_t>(s[pos] - '0');
      ++pos, ++digits;
    }
    if (digits < 1 || digits > 7) return std::nullopt;
    // Scales the fraction to nanoseconds: ".5" gives 5 × 10^8 = 500000000.
    for (std::size_t i = digits; i < 9; ++i) fraction *= 10;
    t.nanosecond = fraction;
  }
  if (pos < s.size()) {
    out.hasZone = true;
    if (s[pos] == 'Z') {
      ++pos;
    } else if (s[pos] == '+' || s[pos] == '-') {
      out.zoneIsOffset = true;
      // The colon check also confirms there is room for the minutes before they are read.
      if (!digitsAt(s, pos + 1, 2, out.offsetHours) || pos + 3 >= s.size() || s[pos + 3] != ':' ||
          !digitsAt(s, pos + 4, 2, out.offsetMinutes))
        return std::nullopt;
      pos += 6;
    } else {
      return std::nullopt;
    }
  }
  // Anything after the zone is refused.
  if (pos != s.size()) return std::nullopt;
  // The || order checks the month range before daysInMonth indexes its table.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysInMonth(t.year, t.month) ||
      t.hour > 23 || t.minute > 59 || t.second > 59)
    return std::nullopt;
  return out;
}

}  // namespace vdl
