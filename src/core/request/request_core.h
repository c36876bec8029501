#pragma once
// The request skeleton every screen controller shares: the state of the latest
// request (status, failure kind, refusal, trace), run(), which makes the
// request's repository, awaits its call and catches whatever it throws into an
// outcome, and the cancellable that aborts the exchange in flight as soon as
// the controller is disposed. A controller derives from it and decides what
// each outcome shows. GTK-free.
//
//   if (!startRequest(_sessions.hasCompanySession())) co_return;
//   RequestOutcome outcome = co_await run(_factory, [this](CatalogRepository& repository) {
//     return repository.fetch(MobileAction::listStates, MobCallParameters(), trace(), cancellable());
//   });
//   if (disposed()) co_return;  // a cancelled request ends here, unseen
//   if (outcome.failure) fail(*outcome.failure, outcome.refusal); else succeed();
//   notifyListeners();

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/request/failure_messages.h"
#include "core/request/load_state.h"
#include "core/soap/mob_exception.h"
#include "core/xml/parsed_dataset.h"
#include "model/session/auth_diagnostic.h"
#include "toolkit/core/awaitables.h"
#include "toolkit/core/listenable.h"
#include "toolkit/core/task.h"

namespace vdl {

// What one request came to: a successful answer, or why there is none.
struct RequestOutcome {
  std::optional<ParsedDataset> dataset;
  std::optional<MobFailureKind> failure;
  // What an unsuccessful RESULT's code names, or `unavailable` when no repository could be made.
  std::optional<Refusal> refusal;
};

class RequestCore : public tk::ChangeNotifier {
 public:
  ~RequestCore() override;

  LoadStatus status() const noexcept { return _status; }
  const std::optional<MobFailureKind>& failure() const noexcept { return _failure; }
  const std::optional<Refusal>& refusal() const noexcept { return _refusal; }
  const std::shared_ptr<AuthDiagnostic>& trace() const noexcept { return _trace; }
  // The failure is about the session (refused by the service, or none to send):
  // only signing in again helps.
  bool sessionRefused() const noexcept {
    return _refusal == Refusal::session || _failure == MobFailureKind::sessionMissing;
  }
  bool disposed() const noexcept { return isDisposed(); }
  // The Portuguese source text of the latest failure, meant for `status() == failure`.
  virtual std::string message() const = 0;
  // Cancels the exchange in flight, closes the trace and drops every listener;
  // a controller that holds more lets go of it in its override.
  virtual void dispose();

 protected:
  // A new request: the previous trace closed, a fresh one, no failure; then
  // loading, or, when the company session or context it needs is not READY,
  // failed as `sessionMissing` (mobContextMissing) without a request.
  // Listeners hear either. True when the request may go ahead.
  bool startRequest(bool ready);
  void succeed() { _status = LoadStatus::success; }
  void fail(MobFailureKind kind, std::optional<Refusal> refusal = std::nullopt);
  // Fails as `sessionMissing` with WHY recorded: no usable company access or
  // context before the request (mobContextMissing), another one after it (mobContextMismatch).
  void failContext(AuthDiagnosticCode why);
  // Back to the initial status with no failure; the trace is closed.
  void resetState();
  // Into the current trace, if any.
  void record(AuthDiagnosticStage stage, AuthDiagnosticCategory category, AuthDiagnosticCode code);
  std::string messageFrom(const FailureMessages& messages) const {
    return failureMessage(messages, _refusal, _failure);
  }

  // Cancelled by dispose(): pass it to every exchange the controller starts.
  GCancellable* cancellable() const { return _cancellable.get(); }

  // Makes the request's repository with FACTORY and awaits FETCH(repository).
  // A factory that fails or makes none ends the request as `unexpected`,
  // refused as `unavailable`; a MobException ends it with its kind (and the
  // refusal its result code names), anything else as `unexpected`. An
  // unsuccessful RESULT comes back as `business` with the refusal of its code.
  template <typename Factory, typename Fetch>
  tk::Task<RequestOutcome> run(const Factory& factory, Fetch fetch) {
    decltype(factory()) repository;
    try {
      if (factory) repository = factory();
    } catch (...) {
      repository = nullptr;
    }
    if (!repository) co_return unavailable();
    tk::Task<ParsedDataset> call = fetch(*repository);
    RequestOutcome outcome = co_await outcomeOf(std::move(call));
    co_return outcome;
  }

 private:
  RequestOutcome unavailable();
  tk::Task<RequestOutcome> outcomeOf(tk::Task<ParsedDataset> call);

  LoadStatus _status = LoadStatus::initial;
  std::optional<MobFailureKind> _failure;
  std::optional<Refusal> _refusal;
  std::shared_ptr<AuthDiagnostic> _trace;
  tk::Cancellable _cancellable;
};

}  // namespace vdl
