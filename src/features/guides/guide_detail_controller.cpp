#include "features/guides/guide_detail_controller.h"

#include <utility>

#include "model/text/source_text.h"
#include "core/soap/mob_result_codes.h"
#include "features/guides/guide_list_controller.h"

namespace vdl {

GuideDetailController::GuideDetailController(RepositoryFactory repositoryFactory, GuideDetailSelectionPtr selection)
    : _selection(std::move(selection)), _repositoryFactory(std::move(repositoryFactory)) {
  if (const auto list = _selection->listController())
    _listSubscription = tk::ListenerSubscription(*list, [this] { _changed(); });
  // Removed again in dispose() and in the destructor, so the raw pointer never dangles.
  _selection->setOnClear([this] { _clearMemory(); });
}

GuideDetailController::~GuideDetailController() {
  if (_trace) _trace->close();
  _selection->setOnClear(nullptr);
}

std::string GuideDetailController::message() const {
  if (_sessionRejected) return N_("A sessão não está válida. Entre novamente.");
  if (_contextRejected) return N_("O contexto não está autorizado. Escolha novamente o perfil.");
  if (_guideNotFound) return N_("A guia não está disponível para este contexto.");
  if (!_failure) return N_("Não foi possível consultar o detalhe local da guia.");
  switch (*_failure) {
    case MobFailureKind::contract:
    case MobFailureKind::xml:
      return N_("A resposta do detalhe da guia não corresponde ao contrato esperado.");
    case MobFailureKind::sessionMissing: {
      const auto list = _selection->listController();
      const AuthorizedContextPtr context = list ? list->boundContext() : nullptr;
      if (context && context->profile() == AuthorizedProfile::transporter)
        return N_("Selecione uma guia da lista válida do Transportador — Gestor.");
      if (context && context->profile() == AuthorizedProfile::recipient)
        return N_("Selecione uma guia da lista válida do Destinatário.");
      return N_("Selecione uma guia da lista válida do Produtor.");
    }
    case MobFailureKind::timeout:
      return N_("A consulta do detalhe demorou demasiado.");
    case MobFailureKind::certificate:
      return N_("Não foi possível validar a ligação segura.");
    case MobFailureKind::http:
      return N_("O serviço não respondeu com sucesso.");
    case MobFailureKind::soapFault:
      return N_("O serviço não conseguiu processar o detalhe da guia.");
    case MobFailureKind::connection:
      return N_("Não foi possível ligar ao serviço.");
    case MobFailureKind::business:
    case MobFailureKind::unexpected:
      break;
  }
  return N_("Não foi possível consultar o detalhe local da guia.");
}

tk::Task<void> GuideDetailController::load() {
  if (_disposed || _busy) co_return;
  const auto self = shared_from_this();

  _detail.reset();
  _failure.reset();
  _sessionRejected = false;
  _contextRejected = false;
  _guideNotFound = false;
  if (_trace) _trace->close();
  _trace = std::make_shared<AuthDiagnostic>();

  if (!_selection->valid()) {
    _trace->record(AuthDiagnosticStage::contextSelection, AuthDiagnosticCategory::context,
                   AuthDiagnosticCode::mobContextMissing);
    _failure = MobFailureKind::sessionMissing;
    _status = GuideDetailStatus::failure;
    notifyListeners();
    co_return;
  }
  _busy = true;
  _status = GuideDetailStatus::loading;
  notifyListeners();

  const auto trace = _trace;
  const auto selection = _selection;
  std::optional<ParsedDataset> dataset;
  std::optional<MobFailureKind> failure;
  try {
    const std::unique_ptr<GuideDetailRepository> repository = _repositoryFactory();
    ParsedDataset answer = co_await repository->fetch(selection, trace);
    dataset.emplace(std::move(answer));
  } catch (const MobException& error) {
    failure = error.kind();
  } catch (...) {
    failure = MobFailureKind::unexpected;
  }

  // An answer for a list that changed meanwhile (or a closed route) changes nothing.
  if (!_disposed && _selection->valid()) {
    if (dataset && dataset->result().success() && dataset->guideDetail()) {
      _detail = dataset->guideDetail();
      _status = GuideDetailStatus::success;
    } else if (dataset) {
      const std::string& code = dataset->result().code();
      _sessionRejected = isSessionRejectionCode(code);
      _contextRejected = isContextRejectionCode(code);
      _guideNotFound = code == "GUIDE_NOT_FOUND";
      _failure = MobFailureKind::business;
      _status = GuideDetailStatus::failure;
    } else {
      if (*failure == MobFailureKind::unexpected && trace)
        trace->record(AuthDiagnosticStage::mobTransport, AuthDiagnosticCategory::unexpected,
                      AuthDiagnosticCode::mobUnexpected);
      _failure = failure;
      _status = GuideDetailStatus::failure;
    }
  }
  _busy = false;
  if (!_disposed) notifyListeners();
}

void GuideDetailController::_clearMemory() {
  _detail.reset();
  if (_trace) _trace->close();
  _status = GuideDetailStatus::initial;
  _failure.reset();
  _sessionRejected = false;
  _contextRejected = false;
  _guideNotFound = false;
}

void GuideDetailController::_changed() {
  if (valid()) return;
  _clearMemory();
  if (!_disposed) notifyListeners();
}

void GuideDetailController::dispose() {
  if (_disposed) return;
  _disposed = true;
  _detail.reset();
  if (_trace) _trace->close();
  _selection->setOnClear(nullptr);
  _listSubscription.reset();
  _selection->release();
  tk::ChangeNotifier::dispose();
}

}  // namespace vdl
