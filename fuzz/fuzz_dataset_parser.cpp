// DatasetParser on any text for any action (the first byte picks the action).

#include "core/xml/dataset_parser.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = vdl::fuzz::split(data, size);
  try {
    (void)vdl::DatasetParser::shared().parse(input.text, vdl::fuzz::actionOf(input.selector));
  } catch (const vdl::DatasetParseException&) {
  }
  return 0;
}
