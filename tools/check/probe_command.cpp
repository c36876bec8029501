// verdalo-check probe: the application's own sign-in and service client driven
// from the command line against the endpoint this build talks to, printing one
// JSON line per step. The password comes from stdin or a file only; neither it
// nor any session identifier is ever printed.

#include <algorithm>
#include <array>
#include <memory>

#include "build_config.h"
#include "check_command.h"
#include "password_argument.h"
#include "core/soap/mob_client.h"
#include "core/soap/mob_exception.h"
#include "model/text/text_rules.h"
#include "dataset_json.h"
#include "features/auth/auth_repository_factory.h"
#include "probe_action_call.h"
#include "probe_refusal.h"
#include "toolkit/core/task.h"

namespace {

using vdl::Json;
using vdl::MobileAction;
using vdl::check::UsageError;

// Accepted but left out of the usage text: tests point the probe at a local service.
constexpr const char* kEndpoint = "--endpoint";

// The step names of the actions, in declaration order.
constexpr std::array<const char*, 9> kStepNames{
    "validateSession", "listCompanies",  "listStates",     "listLerCodes", "listOperations",
    "listGroupsAndFlows", "listAuthorized", "listGuides", "getGuide",
};
// The assert keeps the table and the action list the same length, so a new action without a name
// fails to compile. It does not check that the order matches vdl::index.
static_assert(kStepNames.size() == vdl::kMobileActions.size());

// Indexes the table by vdl::index(action), so the names must follow the enumeration's order.
const char* stepName(MobileAction action) { return kStepNames[static_cast<std::size_t>(vdl::index(action))]; }

// These two actions are the ones that need an operational context. Only they take
// --context-sequence and the extra selectContext step before the action.
bool isGuideAction(MobileAction action) {
  return action == MobileAction::listGuides || action == MobileAction::getGuide;
}

// Every option that takes a value (all but --password-stdin).
#define VDL_PROBE_VALUE_OPTIONS                                                                                \
  "--username", "--password-file", "--company", "--context-sequence", "--page", "--search", "--state-code", \
      "--date-from", "--date-to", "--guide-id", kEndpoint

// The parsed command line. An unset company means the user's single company is taken. The password
// is cleared once sign-in has used it, and endpointSetting falls back to the build's API URL.
struct ProbeRequest {
  std::string username;
  std::string password;
  std::optional<std::string> company;
  std::optional<std::int64_t> contextSequence;
  MobileAction action = MobileAction::validateSession;
  vdl::MobileJobParameters parameters;
  std::string endpointSetting;
};

// Turns the library's invalid_argument into a usage error that names the word given.
MobileAction actionArgument(const std::string& name) {
  try {
    return vdl::mobileActionFromName(name);
  } catch (const std::invalid_argument&) {
    throw UsageError("unknown action " + name);
  }
}

// Refuses options the action cannot use, so a mistyped command never sends a
// request other than the one asked for.
void checkApplicable(const vdl::check::Arguments& arguments, MobileAction action) {
  // Throws only when an option was given and does not apply to the action; options that were left
  // out always pass.
  const auto refuseUnless = [&](const char* option, bool applies) {
    if (!applies && arguments.option(option)) {
      throw UsageError(std::string(option) + " does not apply to " + std::string(vdl::wireName(action)));
    }
  };
  // Only listGuides takes a state code and a date range, and it shares --page with listLerCodes.
  const bool lists = action == MobileAction::listGuides;
  refuseUnless("--context-sequence", isGuideAction(action));
  refuseUnless("--search", action == MobileAction::listLerCodes);
  refuseUnless("--page", lists || action == MobileAction::listLerCodes);
  refuseUnless("--state-code", lists);
  refuseUnless("--date-from", lists);
  refuseUnless("--date-to", lists);
  refuseUnless("--guide-id", action == MobileAction::getGuide);
  // The required options are checked after the refusals. selectContext relies on this when it
  // reads *_request.contextSequence without a check.
  if (isGuideAction(action) && !arguments.option("--context-sequence")) {
    throw UsageError("--context-sequence is required for " + std::string(vdl::wireName(action)));
  }
  if (action == MobileAction::getGuide && !arguments.option("--guide-id")) {
    throw UsageError("--guide-id is required for " + std::string(vdl::wireName(action)));
  }
}

// Parsing order: strip --password-stdin (the one option without a value), read the action, check
// the positional count and the action's options, then read the values.
ProbeRequest parseRequest(const std::vector<std::string>& args) {
  static constexpr std::array kValueOptions{VDL_PROBE_VALUE_OPTIONS};
  bool passwordFromStdin = false;
  const auto rest = vdl::check::withoutPasswordStdinFlag(args, kValueOptions, passwordFromStdin);
  const vdl::check::Arguments arguments(rest, {VDL_PROBE_VALUE_OPTIONS});
  ProbeRequest request;
  // The action is read first because checkApplicable judges every other option against it.
  request.action = actionArgument(arguments.positional(0, "ACTION_WIRE_NAME"));
  arguments.expectPositionals(1);
  checkApplicable(arguments, request.action);

  const auto username = arguments.option("--username");
  // The username and the company are trimmed, so stray blanks on the command line do not make the
  // exact code match in selectCompany fail.
  if (!username || vdl::text::isBlank(*username)) throw UsageError("missing --username");
  request.username = std::string(vdl::text::trim(*username));
  request.company = arguments.option("--company");
  if (request.company) request.company = std::string(vdl::text::trim(*request.company));
  request.contextSequence = arguments.integerOption("--context-sequence");
  request.parameters.page = arguments.integerOption("--page");
  request.parameters.search = arguments.option("--search");
  request.parameters.stateCode = arguments.option("--state-code");
  request.parameters.dateFrom = arguments.option("--date-from");
  request.parameters.dateTo = arguments.option("--date-to");
  request.parameters.guideId = arguments.integerOption("--guide-id");
  request.endpointSetting = arguments.option(kEndpoint).value_or(std::string(vdl::build::kApiUrl));
  // Read last, so a usage error never consumes the password.
  request.password = vdl::check::readPassword(passwordFromStdin, arguments.option("--password-file"));
  return request;
}

// A failed step: its kind, the kind's fixed message and the trace of the step.
Json mobFailure(const char* step, vdl::MobFailureKind kind, const vdl::AuthDiagnostic& trace) {
  // The message is the kind's fixed text, not the service's. Callers overwrite "message" for
  // business refusals.
  return {{"step", step},
          {"ok", false},
          {"failureKind", vdl::wireName(kind)},
          {"message", vdl::description(kind)},
          {"trace", vdl::traceToJson(trace)}};
}

// Only the codes are listed, printed when no company could be chosen so the user can pick one for
// --company.
Json companyCodes(const std::vector<vdl::AccessContextPtr>& companies) {
  Json codes = Json::array();
  for (const auto& company : companies) codes.push_back(company->company());
  return codes;
}

// Runs the steps in order: sign in, choose the company, choose the context (guide actions only),
// then the action. Each step prints one JSON line and returns whether to go on. The steps share
// _sessions, filled by sign-in, and _access, set by it. The password is moved out during sign-in,
// so run is meant for one call.
class Probe {
 public:
  explicit Probe(ProbeRequest request) : _request(std::move(request)) {}

  // Each awaited step is a statement of its own: g++ 12 miscompiles co_await
  // inside conditions and short-circuit operators (a trap at run time).
  vdl::tk::Task<bool> run() {
    const bool signedIn = co_await signIn();
    // The first failing step ends the run, so its line is the last one printed.
    if (!signedIn || !selectCompany()) co_return false;
    if (isGuideAction(_request.action)) {
      const bool contextSelected = co_await selectContext();
      if (!contextSelected) co_return false;
    }
    const bool succeeded = co_await runAction();
    co_return succeeded;
  }

 private:
  vdl::tk::Task<bool> signIn() {
    // The repository writes the signed-in sessions into _sessions, where every later step reads
    // them.
    const auto configuration = vdl::AuthModeConfiguration::resolve(_request.endpointSetting, vdl::build::kExtraCaFile);
    const auto trace = std::make_shared<vdl::AuthDiagnostic>();
    const auto repository = vdl::AuthRepositoryFactory::create(configuration, trace, _sessions);
    const vdl::AuthResult result = co_await repository->signIn(_request.username, std::move(_request.password));
    // After the move the string's content is unspecified, so it is cleared to hold nothing after
    // sign-in.
    _request.password.clear();
    if (!result.success()) {
      // A failed result that carries no kind is reported as a contract failure.
      const auto kind = result.failureKind().value_or(vdl::AuthFailureKind::contract);
      vdl::check::printResult({{"step", "signIn"},
                               {"ok", false},
                               {"failureKind", vdl::valueName(kind)},
                               {"message", vdl::message(kind)},
                               {"trace", vdl::traceToJson(*trace)}},
                              false);
      co_return false;
    }
    // Set only on success. selectContext and runAction dereference it, which is sound because run
    // stops after a failed sign-in.
    _access = configuration.accessConfiguration();
    Json companies = Json::array();
    for (const auto& company : _sessions->companies()) {
      companies.push_back({{"company", company->company()}, {"companyName", company->companyName()}});
    }
    vdl::check::printResult({{"step", "signIn"}, {"ok", true}, {"companies", companies}}, true);
    co_return true;
  }

  // With --company, the code must equal one of the user's company codes exactly. Without it, a
  // company is chosen only when the user has exactly one; otherwise nothing is chosen.
  bool selectCompany() {
    const auto& companies = _sessions->companies();
    vdl::AccessContextPtr chosen;
    if (_request.company) {
      const auto found = std::find_if(companies.begin(), companies.end(),
                                      [&](const auto& company) { return company->company() == *_request.company; });
      if (found != companies.end()) chosen = *found;
    } else if (companies.size() == 1) {
      chosen = companies.front();
    }
    if (!chosen) {
      const std::string reason = _request.company ? "the company " + *_request.company + " is not among the user's"
                                                  : "the user acts for several companies; name one with --company";
      vdl::check::printResult(
          {{"step", "selectCompany"}, {"ok", false}, {"message", reason}, {"companies", companyCodes(companies)}},
          false);
      return false;
    }
    // The store is asked to select only when its current choice differs from the chosen company.
    if (_sessions->selectedCompany() != chosen) _sessions->select(chosen);
    vdl::check::printResult({{"step", "selectCompany"}, {"ok", true}, {"company", chosen->company()}}, true);
    return true;
  }

  // Lists the authorized contexts with the plain client, publishes them for the selected company,
  // then selects the one whose sequence matches --context-sequence. Its line is named after
  // listAuthorized.
  vdl::tk::Task<bool> selectContext() {
    constexpr MobileAction action = MobileAction::listAuthorized;
    const auto trace = std::make_shared<vdl::AuthDiagnostic>();
    // Captured before the await and passed to publishAuthorizedContexts, so the list is tied to
    // this company.
    const vdl::AccessContextPtr company = _sessions->selectedCompany();
    vdl::MobClient client(*_sessions, vdl::SoapMobTransport(*_access, vdl::MobResponseParser{}));
    // Optional because the dataset is assigned inside the try. Past the catch it always holds a
    // value.
    std::optional<vdl::ParsedDataset> dataset;
    try {
      dataset = co_await client.call(action, {}, trace);
    } catch (const vdl::MobException& error) {
      vdl::check::printResult(mobFailure(stepName(action), error.kind(), *trace), false);
      co_return false;
    }
    // A business refusal prints the message refusalOf gives for the service's code, together with
    // the service's result.
    if (!dataset->result().success()) {
      Json out = mobFailure(stepName(action), vdl::MobFailureKind::business, *trace);
      out["message"] = vdl::check::refusalOf(action, dataset->result().code()).message;
      out["result"] = vdl::toJson(dataset->result());
      vdl::check::printResult(out, false);
      co_return false;
    }
    // The contexts are published first and then read back from the store. Both the printed list
    // and the search use what the store holds, which is where callAction takes the contextId from.
    _sessions->publishAuthorizedContexts(dataset->authorizedContexts(), company);
    Json contexts = Json::array();
    for (const auto& context : _sessions->authorizedContexts()) contexts.push_back(vdl::toJson(*context));
    Json out{{"step", stepName(action)}, {"ok", true}, {"contexts", contexts}, {"trace", vdl::traceToJson(*trace)}};

    const auto& listed = _sessions->authorizedContexts();
    const auto found = std::find_if(listed.begin(), listed.end(),
                                    [&](const auto& context) { return context->sequence() == *_request.contextSequence; });
    // Both a missing sequence and a refused selection fail the step, but the line still carries
    // the listed contexts and the trace. For example, --context-sequence 3 against sequences 1 and
    // 2 gives ok false and a message naming 3.
    const bool selected = found != listed.end() && _sessions->selectOperationalContext(*found);
    if (!selected) {
      out["ok"] = false;
      out["message"] = "no authorized context has the sequence " + std::to_string(*_request.contextSequence);
    } else {
      out["selectedSequence"] = (*found)->sequence();
    }
    vdl::check::printResult(out, selected);
    co_return selected;
  }

  vdl::tk::Task<bool> runAction() {
    const MobileAction action = _request.action;
    const auto trace = std::make_shared<vdl::AuthDiagnostic>();
    std::optional<vdl::ParsedDataset> dataset;
    try {
      // callAction hands back a refusal as a dataset. Only transport and contract failures arrive
      // here as MobException.
      dataset = co_await vdl::check::callAction(*_sessions, *_access, action, _request.parameters, trace);
    } catch (const vdl::MobException& error) {
      vdl::check::printResult(mobFailure(stepName(action), error.kind(), *trace), false);
      co_return false;
    }
    // A refusal is a failure here, shown with the service's own result code and message.
    const bool success = dataset->result().success();
    // A refusal keeps the business kind, gets refusalOf's message, and still carries the dataset,
    // so the service's own code is printed.
    Json out = success ? Json{{"step", stepName(action)}, {"ok", true}}
                       : mobFailure(stepName(action), vdl::MobFailureKind::business, *trace);
    if (!success) out["message"] = vdl::check::refusalOf(action, dataset->result().code()).message;
    // The dataset is appended on both success and refusal, and the trace is added last.
    vdl::appendJson(out, *dataset);
    out["trace"] = vdl::traceToJson(*trace);
    vdl::check::printResult(out, success);
    co_return success;
  }

  ProbeRequest _request;
  // Each probe starts with its own empty store, created here and filled by the sign-in repository.
  std::shared_ptr<vdl::MemorySessionStore> _sessions = std::make_shared<vdl::MemorySessionStore>();
  // Empty until signIn succeeds.
  std::optional<vdl::AccessConfiguration> _access;
};

// A UsageError from parseRequest leaves before any request is sent. Otherwise the exit code is
// kExitAccepted only when every step succeeded.
int runProbe(const std::vector<std::string>& args) {
  Probe probe(parseRequest(args));
  return vdl::tk::runUntilComplete(probe.run()) ? vdl::check::kExitAccepted : vdl::check::kExitRefused;
}

}  // namespace

VDL_CHECK_COMMAND(probe, "probe", runProbe,
                  "probe --username U (--password-stdin | --password-file F) [--company CODE] "
                  "[--context-sequence N] ACTION_WIRE_NAME [--page N] [--search T] [--state-code T] "
                  "[--date-from D] [--date-to D] [--guide-id N]",
                  "Signs in with the application's own client and runs one action against this build's endpoint, "
                  "one JSON line per step; the password is read from stdin or a file only.");
