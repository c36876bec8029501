// verdalo-check dataset / mob-response: the dataset parser the application uses
// for an action, applied to a dataset file or, behind the transport's rules and
// the response parser, to a captured HTTP answer body.

#include <memory>
#include <stdexcept>

#include "check_command.h"
#include "core/soap/mob_exception.h"
#include "core/soap/mob_response_parser.h"
#include "core/soap/soap_mob_transport.h"
#include "dataset_json.h"
#include "features/guides/data/guide_dataset_parser.h"
#include "features/guides/data/guide_detail_dataset_parser.h"

namespace {

using vdl::check::UsageError;

// Turns an unknown wire name into a UsageError, so a mistyped action is reported as a usage
// mistake with exit status for usage, not as a refused dataset.
vdl::MobileAction actionArgument(const std::string& name) {
  try {
    return vdl::mobileActionFromName(name);
  } catch (const std::invalid_argument&) {
    throw UsageError("unknown action " + name);
  }
}

// The parser the application gives the response parser for this action.
std::shared_ptr<const vdl::DatasetParserContract> parserFor(vdl::MobileAction action,
                                                           std::optional<std::int64_t> guideId) {
  // getGuide is the only action whose parser needs a value: the detail parser is built anew around
  // the --guide-id number, and without it the command stops with a usage error.
  if (action == vdl::MobileAction::getGuide) {
    if (!guideId) throw UsageError("--guide-id is required for " + std::string(vdl::wireName(action)));
    return std::make_shared<vdl::GuideDetailDatasetParser>(*guideId);
  }
  // Every other action rejects --guide-id rather than ignoring it; listGuides then gets the shared
  // guide parser and all remaining actions the general shared dataset parser.
  if (guideId) throw UsageError("--guide-id applies to " + std::string(vdl::wireName(vdl::MobileAction::getGuide)));
  if (action == vdl::MobileAction::listGuides) return vdl::sharedDatasetParser(vdl::GuideDatasetParser::shared());
  return vdl::sharedDatasetParser(vdl::DatasetParser::shared());
}

// Positionals are fetched before expectPositionals(2), so a missing one is named in the error; the
// file is read before parserFor runs, so an unreadable file is reported ahead of any --guide-id
// mistake.
int runDataset(const std::vector<std::string>& args) {
  const vdl::check::Arguments arguments(args, {"--guide-id"});
  const vdl::MobileAction action = actionArgument(arguments.positional(0, "ACTION_WIRE_NAME"));
  const std::string text = vdl::check::readFileBytes(arguments.positional(1, "FILE"));
  arguments.expectPositionals(2);
  const auto parser = parserFor(action, arguments.integerOption("--guide-id"));
  try {
    // On success the dataset members are appended after "ok" at the top level of one object, in
    // appendJson's fixed order.
    vdl::Json out{{"ok", true}};
    vdl::appendJson(out, parser->parse(text, action));
    return vdl::check::printResult(out, true);
  } catch (const vdl::DatasetParseException& error) {
    // The diagnostic is optional; an absent one becomes JSON null so the key is present in every
    // refusal.
    const vdl::Json diagnostic = error.diagnostic() ? vdl::toJson(*error.diagnostic()) : vdl::Json(nullptr);
    return vdl::check::printResult(
        {{"ok", false}, {"error", vdl::valueName(error.error())}, {"diagnostic", diagnostic}}, false);
  }
}

// Like runDataset, but the body goes through SoapMobTransport::receiveCaptured, so the HTTP status
// and the transport's checks decide before the dataset parser sees it.
int runMobResponse(const std::vector<std::string>& args) {
  const vdl::check::Arguments arguments(args, {"--status", "--guide-id"});
  const vdl::MobileAction action = actionArgument(arguments.positional(0, "ACTION_WIRE_NAME"));
  std::string body = vdl::check::readFileBytes(arguments.positional(1, "FILE"));
  arguments.expectPositionals(2);
  const std::int64_t status = arguments.integerOption("--status").value_or(200);
  // For example --status 1000 or -1 is a usage error, while 404 passes here and is judged by the
  // transport.
  if (status < 0 || status > 999) throw UsageError("--status must be an HTTP status code");
  const vdl::MobResponseParser parser(parserFor(action, arguments.integerOption("--guide-id")));

  // Filled by receiveCaptured as it goes and printed on success and on MobException alike, so the
  // stages reached before a failure are visible.
  vdl::AuthDiagnostic trace;
  try {
    const vdl::ParsedDataset dataset =
        vdl::SoapMobTransport::receiveCaptured(parser, static_cast<int>(status), std::move(body), action, trace);
    vdl::Json out{{"ok", true}};
    vdl::appendJson(out, dataset);
    out["trace"] = vdl::traceToJson(trace);
    return vdl::check::printResult(out, true);
  } catch (const vdl::MobException& error) {
    // Only MobException becomes a refused result; any other exception leaves this function and is
    // reported by the command runner as a failure of the tool.
    return vdl::check::printResult(
        {{"ok", false}, {"kind", vdl::wireName(error.kind())}, {"trace", vdl::traceToJson(trace)}}, false);
  }
}

}  // namespace

VDL_CHECK_COMMAND(dataset, "dataset", runDataset, "dataset ACTION_WIRE_NAME FILE [--guide-id N]",
                  "The dataset of an action, read by the parser the application uses for it.");
VDL_CHECK_COMMAND(mobResponse, "mob-response", runMobResponse,
                  "mob-response ACTION_WIRE_NAME FILE [--status N] [--guide-id N]",
                  "What the application makes of a captured Mob answer body and its HTTP status for an action.");
