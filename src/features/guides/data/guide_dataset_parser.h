#pragma once
// The parser of a guide list page (`listGuides`): one RESULT row with the
// paging and one row per guide. Other actions go to DatasetParser unchanged.

#include "core/xml/dataset_parser.h"

namespace vdl {

class GuideDatasetParser : public DatasetParser {
 public:
  static const GuideDatasetParser& shared();

  ParsedDataset parse(std::string_view text, MobileAction action) const override;
  ParsedDataset parseElement(const xmlNode* root, MobileAction action) const override;
};

}  // namespace vdl
