// GuideDetailDatasetParser on any text; the first byte picks the expected guide.

#include "features/guides/data/guide_detail_dataset_parser.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = vdl::fuzz::split(data, size);
  // Small ids, so that inputs can actually match them.
  const vdl::GuideDetailDatasetParser parser(static_cast<std::int64_t>(input.selector % 16) - 2);
  try {
    (void)parser.parse(input.text, vdl::MobileAction::getGuide);
  } catch (const vdl::DatasetParseException&) {
  }
  return 0;
}
