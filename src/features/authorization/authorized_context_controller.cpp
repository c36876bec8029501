#include "features/authorization/authorized_context_controller.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "core/soap/mob_result_codes.h"
#include "toolkit/core/awaitables.h"

namespace vdl {
AuthorizedContextController::AuthorizedContextController(MemorySessionStore& sessions, ClientFactory clientFactory)
    : _sessions(sessions), _clientFactory(std::move(clientFactory)) {}

AuthorizedContextController::~AuthorizedContextController() {
  if (_trace) _trace->close();
}

std::string AuthorizedContextController::message() const {
  if (_sessionRejected) return N_("A sessão não está válida. Entre novamente.");
  if (_unavailable) return N_("A consulta não está disponível nesta configuração.");
  if (!_failure) return N_("Não foi possível concluir a consulta.");
  switch (*_failure) {
    case MobFailureKind::sessionMissing:
      return N_("É necessário entrar novamente.");
    case MobFailureKind::business:
      return N_("Não foi possível consultar os contextos autorizados.");
    case MobFailureKind::http:
      return N_("O serviço não respondeu com sucesso.");
    case MobFailureKind::soapFault:
      return N_("O serviço não conseguiu processar a consulta.");
    case MobFailureKind::contract:
    case MobFailureKind::xml:
      return N_("A resposta dos contextos autorizados não corresponde ao contrato esperado.");
    case MobFailureKind::timeout:
      return N_("A consulta demorou demasiado.");
    case MobFailureKind::connection:
      return N_("Não foi possível ligar ao serviço.");
    case MobFailureKind::certificate:
      return N_("Não foi possível validar a ligação segura.");
    case MobFailureKind::unexpected:
      break;
  }
  return N_("Não foi possível concluir a consulta.");
}

void AuthorizedContextController::recordFailure(AuthDiagnosticStage stage, AuthDiagnosticCategory category,
                                                AuthDiagnosticCode code) {
  if (_trace) _trace->record(stage, category, code);
}

void AuthorizedContextController::fail(MobFailureKind kind) {
  _sessions.clearAuthorization();
  _failure = kind;
  _status = AuthorizedContextStatus::failure;
  notifyListeners();
}

tk::Task<void> AuthorizedContextController::load() {
  if (_disposed || _status == AuthorizedContextStatus::loading || _selecting || _selected) co_return;
  // Keeps the controller alive across the request even if the page lets go of it.
  const auto self = shared_from_this();

  _sessions.clearAuthorization();
  _selectionFailed = false;
  if (_trace) _trace->close();
  _trace = std::make_shared<AuthDiagnostic>();
  _contexts.clear();
  _failure.reset();
  _sessionRejected = false;
  _unavailable = false;

  const AccessContextPtr company = _sessions.selectedCompany();
  if (!_sessions.hasCompanySession()) {
    recordFailure(AuthDiagnosticStage::contextSelection, AuthDiagnosticCategory::context,
                  AuthDiagnosticCode::mobContextMissing);
    fail(MobFailureKind::sessionMissing);
    co_return;
  }
  _status = AuthorizedContextStatus::loading;
  notifyListeners();

  const auto trace = _trace;
  std::optional<MobFailureKind> failure;
  bool unexpected = false;
  try {
    const std::unique_ptr<MobClient> client = _clientFactory();
    ParsedDataset dataset = co_await client->call(MobileAction::listAuthorized, {}, trace);
    if (_disposed) co_return;
    if (_sessions.selectedCompany() != company) {
      recordFailure(AuthDiagnosticStage::contextSelection, AuthDiagnosticCategory::context,
                    AuthDiagnosticCode::mobContextMismatch);
      failure = MobFailureKind::sessionMissing;
    } else if (!dataset.result().success()) {
      const std::string& code = dataset.result().code();
      _sessionRejected = isSessionRejectionCode(code);
      failure = MobFailureKind::business;
    } else {
      _contexts = dataset.authorizedContexts();
      _sessions.publishAuthorizedContexts(_contexts, company);
      _status = AuthorizedContextStatus::success;
      notifyListeners();
      co_return;
    }
  } catch (const MobException& error) {
    failure = error.kind();
  } catch (...) {
    unexpected = true;
  }
  if (_disposed) co_return;
  if (unexpected) {
    _unavailable = true;
    recordFailure(AuthDiagnosticStage::mobTransport, AuthDiagnosticCategory::unexpected,
                  AuthDiagnosticCode::mobUnexpected);
    failure = MobFailureKind::unexpected;
  }
  fail(*failure);
}

tk::Task<bool> AuthorizedContextController::selectOperationalContext(AuthorizedContextPtr context) {
  if (_disposed || _status == AuthorizedContextStatus::loading || _selecting || _selected) co_return false;
  const auto self = shared_from_this();
  _selectionFailed = false;

  const bool listed = context && std::find(_contexts.begin(), _contexts.end(), context) != _contexts.end();
  if (_status != AuthorizedContextStatus::success || !listed || !context->isSupportedOperational()) {
    _sessions.clearAuthorization();
    _selectionFailed = true;
    notifyListeners();
    co_return false;
  }

  _selecting = true;
  notifyListeners();
  co_await tk::delay(kSelectionPause);
  if (_disposed) co_return false;

  const bool stored = _sessions.selectOperationalContext(context);
  _selecting = false;
  _selectionFailed = !stored;
  _selected = stored;
  notifyListeners();
  co_return stored;
}

void AuthorizedContextController::dispose() {
  _disposed = true;
  if (_trace) _trace->close();
  _contexts.clear();
  tk::ChangeNotifier::dispose();
}

}  // namespace vdl
