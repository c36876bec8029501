/*
 * Escapes single values into CSV fields and joins them into CRLF-ended records.
 */
#include "features/guides/export/csv_writer.h"

namespace vdl {

std::string csvField(std::string_view value) {
  std::string field;
  // The apostrophe goes in before the quoting check, so "=a,b" becomes "'=a,b" and is then quoted.
  if (!value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos) field = "'";
  field += value;
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char c : field) {
    // Each quote is doubled, so a"b becomes "a""b" inside the surrounding quotes.
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string csvRecord(const std::vector<std::string>& fields) {
  std::string record;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) record += ',';
    record += csvField(fields[i]);
  }
  record += "\r\n";
  return record;
}

}  // namespace vdl
