#include "features/catalogs/states_catalog_controller.h"

#include <utility>

#include "model/text/source_text.h"
#include "features/catalogs/data/catalog_call.h"

namespace vdl {

StatesCatalogController::StatesCatalogController(MemorySessionStore& sessions, ClientFactory clientFactory)
    : _sessions(sessions), _clientFactory(std::move(clientFactory)) {}

StatesCatalogController::~StatesCatalogController() {
  if (_trace) _trace->close();
}

std::string StatesCatalogController::message() const {
  if (_unavailable) return N_("O catálogo não está disponível nesta configuração.");
  if (!_failure) return N_("Não foi possível concluir a consulta de estados.");
  switch (*_failure) {
    case MobFailureKind::sessionMissing:
      return N_("É necessário entrar novamente para consultar os estados.");
    case MobFailureKind::timeout:
      return N_("A consulta demorou demasiado. Tente novamente.");
    case MobFailureKind::connection:
      return N_("Não foi possível ligar ao serviço de estados.");
    case MobFailureKind::certificate:
      return N_("Não foi possível validar a ligação segura.");
    case MobFailureKind::http:
      return N_("O serviço de estados não respondeu com sucesso.");
    case MobFailureKind::soapFault:
      return N_("O serviço não conseguiu processar a consulta de estados.");
    case MobFailureKind::xml:
    case MobFailureKind::contract:
      return N_("A resposta dos estados não corresponde ao contrato esperado.");
    case MobFailureKind::business:
      return N_("Não foi possível consultar os estados.");
    case MobFailureKind::unexpected:
      break;
  }
  return N_("Não foi possível concluir a consulta de estados.");
}

void StatesCatalogController::fail(MobFailureKind kind, std::optional<AuthDiagnosticStage> stage,
                                   std::optional<AuthDiagnosticCode> code) {
  if (_disposed) return;
  _failure = kind;
  _status = StatesCatalogStatus::failure;
  if (stage && code && _trace) {
    const auto category =
        kind == MobFailureKind::business ? AuthDiagnosticCategory::business : AuthDiagnosticCategory::context;
    _trace->record(*stage, category, *code);
  }
  notifyListeners();
}

tk::Task<void> StatesCatalogController::load() {
  if (_disposed || _status == StatesCatalogStatus::loading) co_return;
  // Keeps the controller alive across the request even if its owner lets go of it.
  const auto self = shared_from_this();

  if (_trace) _trace->close();
  _trace = std::make_shared<AuthDiagnostic>();
  _states.clear();
  _failure.reset();
  _unavailable = false;
  _sessionRejected = false;

  const AccessContextPtr company = _sessions.selectedCompany();
  if (!_sessions.hasCompanySession()) {
    fail(MobFailureKind::sessionMissing, AuthDiagnosticStage::contextSelection, AuthDiagnosticCode::mobContextMissing);
    co_return;
  }
  _status = StatesCatalogStatus::loading;
  notifyListeners();

  // A named value: g++ 12 miscompiles a braced temporary passed to an awaited call.
  MobCallParameters noParameters;
  CatalogCallOutcome outcome = co_await callCatalog(_clientFactory, MobileAction::listStates, std::move(noParameters), _trace);
  if (_disposed) co_return;
  if (outcome.unavailable) _unavailable = true;
  _sessionRejected = outcome.sessionRejected;
  const std::optional<MobFailureKind>& failure = outcome.failure;
  const std::optional<ParsedDataset>& dataset = outcome.dataset;

  if (failure) {
    if (*failure == MobFailureKind::business) {
      fail(*failure, AuthDiagnosticStage::datasetParser, AuthDiagnosticCode::mobBusinessFailure);
    } else if (*failure == MobFailureKind::unexpected) {
      fail(*failure, AuthDiagnosticStage::mobTransport, AuthDiagnosticCode::mobUnexpected);
    } else {
      fail(*failure);
    }
    co_return;
  }
  // An answer for a company the user has left since is not shown.
  if (_sessions.selectedCompany() != company) {
    fail(MobFailureKind::sessionMissing, AuthDiagnosticStage::contextSelection, AuthDiagnosticCode::mobContextMismatch);
    co_return;
  }
  _states = dataset->states();
  _status = StatesCatalogStatus::success;
  notifyListeners();
}

void StatesCatalogController::dispose() {
  _disposed = true;
  if (_trace) _trace->close();
  _states.clear();
  tk::ChangeNotifier::dispose();
}

}  // namespace vdl
