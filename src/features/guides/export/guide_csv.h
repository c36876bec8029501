#pragma once
// The guide list as spreadsheet records, one per guide, in a fixed order:
// sequence, guide id, official number, state code, state description, state
// date (ISO 8601, as received, no zone), LER code, waste description,
// quantity. The header row is in the current interface language. GTK-free.

#include <functional>
#include <string>

#include "model/guides/guide_summary.h"

namespace vdl {

using CsvTranslate = std::function<std::string(const char* source)>;

std::string guideCsvHeader(const CsvTranslate& translate);
std::string guideCsvRecord(const GuideSummary& guide);

}  // namespace vdl
