// verdalo-check envelope: re-validates a job file and wraps it into the `Mob`
// request. The session identifier is a credential, so the printed envelope
// shows it masked like every other output of this tool.

#include "check_command.h"
#include "core/soap/mob_envelope_builder.h"
#include "core/soap/mob_exception.h"
#include "dataset_json.h"
#include "core/xml/xml_document.h"

namespace {

int runEnvelope(const std::vector<std::string>& args) {
  const vdl::check::Arguments arguments(args, {"--session"});
  const std::string& jobFile = arguments.positional(0, "JOB_FILE");
  arguments.expectPositionals(1);
  const auto session = arguments.option("--session");
  if (!session) throw vdl::check::UsageError("missing --session");
  const std::string job = vdl::check::readFileBytes(jobFile);
  try {
    std::string envelope = vdl::MobEnvelopeBuilder::shared().build(job, *session);
    const std::string written = "<Session>" + vdl::xml::escapeText(*session) + "</Session>";
    const std::string masked = "<Session>" + vdl::xml::escapeText(vdl::maskedSessionId(*session)) + "</Session>";
    envelope.replace(envelope.find(written), written.size(), masked);
    return vdl::check::printResult({{"ok", true}, {"envelope", envelope}}, true);
  } catch (const vdl::MobException& error) {
    return vdl::check::printResult({{"ok", false}, {"kind", vdl::wireName(error.kind())}}, false);
  }
}

}  // namespace

VDL_CHECK_COMMAND(envelope, "envelope", runEnvelope, "envelope --session TEXT JOB_FILE",
                  "Checks a job file again and wraps it into the Mob request; the session identifier is masked.");
