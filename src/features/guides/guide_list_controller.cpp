/*
 * Loads and pages the guide list for the company access and operational context captured at
 * construction, and hands a shown row to the detail route. Each load bumps a generation counter,
 * clears the rows and selection, and runs a repository fetch through RequestCore's run. The answer
 * counts only if no newer load started meanwhile and the bound objects are still the store's.
 * Filter actions edit or apply GuideFilters and then reload from page 1. A store change that
 * breaks valid() resets everything for good; dispose clears the same state and also wipes an open
 * detail.
 */
#include "features/guides/guide_list_controller.h"

#include <algorithm>
#include <utility>

#include "model/text/source_text.h"

namespace vdl {

namespace {

// The texts failureMessage picks from: a default, one per failure kind and one per refusal;
// contract and xml failures share a text.
const FailureMessages kMessages{
    N_("Não foi possível consultar as guias locais."),
    {
        {MobFailureKind::contract, N_("A resposta das guias não corresponde ao contrato esperado.")},
        {MobFailureKind::xml, N_("A resposta das guias não corresponde ao contrato esperado.")},
        {MobFailureKind::timeout, N_("A consulta de guias demorou demasiado.")},
        {MobFailureKind::soapFault, N_("O serviço não conseguiu processar a consulta de guias.")},
    },
    {
        {Refusal::session, N_("A sessão não está válida. Entre novamente.")},
        {Refusal::context, N_("O contexto não está autorizado. Escolha novamente o perfil.")},
    },
};

}  // namespace

// The store's access and context are captured once here. _storeSubscription is declared last, so
// its listener is set up only after every other member exists.
GuideListController::GuideListController(RepositoryFactory repositoryFactory, MemorySessionStore& store,
                                         std::shared_ptr<StatesCatalogController> statesController)
    : _statesController(std::move(statesController)),
      _store(store),
      _repositoryFactory(std::move(repositoryFactory)),
      _boundAccess(store.selectedCompany()),
      _boundContext(store.selectedOperationalContext()),
      _storeSubscription(store, [this] { _sessionChanged(); }) {}

bool GuideListController::valid() const {
  if (!GuideRepository::hasSelectedOperationalContext(_store)) return false;
  if (!_boundAccess || !_boundContext) return false;
  // Compared as pointers, so an equal but newly made access or context still counts as a change.
  if (_store.selectedCompany() != _boundAccess || _store.selectedOperationalContext() != _boundContext) return false;
  return _store.session() && _store.session()->id() == _boundAccess->sessionId();
}

bool GuideListController::hasNext() const {
  if (_busy || status() != LoadStatus::success || !_pagination) return false;
  // For example, page 2 of 25 rows with 60 records gives 50 < 60, so there is a next page; page 3
  // gives 75, so there is none.
  return _pagination->page() * _pagination->pageSize() < _pagination->totalRecords();
}

bool GuideListController::hasPrevious() const {
  if (_busy || status() != LoadStatus::success) return false;
  // With no pagination, for example after a failed load, this counts as page 1, so there is no
  // previous page.
  return (_pagination ? _pagination->page() : 1) > 1;
}

std::string GuideListController::message() const { return guideListMessage(refusal(), failure(), _boundContext); }

std::string guideListMessage(const std::optional<Refusal>& refusal, const std::optional<MobFailureKind>& failure,
                             const AuthorizedContextPtr& context) {
  // The repository throws sessionMissing when the store lacks a usable operational context. The
  // text names the bound context's profile; a null or producer context gets the producer text.
  if (failure == MobFailureKind::sessionMissing) {
    if (context && context->profile() == AuthorizedProfile::transporter)
      return N_("É necessário selecionar um contexto Transportador — Gestor válido.");
    if (context && context->profile() == AuthorizedProfile::recipient)
      return N_("É necessário selecionar um contexto Destinatário válido.");
    return N_("É necessário selecionar um contexto Produtor válido.");
  }
  return failureMessage(kMessages, refusal, failure);
}

std::string GuideListController::profileLabel() const {
  if (!valid()) return {};
  switch (_boundContext->profile()) {
    case AuthorizedProfile::transporter:
      return N_("Transportador — Gestor");
    case AuthorizedProfile::recipient:
      return N_("Destinatário");
    // Producer falls out of the switch, so any profile not listed above also gets this label.
    case AuthorizedProfile::producer:
      break;
  }
  return N_("Produtor");
}

tk::Task<void> GuideListController::load(std::optional<std::int64_t> page) {
  // Refuses reentry, so a second press while busy does not start a parallel request.
  if (disposed() || _busy) co_return;
  // Keeps the controller alive across the request even if the page lets go of it.
  const auto self = shared_from_this();

  // Bumping the generation makes any earlier request still in flight lose its answer.
  ++_generation;
  _selection.reset();
  // The page comes from the explicit page, else the page shown, else _currentPage. For example,
  // after a failed load(3) has reset the pagination, load() retries page 3.
  _currentPage = page ? *page : _pagination ? _pagination->page() : _currentPage;
  _guides.clear();
  _pagination.reset();
  _busy = valid();
  // Latches true once a load has actually started. clearFilters uses it to decide whether to
  // reload.
  _requested = _requested || _busy;
  if (!startRequest(_busy)) co_return;

  // Copied before the wait because the members can change while the request runs.
  const std::uint64_t generation = _generation;
  const std::int64_t requestedPage = _currentPage;
  RequestOutcome outcome = co_await run(_repositoryFactory, [this, requestedPage](GuideRepository& repository) {
    // Only the applied filters are sent, never pending edits.
    return repository.fetch(requestedPage, _filters.appliedStateCode(), _filters.appliedDateFrom(),
                            _filters.appliedDateTo(), trace(), cancellable());
  });
  // Only the answer to the latest load, for the context it was asked for, counts.
  if (!disposed() && generation == _generation && valid()) _accept(std::move(outcome), requestedPage);
  // Cleared even when the answer is dropped, so the next load can start.
  _busy = false;
  if (!disposed()) notifyListeners();
}

void GuideListController::_accept(RequestOutcome outcome, std::int64_t page) {
  if (outcome.failure) {
    fail(*outcome.failure, outcome.refusal);
    return;
  }
  const ParsedDataset& dataset = *outcome.dataset;
  const std::optional<CatalogPagination>& pagination = dataset.result().pagination();
  // The answer must echo the requested page and the fixed page size. For example, asking for page
  // 2 and getting page 1 is recorded as a contract failure.
  if (!pagination || pagination->page() != page || pagination->pageSize() != GuideRepository::kPageSize) {
    record(AuthDiagnosticStage::datasetParser, AuthDiagnosticCategory::contract, AuthDiagnosticCode::mobDatasetContract);
    trace()->recordDatasetDiagnostic(
        DatasetDiagnostic(DatasetDiagnosticCode::paginationRequestMismatch, {DatasetField::page, DatasetField::pageSize}));
    fail(MobFailureKind::contract);
    return;
  }
  _guides.reserve(dataset.guides().size());
  // Each row gets its own shared pointer, so selectForDetail can match a row by identity.
  for (const GuideSummary& guide : dataset.guides()) _guides.push_back(std::make_shared<const GuideSummary>(guide));
  _pagination = pagination;
  succeed();
}

tk::Task<void> GuideListController::applyFilters() {
  if (disposed() || _busy || !valid()) co_return;
  const auto self = shared_from_this();
  // When the filters do not validate against the loaded states and the context, the page is only
  // redrawn.
  if (!_filters.apply(_statesController->states(), _boundContext->contextId())) {
    notifyListeners();
    co_return;
  }
  co_await load(1);
}

tk::Task<void> GuideListController::clearFilters() {
  if (disposed() || _busy || !valid()) co_return;
  const auto self = shared_from_this();
  _filters.clear();
  // Before any load was requested, clearing only redraws the page.
  if (_requested) {
    co_await load(1);
  } else {
    notifyListeners();
  }
}

void GuideListController::editFilters(std::optional<std::string> dateFrom, std::optional<std::string> stateCode,
                                      std::optional<std::string> dateTo) {
  if (disposed() || _busy || !valid()) return;
  _filters.edit(std::move(dateFrom), std::move(stateCode), std::move(dateTo));
  notifyListeners();
}

tk::Task<void> GuideListController::loadStates() {
  if (disposed() || !valid() || _busy) co_return;
  const auto self = shared_from_this();
  // The local copy keeps the states controller alive across the wait.
  const auto states = _statesController;
  co_await states->load();
}

tk::Task<void> GuideListController::next() {
  if (!hasNext()) co_return;
  const auto self = shared_from_this();
  // hasNext has already ensured _pagination holds a value.
  co_await load(_pagination->page() + 1);
}

tk::Task<void> GuideListController::previous() {
  if (!hasPrevious()) co_return;
  const auto self = shared_from_this();
  co_await load((_pagination ? _pagination->page() : 1) - 1);
}

GuideDetailSelectionPtr GuideListController::selectForDetail(const GuideSummaryPtr& guide) {
  // Only one selection at a time, and only from a successful, idle, valid list.
  if (disposed() || _busy || !valid() || status() != LoadStatus::success || _selection) return nullptr;
  if (!guide || guide->guideId() <= 0) return nullptr;
  // The pointer must be one of the rows shown; an equal copy of a row is refused.
  if (std::find(_guides.begin(), _guides.end(), guide) == _guides.end()) return nullptr;
  _selection = std::make_shared<GuideDetailSelection>(weak_from_this(), guide, _generation);
  return _selection;
}

void GuideListController::releaseSelection(const GuideDetailSelection& selection) {
  // Matched by address, so releasing an older selection cannot drop a newer one.
  if (_selection.get() == &selection) _selection.reset();
}

void GuideListController::_disposeStates() {
  // Both _sessionChanged and dispose call this, so the flag makes it run once.
  if (_statesDisposed) return;
  _statesDisposed = true;
  if (_statesController) _statesController->dispose();
}

void GuideListController::_sessionChanged() {
  // Store notifications that leave the list valid are ignored.
  if (disposed() || valid()) return;
  ++_generation;
  _selection.reset();
  _disposeStates();
  _filters.clear();
  _requested = false;
  // With the bound access and context gone, valid() stays false from now on, so the reset is
  // permanent.
  _boundAccess.reset();
  _boundContext.reset();
  resetState();
  _guides.clear();
  _pagination.reset();
  _currentPage = 1;
  notifyListeners();
}

void GuideListController::dispose() {
  if (disposed()) return;
  RequestCore::dispose();
  _disposeStates();
  _filters.clear();
  if (_selection) {
    // Wipes the guide an open detail loaded, at once.
    const auto onClear = _selection->onClear();
    // Called before the selection is dropped.
    if (onClear) onClear();
  }
  _selection.reset();
  _boundAccess.reset();
  _boundContext.reset();
  // Stops any further _sessionChanged calls from the store.
  _storeSubscription.reset();
  _guides.clear();
  _pagination.reset();
}

}  // namespace vdl
