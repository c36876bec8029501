/*
 * Assembles the ESC/POS bytes of one guide receipt. Every text is encoded with encodeWpc1252 and
 * wrapped at the receiptColumns width, with a newline after each line; titles sit between bold on
 * and bold off. After initialising and selecting the code page, the title and guide number are
 * centred. Alignment then returns to left for the guideDetailSections, each preceded by a
 * line-wide rule of dashes. The receipt ends with the print time, three feeds and a cut.
 */
#include "features/guides/receipt/guide_receipt.h"

#include <string_view>

#include "model/text/source_text.h"
#include "features/guides/guide_detail_sections.h"
#include "features/guides/guide_formats.h"
#include "features/guides/receipt/escpos_text.h"

namespace vdl {

namespace {

// Lengths are given explicitly because some sequences hold a NUL byte, where a string_view built
// without a length would stop.
constexpr std::string_view kInitialise{"\x1B@", 2};
constexpr std::string_view kCentre{"\x1B" "a\x01", 3};
constexpr std::string_view kLeft{"\x1B" "a\x00", 3};
constexpr std::string_view kBoldOn{"\x1B" "E\x01", 3};
constexpr std::string_view kBoldOff{"\x1B" "E\x00", 3};
constexpr std::string_view kFullCut{"\x1D" "V\x00", 3};

void appendWrapped(std::string& out, std::string_view utf8, std::size_t columns) {
  for (const std::string& line : wrapColumns(encodeWpc1252(utf8), columns)) {
    out += line;
    out += '\n';
  }
}

void appendBold(std::string& out, std::string_view utf8, std::size_t columns) {
  out += kBoldOn;
  appendWrapped(out, utf8, columns);
  out += kBoldOff;
}

}  // namespace

// Any width other than 58, such as 80 or an unexpected value, gets 48 columns.
std::size_t receiptColumns(int paperWidth) { return paperWidth == 58 ? 32 : 48; }

std::string guideReceipt(const GuideDetail& detail, int paperWidth, const LocalDateTime& printedAt,
                         const ReceiptTranslate& translate) {
  // Without a translate function, the Portuguese source text is used.
  const auto tr = [&translate](const char* source) { return translate ? translate(source) : std::string(source); };
  const std::size_t columns = receiptColumns(paperWidth);
  const std::string rule(columns, '-');
  const std::string localGuide = tr(N_("Guia local"));

  std::string out(kInitialise);
  out += "\x1Bt";
  out += kEscPosCodePageWpc1252;
  out += kCentre;
  appendBold(out, tr(N_("Detalhes da guia")), columns);
  appendWrapped(out, guideNumberOf(detail, localGuide), columns);
  out += kLeft;
  for (const GuideSection& section : guideDetailSections(detail, localGuide)) {
    out += rule + '\n';
    appendBold(out, tr(section.title), columns);
    // Only the label is translated. "Label: value" is wrapped as one text, so a long value
    // continues on the following lines.
    for (const GuideEntry& entry : section.entries) appendWrapped(out, tr(entry.label) + ": " + entry.value, columns);
  }
  out += rule + '\n';
  appendWrapped(out, tr(N_("Impresso em")) + ": " + guideDetailDateTime(printedAt), columns);
  out += "\n\n\n";
  out += kFullCut;
  return out;
}

}  // namespace vdl
