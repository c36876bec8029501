#include "features/guides/guide_list_controller.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "model/text/source_text.h"
#include "core/soap/mob_result_codes.h"
#include "core/xml/mobile_job_builder.h"

namespace vdl {

namespace {

constexpr const char* kFilterError =
    N_("Verifique o estado e as datas: mínimo 1753, início até ao fim e data final anterior a 31/12/9999.");

}  // namespace

GuideListController::GuideListController(RepositoryFactory repositoryFactory, MemorySessionStore& store,
                                         std::shared_ptr<StatesCatalogController> statesController)
    : _statesController(std::move(statesController)),
      _store(store),
      _repositoryFactory(std::move(repositoryFactory)),
      _boundAccess(store.selectedCompany()),
      _boundContext(store.selectedOperationalContext()),
      _storeSubscription(store, [this] { _sessionChanged(); }) {}

GuideListController::~GuideListController() {
  if (_trace) _trace->close();
}

bool GuideListController::valid() const {
  if (!GuideRepository::hasSelectedOperationalContext(_store)) return false;
  if (!_boundAccess || !_boundContext) return false;
  if (_store.selectedCompany() != _boundAccess || _store.selectedOperationalContext() != _boundContext) return false;
  return _store.session() && _store.session()->id() == _boundAccess->sessionId();
}

bool GuideListController::hasNext() const {
  if (_busy || _status != GuideListStatus::success || !_pagination) return false;
  return _pagination->page() * _pagination->pageSize() < _pagination->totalRecords();
}

bool GuideListController::hasPrevious() const {
  if (_busy || _status != GuideListStatus::success) return false;
  return (_pagination ? _pagination->page() : 1) > 1;
}

std::string GuideListController::message() const {
  return guideListMessage(_sessionRejected, _contextRejected, _failure, _boundContext);
}

std::string guideListMessage(bool sessionRejected, bool contextRejected, const std::optional<MobFailureKind>& failure,
                             const AuthorizedContextPtr& context) {
  if (sessionRejected) return N_("A sessão não está válida. Entre novamente.");
  if (contextRejected) return N_("O contexto não está autorizado. Escolha novamente o perfil.");
  if (!failure) return N_("Não foi possível consultar as guias locais.");
  switch (*failure) {
    case MobFailureKind::sessionMissing:
      if (context && context->profile() == AuthorizedProfile::transporter)
        return N_("É necessário selecionar um contexto Transportador — Gestor válido.");
      if (context && context->profile() == AuthorizedProfile::recipient)
        return N_("É necessário selecionar um contexto Destinatário válido.");
      return N_("É necessário selecionar um contexto Produtor válido.");
    case MobFailureKind::contract:
    case MobFailureKind::xml:
      return N_("A resposta das guias não corresponde ao contrato esperado.");
    case MobFailureKind::timeout:
      return N_("A consulta de guias demorou demasiado.");
    case MobFailureKind::certificate:
      return N_("Não foi possível validar a ligação segura.");
    case MobFailureKind::http:
      return N_("O serviço não respondeu com sucesso.");
    case MobFailureKind::soapFault:
      return N_("O serviço não conseguiu processar a consulta de guias.");
    case MobFailureKind::connection:
      return N_("Não foi possível ligar ao serviço.");
    case MobFailureKind::business:
    case MobFailureKind::unexpected:
      break;
  }
  return N_("Não foi possível consultar as guias locais.");
}

std::string GuideListController::filterSummary(const Translate& translate) const {
  std::string summary;
  const auto part = [&summary, &translate](const char* label, const std::optional<std::string>& value) {
    if (!value) return;
    if (!summary.empty()) summary += " · ";
    summary += translate ? translate(label) : std::string(label);
    summary += *value;
  };
  part(N_("Estado: "), _appliedStateCode);
  part(N_("De: "), _appliedDateFrom);
  part(N_("Até: "), _appliedDateTo);
  return summary;
}

std::string GuideListController::profileLabel() const {
  if (!valid()) return {};
  switch (_boundContext->profile()) {
    case AuthorizedProfile::transporter:
      return N_("Transportador — Gestor");
    case AuthorizedProfile::recipient:
      return N_("Destinatário");
    case AuthorizedProfile::producer:
      break;
  }
  return N_("Produtor");
}

void GuideListController::_record(AuthDiagnosticStage stage, AuthDiagnosticCategory category,
                                  AuthDiagnosticCode code) {
  if (_trace) _trace->record(stage, category, code);
}

void GuideListController::_fail(MobFailureKind kind) {
  _failure = kind;
  _status = GuideListStatus::failure;
  if (!_busy) notifyListeners();
}

tk::Task<void> GuideListController::load(std::optional<std::int64_t> page) {
  if (_disposed || _busy) co_return;
  // Keeps the controller alive across the request even if the page lets go of it.
  const auto self = shared_from_this();

  ++_generation;
  _selection.reset();
  if (_trace) _trace->close();
  _trace = std::make_shared<AuthDiagnostic>();
  _currentPage = page ? *page : _pagination ? _pagination->page() : _currentPage;
  _guides.clear();
  _pagination.reset();
  _failure.reset();
  _sessionRejected = false;
  _contextRejected = false;

  if (!valid()) {
    _record(AuthDiagnosticStage::contextSelection, AuthDiagnosticCategory::context,
            AuthDiagnosticCode::mobContextMissing);
    _fail(MobFailureKind::sessionMissing);
    co_return;
  }
  _requested = true;
  _busy = true;
  _status = GuideListStatus::loading;
  notifyListeners();

  const std::uint64_t generation = _generation;
  const std::int64_t requestedPage = _currentPage;
  const auto trace = _trace;
  std::optional<ParsedDataset> dataset;
  std::optional<MobFailureKind> failure;
  try {
    const std::unique_ptr<GuideRepository> repository = _repositoryFactory();
    ParsedDataset answer =
        co_await repository->fetch(requestedPage, _appliedStateCode, _appliedDateFrom, _appliedDateTo, trace);
    dataset.emplace(std::move(answer));
  } catch (const MobException& error) {
    failure = error.kind();
  } catch (...) {
    failure = MobFailureKind::unexpected;
  }

  // Only the answer to the latest load, for the context it was asked for, counts.
  const bool current = !_disposed && generation == _generation && valid();
  if (current && dataset) {
    const ActionResult& result = dataset->result();
    const std::optional<CatalogPagination>& pagination = result.pagination();
    if (result.success() && pagination && pagination->page() == requestedPage &&
        pagination->pageSize() == GuideRepository::kPageSize) {
      _guides.reserve(dataset->guides().size());
      for (const GuideSummary& guide : dataset->guides()) _guides.push_back(std::make_shared<const GuideSummary>(guide));
      _pagination = pagination;
      _status = GuideListStatus::success;
    } else if (result.success()) {
      _record(AuthDiagnosticStage::datasetParser, AuthDiagnosticCategory::contract,
              AuthDiagnosticCode::mobDatasetContract);
      if (_trace)
        _trace->recordDatasetDiagnostic(DatasetDiagnostic(DatasetDiagnosticCode::paginationRequestMismatch,
                                                          {DatasetField::page, DatasetField::pageSize}));
      _fail(MobFailureKind::contract);
    } else {
      _sessionRejected = isSessionRejectionCode(result.code());
      _contextRejected = isContextRejectionCode(result.code());
      _fail(MobFailureKind::business);
    }
  } else if (current) {
    if (*failure == MobFailureKind::unexpected)
      _record(AuthDiagnosticStage::mobTransport, AuthDiagnosticCategory::unexpected,
              AuthDiagnosticCode::mobUnexpected);
    _fail(*failure);
  }
  _busy = false;
  if (!_disposed) notifyListeners();
}

bool GuideListController::_pendingFiltersValid() const {
  if (_pendingStateCode) {
    const auto& states = _statesController->states();
    const bool loaded = std::any_of(states.begin(), states.end(),
                                    [this](const RecyclingState& state) { return state.code() == *_pendingStateCode; });
    if (!loaded) return false;
  }
  MobileJobParameters parameters;
  parameters.contextId = _boundContext->contextId();
  parameters.stateCode = _pendingStateCode;
  parameters.dateFrom = _pendingDateFrom;
  parameters.dateTo = _pendingDateTo;
  try {
    (void)MobileJobBuilder::shared().build(MobileAction::listGuides, "validation", parameters);
  } catch (const std::invalid_argument&) {
    return false;
  }
  return true;
}

tk::Task<void> GuideListController::applyFilters() {
  if (_disposed || _busy || !valid()) co_return;
  const auto self = shared_from_this();
  if (!_pendingFiltersValid()) {
    _filterError = kFilterError;
    notifyListeners();
    co_return;
  }
  _filterError.reset();
  _appliedStateCode = _pendingStateCode;
  _appliedDateFrom = _pendingDateFrom;
  _appliedDateTo = _pendingDateTo;
  co_await load(1);
}

void GuideListController::_clearFilterValues() {
  _pendingStateCode.reset();
  _pendingDateFrom.reset();
  _pendingDateTo.reset();
  _appliedStateCode.reset();
  _appliedDateFrom.reset();
  _appliedDateTo.reset();
  _filterError.reset();
}

tk::Task<void> GuideListController::clearFilters() {
  if (_disposed || _busy || !valid()) co_return;
  const auto self = shared_from_this();
  _clearFilterValues();
  if (_requested) {
    co_await load(1);
  } else {
    notifyListeners();
  }
}

void GuideListController::editFilters(std::optional<std::string> dateFrom, std::optional<std::string> stateCode,
                                      std::optional<std::string> dateTo) {
  if (_disposed || _busy || !valid()) return;
  _pendingDateFrom = std::move(dateFrom);
  _pendingStateCode = std::move(stateCode);
  _pendingDateTo = std::move(dateTo);
  _filterError.reset();
  notifyListeners();
}

tk::Task<void> GuideListController::loadStates() {
  if (_disposed || !valid() || _busy) co_return;
  const auto self = shared_from_this();
  const auto states = _statesController;
  co_await states->load();
}

tk::Task<void> GuideListController::next() {
  if (!hasNext()) co_return;
  const auto self = shared_from_this();
  co_await load(_pagination->page() + 1);
}

tk::Task<void> GuideListController::previous() {
  if (!hasPrevious()) co_return;
  const auto self = shared_from_this();
  co_await load((_pagination ? _pagination->page() : 1) - 1);
}

GuideDetailSelectionPtr GuideListController::selectForDetail(const GuideSummaryPtr& guide) {
  if (_disposed || _busy || !valid() || _status != GuideListStatus::success || _selection) return nullptr;
  if (!guide || guide->guideId() <= 0) return nullptr;
  if (std::find(_guides.begin(), _guides.end(), guide) == _guides.end()) return nullptr;
  _selection = std::make_shared<GuideDetailSelection>(weak_from_this(), guide, _generation);
  return _selection;
}

void GuideListController::releaseSelection(const GuideDetailSelection& selection) {
  if (_selection.get() == &selection) _selection.reset();
}

void GuideListController::_disposeStates() {
  if (_statesDisposed) return;
  _statesDisposed = true;
  if (_statesController) _statesController->dispose();
}

void GuideListController::_sessionChanged() {
  if (_disposed || valid()) return;
  ++_generation;
  _selection.reset();
  _disposeStates();
  _clearFilterValues();
  _requested = false;
  _boundAccess.reset();
  _boundContext.reset();
  _failure.reset();
  _sessionRejected = false;
  _contextRejected = false;
  _guides.clear();
  _pagination.reset();
  _status = GuideListStatus::initial;
  _currentPage = 1;
  if (_trace) _trace->close();
  notifyListeners();
}

void GuideListController::dispose() {
  if (_disposed) return;
  _disposed = true;
  _disposeStates();
  _clearFilterValues();
  if (_selection) {
    // Wipes the guide an open detail loaded, at once.
    const auto onClear = _selection->onClear();
    if (onClear) onClear();
  }
  _selection.reset();
  _boundAccess.reset();
  _boundContext.reset();
  _storeSubscription.reset();
  _guides.clear();
  _pagination.reset();
  if (_trace) _trace->close();
  tk::ChangeNotifier::dispose();
}

}  // namespace vdl
