// verdalo-check endpoint: whether a text would be accepted as the service
// endpoint setting, by the very checks the application runs at start (with this
// build's extra trust anchor setting).

#include "build_config.h"
#include "check_command.h"
#include "features/auth/access_configuration.h"
#include "features/auth/access_protocol_exception.h"

namespace {

int runEndpoint(const std::vector<std::string>& args) {
  const vdl::check::Arguments arguments(args, {});
  const std::string& setting = arguments.positional(0, "TEXT");
  arguments.expectPositionals(1);
  try {
    const vdl::AccessConfiguration configuration(setting, vdl::build::kExtraCaFile);
    return vdl::check::printResult({{"ok", true}, {"endpoint", configuration.endpoint()}}, true);
  } catch (const vdl::AccessProtocolException& error) {
    return vdl::check::printResult({{"ok", false}, {"failureKind", vdl::valueName(error.kind())}}, false);
  }
}

}  // namespace

VDL_CHECK_COMMAND(endpoint, "endpoint", runEndpoint, "endpoint TEXT",
                  "Whether TEXT would be accepted as the service endpoint setting, by the checks the application "
                  "runs at start.");
