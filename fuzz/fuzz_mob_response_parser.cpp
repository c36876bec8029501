// The transport's rules and MobResponseParser on any answer body, with the
// dataset parser the application uses for the action the first byte picks.

#include <memory>

#include "core/soap/mob_exception.h"
#include "core/soap/mob_response_parser.h"
#include "core/soap/soap_mob_transport.h"
#include "features/guides/data/guide_dataset_parser.h"
#include "features/guides/data/guide_detail_dataset_parser.h"
#include "fuzz_input.h"

namespace {

std::shared_ptr<const vdl::DatasetParserContract> parserFor(vdl::MobileAction action) {
  if (action == vdl::MobileAction::getGuide) return std::make_shared<vdl::GuideDetailDatasetParser>(1);
  if (action == vdl::MobileAction::listGuides) return vdl::sharedDatasetParser(vdl::GuideDatasetParser::shared());
  return vdl::sharedDatasetParser(vdl::DatasetParser::shared());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = vdl::fuzz::split(data, size);
  const vdl::MobileAction action = vdl::fuzz::actionOf(input.selector);
  const vdl::MobResponseParser parser(parserFor(action));
  vdl::AuthDiagnostic trace;
  // Bit 7 of the selector: a non-2xx answer, which takes the status rules' other path.
  const int status = (input.selector & 0x80) ? 500 : 200;
  try {
    (void)vdl::SoapMobTransport::receiveCaptured(parser, status, std::string(input.text), action, trace);
  } catch (const vdl::MobException&) {
  }
  return 0;
}
