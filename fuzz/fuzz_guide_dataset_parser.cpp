// GuideDatasetParser on any text as a guide list page.

#include "features/guides/data/guide_dataset_parser.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    (void)vdl::GuideDatasetParser::shared().parse(text, vdl::MobileAction::listGuides);
  } catch (const vdl::DatasetParseException&) {
  }
  return 0;
}
