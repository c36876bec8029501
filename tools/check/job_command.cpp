// verdalo-check job: the job document the application would send for an action
// and its parameters, or the fixed message of the first rule they break.

#include <stdexcept>

#include "check_command.h"
#include "core/xml/mobile_job_builder.h"

namespace {

// No parameter is checked here: absent options stay empty, and the action name and every rule are
// judged by mobileActionFromName and the job builder. --com-id is the only option this command
// itself requires.
int runJob(const std::vector<std::string>& args) {
  const vdl::check::Arguments arguments(args, {"--com-id", "--context-id", "--search", "--state-code", "--date-from",
                                               "--date-to", "--guide-id", "--page", "--page-size"});
  const std::string& actionName = arguments.positional(0, "ACTION_WIRE_NAME");
  arguments.expectPositionals(1);
  const auto comId = arguments.option("--com-id");
  if (!comId) throw vdl::check::UsageError("missing --com-id");

  // Designated initializers must follow the declaration order of MobileJobParameters, or the code
  // does not compile.
  const vdl::MobileJobParameters parameters{
      .contextId = arguments.option("--context-id"),
      .dateFrom = arguments.option("--date-from"),
      .dateTo = arguments.option("--date-to"),
      .search = arguments.option("--search"),
      .stateCode = arguments.option("--state-code"),
      .guideId = arguments.integerOption("--guide-id"),
      .page = arguments.integerOption("--page"),
      .pageSize = arguments.integerOption("--page-size"),
  };
  try {
    // Resolved inside the try, so an unknown action name, unlike in the dataset command, is a
    // refused result carrying its message rather than a usage error.
    const vdl::MobileAction action = vdl::mobileActionFromName(actionName);
    const std::string job = vdl::MobileJobBuilder::shared().build(action, *comId, parameters);
    return vdl::check::printResult({{"ok", true}, {"job", job}}, true);
  } catch (const std::invalid_argument& error) {
    return vdl::check::printResult({{"ok", false}, {"message", error.what()}}, false);
  }
}

}  // namespace

VDL_CHECK_COMMAND(job, "job", runJob,
                  "job ACTION_WIRE_NAME --com-id TEXT [--context-id T] [--search T] [--state-code T] "
                  "[--date-from T] [--date-to T] [--guide-id N] [--page N] [--page-size N]",
                  "The job document the application would send for an action, or the message of the first rule it "
                  "breaks.");
