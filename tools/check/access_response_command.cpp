// verdalo-check access-response: what a sign-in makes of a captured `Access`
// answer body and its HTTP status, from the body checks and the status rules
// on (no session store, no device identifier). Session identifiers are printed
// masked.

#include "check_command.h"
#include "dataset_json.h"
#include "features/auth/access_protocol_exception.h"
#include "features/auth/real_auth_repository.h"
#include "features/auth/soap_access_transport.h"

namespace {

// The trace of the sign-in path: the `Mob`-only members are left out.
vdl::Json accessTrace(const vdl::AuthDiagnostic& trace) {
  vdl::Json json = vdl::traceToJson(trace);
  json.erase("mobStructure");
  json.erase("datasetDiagnostic");
  return json;
}

int runAccessResponse(const std::vector<std::string>& args) {
  const vdl::check::Arguments arguments(args, {"--status"});
  std::string body = vdl::check::readFileBytes(arguments.positional(0, "FILE"));
  arguments.expectPositionals(1);
  const std::int64_t status = arguments.integerOption("--status").value_or(200);
  if (status < 0 || status > 999) throw vdl::check::UsageError("--status must be an HTTP status code");

  vdl::AuthDiagnostic trace;
  try {
    const auto response = vdl::SoapAccessTransport::captured(static_cast<int>(status), std::move(body), trace);
    const vdl::AccessResult result =
        vdl::RealAuthRepository::acceptAnswer(response, vdl::AccessResponseParser(), trace, nullptr);
    vdl::Json contexts = vdl::Json::array();
    for (const auto& context : result.contexts()) contexts.push_back(vdl::toJson(*context));
    vdl::Json out{{"ok", true}, {"success", result.success()}};
    if (result.failureKind()) out["failureKind"] = vdl::valueName(*result.failureKind());
    out["contexts"] = std::move(contexts);
    out["trace"] = accessTrace(trace);
    return vdl::check::printResult(out, true);
  } catch (const vdl::AccessProtocolException& error) {
    return vdl::check::printResult({{"ok", false},
                                    {"failureKind", vdl::valueName(error.kind())},
                                    {"message", vdl::message(error.kind())},
                                    {"trace", accessTrace(trace)}},
                                   false);
  }
}

}  // namespace

VDL_CHECK_COMMAND(accessResponse, "access-response", runAccessResponse, "access-response FILE [--status N]",
                  "What a sign-in makes of a captured Access answer body and its HTTP status; session identifiers "
                  "are masked.");
