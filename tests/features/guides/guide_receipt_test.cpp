// The receipt of a guide as ESC/POS bytes: code page WPC1252, words kept whole
// at the paper's width, empty fields left out, what the code page lacks
// replaced by plain letters, and nothing from the data that the printer could
// take for a command.
#include "features/guides/receipt/guide_receipt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/guides/receipt/escpos_text.h"

namespace vdl {
namespace {

using namespace std::string_literals;

// Fills enough fields to reach each section that has data. The recipient is present but empty, and
// the operation text mixes letters inside and outside the code page.
GuideDetail fixtureGuide() {
  GuideDetailFields fields;
  fields.stateCode = "EM";
  fields.stateDescription = "Emitida";
  fields.stateAtUtc = LocalDateTime{2024, 3, 5, 7, 8, 9, 0};
  fields.officialNumber = "PT/2024/000123";
  fields.senderEstablishment = "Fábrica de Reciclagem Açoriana do Norte, Lda.";
  fields.senderLocality = "Ponta Delgada";
  fields.recipientEstablishment = "";  // present but empty: left out with its section
  fields.wasteCode = "15 01 01";
  fields.wasteDescription = "Embalagens de papel e cartão";
  fields.operationCode = "R3";
  fields.operationDescription = "Reciclagem ≥ 90 % łódź";  // ≥ is not in the code page, ł and ź fall back
  fields.quantity = "12.500";
  return GuideDetail(std::move(fields));
}

// Printed in day/month/year order, and the same at both widths.
const LocalDateTime kPrintedAt{2026, 12, 16, 1, 30, 0, 0};

// Every receipt begins with these bytes, ending on the official number line. The s suffix keeps
// the embedded zero bytes, where a plain literal would stop.
const std::string kStart = "\x1B@\x1Bt\x10\x1B" "a\x01\x1B" "E\x01" "Detalhes da guia\n\x1B" "E\x00"s
                           "PT/2024/000123\n\x1B" "a\x00"s;
const std::string kBold = "\x1B" "E\x01"s;
const std::string kPlain = "\x1B" "E\x00"s;
// Three line feeds and then the closing bytes. The s suffix keeps the final zero byte.
const std::string kEnd = "\n\n\n\x1DV\x00"s;

// Each section opens with a rule of dashes as wide as the paper's columns, then its title between
// the bold and plain switches.
std::string heading(const std::string& title, std::size_t columns) {
  return std::string(columns, '-') + "\n" + kBold + title + "\n" + kPlain;
}

// A width of 58 gives 32 columns and 80 gives 48. At 32, "Data do estado: 05/03/2024 07:08:09" is
// 35 characters, so the time moves to the next line. "Descrição da operação:" (22) plus "
// Reciclagem" (11) makes 33, so that label stands alone on its line. The recipient section is
// absent because its only field is empty.
TEST(GuideReceipt, IsTheExactEscPosSequenceAtBothPaperWidths) {
  const std::string expected58 =
      kStart + heading("Identifica\xE7\xE3o", 32) + "Guia: PT/2024/000123\n" +   //
      heading("Estado", 32) + "Estado: EM \x97 Emitida\n" +
      "Data do estado: 05/03/2024\n07:08:09\n" +  // wrapped between words
      heading("Remetente", 32) + "Estabelecimento: F\xE1" "brica de\nReciclagem A\xE7oriana do Norte,\nLda.\n" +
      "Localidade: Ponta Delgada\n" +  //
      heading("Res\xED" "duo", 32) + "LER: 15 01 01\n" +
      "Descri\xE7\xE3o: Embalagens de papel e\ncart\xE3o\n" +  // exactly 32 columns, then the next word
      "Opera\xE7\xE3o: R3\n" + "Descri\xE7\xE3o da opera\xE7\xE3o:\nReciclagem ? 90 % l\xF3" "dz\n" +
      "Quantidade: 12.500\n" + std::string(32, '-') + "\n" + "Impresso em: 16/12/2026 01:30:00\n" + kEnd;
  const std::string expected80 =
      kStart + heading("Identifica\xE7\xE3o", 48) + "Guia: PT/2024/000123\n" +  //
      heading("Estado", 48) + "Estado: EM \x97 Emitida\n" + "Data do estado: 05/03/2024 07:08:09\n" +
      heading("Remetente", 48) + "Estabelecimento: F\xE1" "brica de Reciclagem A\xE7oriana\ndo Norte, Lda.\n" +
      "Localidade: Ponta Delgada\n" +  //
      heading("Res\xED" "duo", 48) + "LER: 15 01 01\n" + "Descri\xE7\xE3o: Embalagens de papel e cart\xE3o\n" +
      "Opera\xE7\xE3o: R3\n" + "Descri\xE7\xE3o da opera\xE7\xE3o: Reciclagem ? 90 % l\xF3" "dz\n" +
      "Quantidade: 12.500\n" + std::string(48, '-') + "\n" + "Impresso em: 16/12/2026 01:30:00\n" + kEnd;
  EXPECT_EQ(guideReceipt(fixtureGuide(), 58, kPrintedAt, {}), expected58);
  EXPECT_EQ(guideReceipt(fixtureGuide(), 80, kPrintedAt, {}), expected80);
}

// Labels go through the translator while data does not. With no official number, the number line
// and the Guia field both show the translated local-guide label.
TEST(GuideReceipt, LabelsFollowTheInterfaceLanguageAndALocalGuideSaysSo) {
  GuideDetailFields fields;
  fields.stateCode = "EM";
  fields.stateDescription = "Emitida";
  fields.stateAtUtc = LocalDateTime{2024, 3, 5, 7, 8, 9, 0};
  const auto upper = [](const char* source) { return "<" + std::string(source) + ">"; };
  const std::string bytes = guideReceipt(GuideDetail(std::move(fields)), 80, kPrintedAt, upper);
  EXPECT_NE(bytes.find("<Detalhes da guia>\n"), std::string::npos);
  EXPECT_NE(bytes.find("\x1B" "E\x00<Guia local>\n"s), std::string::npos) << "the number line";
  EXPECT_NE(bytes.find("<Guia>: <Guia local>\n"), std::string::npos);
  EXPECT_NE(bytes.find("<Impresso em>: 16/12/2026 01:30:00\n"), std::string::npos);
  // With no sender fields, the whole sender section is left out.
  EXPECT_EQ(bytes.find("Remetente"), std::string::npos);
}

struct EncodingCase {
  const char* name;
  std::string text;
  std::string bytes;
};

// Letters in the code page map to single bytes, and letters outside it fall back to a plain
// letter. Anything with no plain form becomes ?. Control characters, including those the printer
// would read as commands, become spaces.
TEST(EscPosText, EncodesIntoTheCodePageWithPlainLetterFallbacks) {
  const EncodingCase cases[] = {
      {"Portuguese", "Ação, Évora", "A\xE7\xE3o, \xC9vora"},
      {"German", "Straße Größe", "Stra\xDF" "e Gr\xF6\xDF" "e"},
      {"Catalan and Basque", "l·l ñ", "l\xB7l \xF1"},
      {"French ligature and euro", "œuvre 5 €", "\x9Cuvre 5 \x80"},
      {"letters outside the code page", "łódź ő ș", "l\xF3" "dz o s"},
      {"no plain form", "≥ 日", "? ?"},
      {"printer commands from the data become blanks", "a\x1B@b\x1DV\x00"s + "c\td", "a @b V c d"},
      {"C1 control", "x\xC2\x85y", "x y"},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encodeWpc1252(c.text), c.bytes);
  }
}

struct WrapCase {
  const char* name;
  std::string text;
  std::size_t width;
  std::vector<std::string> lines;
};

// Runs of blanks collapse to one, and a word that does not fit moves whole to the next line. A
// line may be exactly width long. Only a word longer than a line is cut into width-sized pieces.
// Empty text still gives one empty line.
TEST(EscPosText, WrapsBetweenWordsAndCutsOnlyWordsLongerThanALine) {
  const WrapCase cases[] = {
      {"fits", "abc def", 7, {"abc def"}},
      {"word moves whole", "abc defg", 7, {"abc", "defg"}},
      {"blanks collapse", "  abc    def  ", 10, {"abc def"}},
      {"longer than a line", "ab 0123456789xy", 5, {"ab", "01234", "56789", "xy"}},
      {"exactly a line", "01234 5", 5, {"01234", "5"}},
      {"empty", "", 5, {""}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wrapColumns(c.text, c.width), c.lines);
  }
}

}  // namespace
}  // namespace vdl
