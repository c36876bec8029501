/*
 * Runs the contexts screen's two steps over the shared session store. load clears any stored
 * authorization and the list, asks `listAuthorized` through a client from the factory, and then
 * either publishes the answer for the company that was selected when the request began or records
 * a failure. selectOperationalContext accepts only a supported operational context from the last
 * successful list, pauses while showing progress, and then asks the store to keep it. Neither step
 * starts while disposed, loading, selecting or after a context was stored, and both notify
 * listeners after they change state.
 */
#include "features/authorization/authorized_context_controller.h"

#include <algorithm>
#include <utility>

#include "model/text/source_text.h"
#include "toolkit/core/awaitables.h"

namespace vdl {

namespace {

// Default text first, then texts per failure kind, then texts per refusal; contract and xml
// failures share one text.
const FailureMessages kMessages{
    N_("Não foi possível concluir a consulta."),
    {
        {MobFailureKind::sessionMissing, N_("É necessário entrar novamente.")},
        {MobFailureKind::business, N_("Não foi possível consultar os contextos autorizados.")},
        {MobFailureKind::soapFault, N_("O serviço não conseguiu processar a consulta.")},
        {MobFailureKind::contract, N_("A resposta dos contextos autorizados não corresponde ao contrato esperado.")},
        {MobFailureKind::xml, N_("A resposta dos contextos autorizados não corresponde ao contrato esperado.")},
        {MobFailureKind::timeout, N_("A consulta demorou demasiado.")},
    },
    {
        {Refusal::session, N_("A sessão não está válida. Entre novamente.")},
        {Refusal::unavailable, N_("A consulta não está disponível nesta configuração.")},
    },
};

}  // namespace

AuthorizedContextController::AuthorizedContextController(MemorySessionStore& sessions, ClientFactory clientFactory)
    : _sessions(sessions), _clientFactory(std::move(clientFactory)) {}

std::string AuthorizedContextController::message() const { return messageFrom(kMessages); }

tk::Task<void> AuthorizedContextController::load() {
  // Once `_selected` is set, no further load or choice runs on this controller.
  if (disposed() || status() == LoadStatus::loading || _selecting || _selected) co_return;
  // Keeps the controller alive across the request even if the page lets go of it.
  const auto self = shared_from_this();

  // The store's authorization and the list are emptied before the request, so nothing from an
  // earlier load stays visible while this one runs.
  _sessions.clearAuthorization();
  _selectionFailed = false;
  _contexts.clear();
  const AccessContextPtr company = _sessions.selectedCompany();
  if (!startRequest(_sessions.hasCompanySession())) co_return;

  RequestOutcome outcome = co_await run(_clientFactory, [this](MobClient& client) {
    return client.call(MobileAction::listAuthorized, MobCallParameters(), trace(), cancellable());
  });
  if (disposed()) co_return;
  // An answer (a refusal included) for a company the user has left since is not shown.
  const bool answered = !outcome.failure || *outcome.failure == MobFailureKind::business;
  if (answered && _sessions.selectedCompany() != company) {
    failContext(AuthDiagnosticCode::mobContextMismatch);
  } else if (outcome.failure) {
    fail(*outcome.failure, outcome.refusal);
  } else {
    _contexts = outcome.dataset->authorizedContexts();
    _sessions.publishAuthorizedContexts(_contexts, company);
    succeed();
  }
  // A failure leaves no authorized contexts in the store, not even ones published meanwhile.
  if (status() == LoadStatus::failure) _sessions.clearAuthorization();
  notifyListeners();
}

tk::Task<bool> AuthorizedContextController::selectOperationalContext(AuthorizedContextPtr context) {
  if (disposed() || status() == LoadStatus::loading || _selecting || _selected) co_return false;
  const auto self = shared_from_this();
  _selectionFailed = false;

  // Contexts are matched by pointer against the last list, and a null context is never listed.
  const bool listed = context && std::find(_contexts.begin(), _contexts.end(), context) != _contexts.end();
  // A rejected choice also clears the stored authorization and returns at once, with no pause.
  if (status() != LoadStatus::success || !listed || !context->isSupportedOperational()) {
    _sessions.clearAuthorization();
    _selectionFailed = true;
    notifyListeners();
    co_return false;
  }

  _selecting = true;
  notifyListeners();
  co_await tk::delay(kSelectionPause, cancellable());
  // Checked after the pause because the controller may have been disposed while it waited.
  if (disposed()) co_return false;

  // The store has the last word. On false, selectionFailed is set and `_selected` stays false, so
  // another choice can still be tried.
  const bool stored = _sessions.selectOperationalContext(context);
  _selecting = false;
  _selectionFailed = !stored;
  _selected = stored;
  notifyListeners();
  co_return stored;
}

void AuthorizedContextController::dispose() {
  RequestCore::dispose();
  _contexts.clear();
}

}  // namespace vdl
