/*
 * Runs the single listStates request for the selected company and turns its outcome into the
 * controller's state. load() does nothing when disposed or already loading; otherwise it clears
 * the old states, notes the selected company and asks the request core to start. The repository
 * call goes through run(), and the answer is kept only if the controller is still alive and the
 * company has not changed. Failures are turned into the Portuguese texts of kMessages by
 * messageFrom, and a load that reaches its end notifies listeners whether it failed or succeeded.
 */
#include "features/catalogs/states_catalog_controller.h"

#include <utility>

#include "model/text/source_text.h"

namespace vdl {

namespace {

// One default text plus one text per failure kind; xml and contract share a text, and the only
// refusal with a text of its own is unavailable.
const FailureMessages kMessages{
    N_("Não foi possível concluir a consulta de estados."),
    {
        {MobFailureKind::sessionMissing, N_("É necessário entrar novamente para consultar os estados.")},
        {MobFailureKind::timeout, N_("A consulta demorou demasiado. Tente novamente.")},
        {MobFailureKind::connection, N_("Não foi possível ligar ao serviço de estados.")},
        {MobFailureKind::http, N_("O serviço de estados não respondeu com sucesso.")},
        {MobFailureKind::soapFault, N_("O serviço não conseguiu processar a consulta de estados.")},
        {MobFailureKind::xml, N_("A resposta dos estados não corresponde ao contrato esperado.")},
        {MobFailureKind::contract, N_("A resposta dos estados não corresponde ao contrato esperado.")},
        {MobFailureKind::business, N_("Não foi possível consultar os estados.")},
    },
    {{Refusal::unavailable, N_("O catálogo não está disponível nesta configuração.")}},
};

}  // namespace

StatesCatalogController::StatesCatalogController(MemorySessionStore& sessions,
                                                 CatalogRepositoryFactory repositoryFactory)
    : _sessions(sessions), _repositoryFactory(std::move(repositoryFactory)) {}

std::string StatesCatalogController::message() const { return messageFrom(kMessages); }

tk::Task<void> StatesCatalogController::load() {
  if (disposed() || status() == LoadStatus::loading) co_return;
  // Keeps the controller alive across the request even if its owner lets go of it.
  const auto self = shared_from_this();
  // Cleared before startRequest, so the old list is gone even when the start is declined and the
  // method returns early.
  _states.clear();
  // Taken before the request so the answer can be checked against the company that was selected
  // when it started.
  const AccessContextPtr company = _sessions.selectedCompany();
  if (!startRequest(_sessions.hasCompanySession())) co_return;

  RequestOutcome outcome = co_await run(_repositoryFactory, [this](CatalogRepository& repository) {
    return repository.fetch(MobileAction::listStates, MobCallParameters(), trace(), cancellable());
  });
  // The controller may be disposed during the await; then nothing is stored and no listener is
  // told.
  if (disposed()) co_return;
  if (outcome.failure) {
    fail(*outcome.failure, outcome.refusal);
  } else if (_sessions.selectedCompany() != company) {
    // An answer for a company the user has left since is not shown.
    failContext(AuthDiagnosticCode::mobContextMismatch);
  } else {
    // dataset is read only when failure is empty, so this branch relies on run() filling one of
    // the two.
    _states = outcome.dataset->states();
    succeed();
  }
  notifyListeners();
}

void StatesCatalogController::dispose() {
  RequestCore::dispose();
  _states.clear();
}

}  // namespace vdl
