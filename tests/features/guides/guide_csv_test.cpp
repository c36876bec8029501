// The guide list as spreadsheet text: RFC 4180 quoting, and values that a
// spreadsheet would run as formulas written as plain text.
#include "features/guides/export/csv_writer.h"
#include "features/guides/export/guide_csv.h"
#include "features/guides/export/guide_list_exporter.h"

#include <gtest/gtest.h>

#include <string>

namespace vdl {
namespace {

struct FieldCase {
  const char* name;
  std::string value;
  std::string field;
};

// Each case checks one rule of csvField. A comma, quote, CR or LF makes the field quoted, with
// inner quotes doubled. A leading =, +, -, @, tab or CR gets an apostrophe first. The apostrophe
// is added before quoting, so =HYPERLINK("x") ends up as '=HYPERLINK(""x"") inside quotes. A tab
// alone does not force quotes, and an = after the first character is left alone.
TEST(CsvWriter, QuotesWhatNeedsItAndDisarmsFormulas) {
  const FieldCase cases[] = {
      {"plain", "PT/2024/1", "PT/2024/1"},
      {"empty", "", ""},
      {"accents stay UTF-8", "Açores — Évora", "Açores — Évora"},
      {"comma", "Porto, Lda.", "\"Porto, Lda.\""},
      {"quotes doubled", "O \"Reciclador\"", "\"O \"\"Reciclador\"\"\""},
      {"line feed", "linha 1\nlinha 2", "\"linha 1\nlinha 2\""},
      {"CRLF", "a\r\nb", "\"a\r\nb\""},
      {"equals", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"plus", "+351", "'+351"},
      {"minus", "-12.500", "'-12.500"},
      {"at", "@SUM(A1)", "'@SUM(A1)"},
      {"tab", "\t=1", "'\t=1"},
      {"carriage return", "\r=1", "\"'\r=1\""},
      {"equals inside", "a=b", "a=b"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(csvField(c.value), c.field);
  }
  // Fields are joined by commas and each record ends in CRLF, so an empty last field shows as a
  // final comma before the CRLF.
  EXPECT_EQ(csvRecord({"a", "b,c", ""}), "a,\"b,c\",\r\n");
}

TEST(GuideCsv, WritesTheFieldsInTheirDocumentedOrder) {
  GuideSummaryFields fields;
  fields.sequence = 26;
  fields.guideId = 4711;
  fields.stateCode = "EM";
  fields.stateDescription = "Emitida";
  fields.stateAtUtc = LocalDateTime{2024, 3, 5, 7, 8, 9, 0};
  fields.wasteCode = "15 01 01";
  fields.quantity = "12.500";
  // Absent optional fields (guide number, waste description) still keep their column as empty
  // text. The date is written in ISO form with no zone.
  EXPECT_EQ(guideCsvRecord(GuideSummary(std::move(fields))),
            "26,4711,,EM,Emitida,2024-03-05T07:08:09,15 01 01,,12.500\r\n");
  EXPECT_EQ(guideCsvHeader({}),
            "Sequência,ID da guia,Guia,Estado,Descrição do estado,Data do estado,LER,Descrição do resíduo,"
            "Quantidade\r\n");
  // A translator that returns text with a comma gets its labels quoted, so the header goes through
  // the same field rule as the data.
  EXPECT_EQ(guideCsvHeader([](const char*) { return std::string("x,y"); }).substr(0, 12), "\"x,y\",\"x,y\",");
}

// The profile is lowercased and its accents dropped, and the dash run between words becomes one
// hyphen. An empty profile drops that part of the name. Only the date of the day is used, not the
// time.
TEST(GuideCsv, DefaultFileNameNamesTheProfileAndTheDay) {
  const LocalDateTime day{2026, 3, 7, 23, 59, 0, 0};
  EXPECT_EQ(defaultExportName("Produtor", day), "guias-produtor-2026-03-07.csv");
  EXPECT_EQ(defaultExportName("Transportador — Gestor", day), "guias-transportador-gestor-2026-03-07.csv");
  EXPECT_EQ(defaultExportName("Destinatário", day), "guias-destinatario-2026-03-07.csv");
  EXPECT_EQ(defaultExportName("", day), "guias-2026-03-07.csv");
}

}  // namespace
}  // namespace vdl
