/*
 * Builds the header row and one record per guide for the exported spreadsheet, both through
 * csvRecord.
 */
#include "features/guides/export/guide_csv.h"

#include <vector>

#include "model/text/source_text.h"
#include "features/guides/export/csv_writer.h"

namespace vdl {

std::string guideCsvHeader(const CsvTranslate& translate) {
  static constexpr const char* kColumns[] = {
      N_("Sequência"), N_("ID da guia"), N_("Guia"), N_("Estado"), N_("Descrição do estado"),
      N_("Data do estado"), N_("LER"), N_("Descrição do resíduo"), N_("Quantidade")};
  std::vector<std::string> fields;
  // Without a translate function the source column names are written as they are.
  for (const char* column : kColumns) fields.push_back(translate ? translate(column) : std::string(column));
  return csvRecord(fields);
}

std::string guideCsvRecord(const GuideSummary& guide) {
  // Absent optional fields become empty cells, so every record keeps the nine columns of the
  // header.
  return csvRecord({std::to_string(guide.sequence()), std::to_string(guide.guideId()),
                    guide.officialNumber().value_or(""), guide.stateCode(), guide.stateDescription(),
                    guide.stateAtUtc().toIsoString(), guide.wasteCode().value_or(""),
                    guide.wasteDescription().value_or(""), guide.quantity().value_or("")});
}

}  // namespace vdl
