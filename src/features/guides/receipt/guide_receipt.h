#pragma once
// The receipt of one guide as ESC/POS bytes for the network receipt printer:
// initialise, code page WPC1252, the centred title and guide number, then the
// sections of "Detalhes da guia" in the screen's order with their labels,
// wrapped at the paper's width in Font A (32 columns on 58 mm, 48 on 80 mm),
// the print date and time, three line feeds and a full cut, as the test print
// ends. Labels go through `translate` (the current interface language). GTK-free.
//
//   std::string bytes = guideReceipt(detail, 80, now, [](const char* s) { return tr(s); });

#include <cstddef>
#include <functional>
#include <string>

#include "model/common/local_date_time.h"
#include "model/guides/guide_detail.h"

namespace vdl {

using ReceiptTranslate = std::function<std::string(const char* source)>;

// Columns of Font A on the given paper width: 32 on 58 mm, 48 otherwise (80 mm).
std::size_t receiptColumns(int paperWidth);

std::string guideReceipt(const GuideDetail& detail, int paperWidth, const LocalDateTime& printedAt,
                         const ReceiptTranslate& translate);

}  // namespace vdl
