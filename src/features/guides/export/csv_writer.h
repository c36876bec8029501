#pragma once
// Spreadsheet text (RFC 4180): fields separated by commas, records ended by
// CRLF, a field with a comma, a quote or a line break quoted with its quotes
// doubled. The data comes from outside, so a field that a spreadsheet would
// read as a formula (beginning with =, +, -, @, tab or carriage return) is
// written with a leading apostrophe. GTK-free.
//
//   std::string file = std::string(kCsvByteOrderMark) + csvRecord({"Guia", "=1+1"});  // "Guia,'=1+1\r\n"

#include <string>
#include <string_view>
#include <vector>

namespace vdl {

// UTF-8 byte-order mark: spreadsheet programs then read the accents right.
inline constexpr std::string_view kCsvByteOrderMark{"\xEF\xBB\xBF", 3};

std::string csvField(std::string_view value);
std::string csvRecord(const std::vector<std::string>& fields);

}  // namespace vdl
