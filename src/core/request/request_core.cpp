/*
 * Implements the request state that screen controllers share. startRequest() opens a fresh trace
 * and sets loading or a context failure. fail() and failContext() set the failure status with its
 * kind and refusal. outcomeOf() turns an awaited dataset, or the exception it throws, into a
 * RequestOutcome. The trace is closed at each point where it stops being the current one:
 * replacement, reset, dispose and destruction.
 */
#include "core/request/request_core.h"

#include "core/soap/mob_result_codes.h"

namespace vdl {

// Session rejection is tested before context rejection, so a code that both predicates accept maps
// to `session`; a code neither names gives no refusal.
std::optional<Refusal> refusalOf(std::string_view resultCode) {
  if (isSessionRejectionCode(resultCode)) return Refusal::session;
  if (isContextRejectionCode(resultCode)) return Refusal::context;
  if (resultCode == kGuideNotFoundCode) return Refusal::guideNotFound;
  return std::nullopt;
}

RequestCore::~RequestCore() {
  if (_trace) _trace->close();
}

bool RequestCore::startRequest(bool ready) {
  // A task from an earlier request may still hold the old trace through its shared_ptr, so it is
  // closed before being replaced.
  if (_trace) _trace->close();
  _trace = std::make_shared<AuthDiagnostic>();
  _failure.reset();
  _refusal.reset();
  if (ready) {
    _status = LoadStatus::loading;
  } else {
    // A request that may not go ahead still ends as a failure with sessionMissing, so listeners
    // see `failure` rather than an unchanged status.
    failContext(AuthDiagnosticCode::mobContextMissing);
  }
  notifyListeners();
  return ready;
}

void RequestCore::fail(MobFailureKind kind, std::optional<Refusal> refusal) {
  _status = LoadStatus::failure;
  _failure = kind;
  _refusal = refusal;
}

void RequestCore::failContext(AuthDiagnosticCode why) {
  record(AuthDiagnosticStage::contextSelection, AuthDiagnosticCategory::context, why);
  fail(MobFailureKind::sessionMissing);
}

void RequestCore::resetState() {
  _status = LoadStatus::initial;
  _failure.reset();
  _refusal.reset();
  if (_trace) _trace->close();
}

void RequestCore::record(AuthDiagnosticStage stage, AuthDiagnosticCategory category, AuthDiagnosticCode code) {
  if (_trace) _trace->record(stage, category, code);
}

RequestOutcome RequestCore::unavailable() {
  record(AuthDiagnosticStage::mobTransport, AuthDiagnosticCategory::unexpected, AuthDiagnosticCode::mobUnexpected);
  return {std::nullopt, MobFailureKind::unexpected, Refusal::unavailable};
}

tk::Task<RequestOutcome> RequestCore::outcomeOf(tk::Task<ParsedDataset> call) {
  RequestOutcome outcome;
  try {
    ParsedDataset answer = co_await std::move(call);
    if (answer.result().success()) {
      outcome.dataset.emplace(std::move(answer));
    } else {
      outcome.failure = MobFailureKind::business;
      outcome.refusal = refusalOf(answer.result().code());
    }
  } catch (const MobException& error) {
    outcome.failure = error.kind();
    // The refusal comes from the exception's result code, so a `business` MobException thrown by
    // MobClient with a session-rejection code yields Refusal::session.
    outcome.refusal = refusalOf(error.resultCode());
  } catch (...) {
    outcome.failure = MobFailureKind::unexpected;
  }
  // Whatever broke without a record of its own is reported as unexpected.
  if (outcome.failure == MobFailureKind::unexpected)
    record(AuthDiagnosticStage::mobTransport, AuthDiagnosticCategory::unexpected, AuthDiagnosticCode::mobUnexpected);
  co_return outcome;
}

void RequestCore::dispose() {
  if (disposed()) return;
  // Cancelling comes first so that an exchange started with cancellable() stops before the trace
  // is closed.
  _cancellable.cancel();
  if (_trace) _trace->close();
  tk::ChangeNotifier::dispose();
}

}  // namespace vdl
