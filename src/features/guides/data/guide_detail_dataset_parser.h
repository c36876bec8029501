#pragma once
// The parser of one guide's detail (`getGuide`), made for the guide that was
// requested: an answer about any other guide is refused.

#include <cstdint>

#include "core/xml/dataset_parser.h"

namespace vdl {

class GuideDetailDatasetParser : public DatasetParserContract {
 public:
  explicit GuideDetailDatasetParser(std::int64_t expectedGuideId) : _expectedGuideId(expectedGuideId) {}

  std::int64_t expectedGuideId() const noexcept { return _expectedGuideId; }

  ParsedDataset parse(std::string_view text, MobileAction action) const override;
  ParsedDataset parseElement(const xmlNode* root, MobileAction action) const override;

 private:
  std::int64_t _expectedGuideId;
};

}  // namespace vdl
