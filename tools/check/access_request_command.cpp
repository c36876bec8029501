// verdalo-check access-request: the `Access` request document the application
// would send. The password is a secret: it is read from stdin or a file, never
// the command line, and the printed document carries a fixed mask in its place,
// so no output of this tool ever shows it.

#include <array>

#include "check_command.h"
#include "password_argument.h"
#include "core/xml/xml_document.h"
#include "features/auth/access_envelope_builder.h"

namespace {

constexpr const char* kPasswordMask = "********";

std::string required(const vdl::check::Arguments& arguments, const std::string& name) {
  auto value = arguments.option(name);
  if (!value) throw vdl::check::UsageError("missing " + name);
  return std::move(*value);
}

int runAccessRequest(const std::vector<std::string>& args) {
  static constexpr std::array kValueOptions{"--username", "--password-file", "--cellular-id"};
  bool passwordFromStdin = false;
  const auto rest = vdl::check::withoutPasswordStdinFlag(args, kValueOptions, passwordFromStdin);
  const vdl::check::Arguments arguments(rest, {"--username", "--password-file", "--cellular-id"});
  arguments.expectPositionals(0);
  const std::string username = required(arguments, "--username");
  const std::string cellularId = required(arguments, "--cellular-id");
  // Read last, so a usage error never consumes the password.
  const std::string password = vdl::check::readPassword(passwordFromStdin, arguments.option("--password-file"));

  std::string request = vdl::AccessEnvelopeBuilder().build(cellularId, password, username).release();
  const std::string written = "<Password>" + vdl::xml::escapeText(password) + "</Password>";
  request.replace(request.find(written), written.size(), std::string("<Password>") + kPasswordMask + "</Password>");
  return vdl::check::printResult({{"ok", true}, {"request", request}}, true);
}

}  // namespace

VDL_CHECK_COMMAND(accessRequest, "access-request", runAccessRequest,
                  "access-request --username U (--password-stdin | --password-file FILE) --cellular-id C",
                  "The Access request document the application would send, with the password masked.");
