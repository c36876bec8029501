/*
 * Loads one manual catalog (operations, groups and flows, or LER codes) for the selected company,
 * through a repository made by the factory for each request. Only LER sends search text, page and
 * page size, and its answer must echo the requested page and size. search validates the text and
 * restarts at page 1, while next and previous move one page from the page the answer reported. An
 * answer is kept only when the company is still the one selected when the request began.
 */
#include "features/catalogs/manual_catalog_controller.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "core/xml/mobile_job_builder.h"
#include "model/text/source_text.h"
#include "model/text/text_rules.h"

namespace vdl {
namespace {

// Shown as the search error when the job builder refuses the text.
constexpr const char* kSearchError =
    N_("Pesquisa inválida: máximo de 200 caracteres, página entre 1 e 1.000.000 e tamanho entre 1 e 200.");

const FailureMessages kMessages{
    N_("Não foi possível concluir a consulta."),
    {
        {MobFailureKind::sessionMissing, N_("É necessário entrar novamente para consultar este catálogo.")},
        {MobFailureKind::timeout, N_("A consulta demorou demasiado. Tente novamente.")},
        {MobFailureKind::soapFault, N_("O serviço não conseguiu processar a consulta.")},
        {MobFailureKind::business, N_("Não foi possível consultar este catálogo.")},
    },
    {{Refusal::unavailable, N_("O catálogo não está disponível nesta configuração.")}},
};

// LER, like any value the switch does not return for, falls through to the final text.
std::string contractMessage(ManualCatalog catalog) {
  switch (catalog) {
    case ManualCatalog::operations:
      return N_("A resposta de operações não corresponde ao contrato esperado.");
    case ManualCatalog::groupsAndFlows:
      return N_("A resposta de grupos e fluxos não corresponde ao contrato esperado.");
    case ManualCatalog::ler:
      break;
  }
  return N_("A resposta de códigos ler não corresponde ao contrato esperado.");
}

}  // namespace

ManualCatalogController::ManualCatalogController(ManualCatalog catalog, MemorySessionStore& sessions,
                                                 CatalogRepositoryFactory repositoryFactory)
    : _catalog(catalog), _sessions(sessions), _repositoryFactory(std::move(repositoryFactory)) {}

std::string ManualCatalogController::message() const {
  // Contract and xml failures get the text that names this catalog; every other failure uses the
  // shared table.
  const bool contract = failure() == MobFailureKind::xml || failure() == MobFailureKind::contract;
  return contract ? contractMessage(_catalog) : messageFrom(kMessages);
}

std::int64_t ManualCatalogController::currentPage() const {
  // With no dataset, or an answer without pagination, the page counts as 1.
  if (!_dataset || !_dataset->result().pagination()) return 1;
  return _dataset->result().pagination()->page();
}

bool ManualCatalogController::canNext() const {
  if (status() == LoadStatus::loading || !_dataset) return false;
  const auto& pagination = _dataset->result().pagination();
  // Example: at page 2 of size 25 with 60 records, 50 < 60 allows next; at page 3, 75 is not below
  // 60, so it does not.
  if (!pagination || pagination->page() >= kMaxPage) return false;
  // An accepted answer has 25 to a page and a page below a million, so the product cannot overflow.
  return pagination->page() * pagination->pageSize() < pagination->totalRecords();
}

bool ManualCatalogController::canPrevious() const {
  // Previous is offered from page 2 upward and never while loading.
  return status() != LoadStatus::loading && currentPage() > 1;
}

// True means the answer is dropped. A missing pagination lists both fields, while a mismatch lists
// only the wrong ones. The refusal is recorded as a contract failure with a pagination diagnostic,
// then the request fails with `contract`.
bool ManualCatalogController::refusePaging(const ParsedDataset& answer, std::int64_t page) {
  const auto& pagination = answer.result().pagination();
  const bool pageWrong = !pagination || pagination->page() != page;
  const bool sizeWrong = !pagination || pagination->pageSize() != kLerPageSize;
  if (!pageWrong && !sizeWrong) return false;
  std::vector<DatasetField> fields;
  if (pageWrong) fields.push_back(DatasetField::page);
  if (sizeWrong) fields.push_back(DatasetField::pageSize);
  record(AuthDiagnosticStage::datasetParser, AuthDiagnosticCategory::contract, AuthDiagnosticCode::mobDatasetContract);
  trace()->recordDatasetDiagnostic(DatasetDiagnostic(DatasetDiagnosticCode::paginationRequestMismatch, std::move(fields)));
  fail(MobFailureKind::contract);
  return true;
}

tk::Task<void> ManualCatalogController::_request(std::int64_t page) {
  if (disposed() || status() == LoadStatus::loading) co_return;
  // Keeps the controller alive across the request even if the page lets go of it.
  const auto self = shared_from_this();
  // The old page and search error go before the request, so nothing stale shows while loading.
  _dataset.reset();
  _searchError.reset();
  const AccessContextPtr company = _sessions.selectedCompany();
  if (!startRequest(_sessions.hasCompanySession())) co_return;

  MobCallParameters parameters;
  // Other catalogs send empty parameters.
  if (_catalog == ManualCatalog::ler) {
    parameters.search = _appliedSearch;
    parameters.page = page;
    parameters.pageSize = kLerPageSize;
  }
  RequestOutcome outcome = co_await run(_repositoryFactory, [this, &parameters](CatalogRepository& repository) {
    return repository.fetch(action(_catalog), std::move(parameters), trace(), cancellable());
  });
  if (disposed()) co_return;
  // A failure is reported before the company check, so a refusal shows as is even after the
  // company changed.
  if (outcome.failure) {
    fail(*outcome.failure, outcome.refusal);
  } else if (_sessions.selectedCompany() != company) {
    // An answer for a company the user has left since is not shown.
    failContext(AuthDiagnosticCode::mobContextMismatch);
  } else if (_catalog != ManualCatalog::ler || !refusePaging(*outcome.dataset, page)) {
    // Reached only for a non-LER answer or a LER answer whose paging matched.
    _dataset = std::move(outcome.dataset);
    succeed();
  }
  notifyListeners();
}

tk::Task<void> ManualCatalogController::search(std::string text) {
  // Only the LER catalog searches.
  if (disposed() || status() == LoadStatus::loading || _catalog != ManualCatalog::ler) co_return;
  const auto self = shared_from_this();
  const std::string trimmed(text::trim(text));
  bool valid = true;
  try {
    // The job is built only to run the request rules on the text; it is discarded.
    (void)MobileJobBuilder::shared().build(MobileAction::listLerCodes, "validation",
                                           {.search = trimmed, .page = 1, .pageSize = kLerPageSize});
  } catch (const std::invalid_argument&) {
    valid = false;
  }
  if (!valid) {
    // Invalid text sends no request and keeps the applied search and the current page.
    _searchError = kSearchError;
    notifyListeners();
    co_return;
  }
  // Kept so that next and previous send the same search.
  _appliedSearch = trimmed;
  co_await _request(1);
}

tk::Task<void> ManualCatalogController::next() {
  if (!canNext()) co_return;
  const auto self = shared_from_this();
  // The next page is counted from the answer's page, not from any local counter.
  const std::int64_t page = currentPage() + 1;
  co_await _request(page);
}

tk::Task<void> ManualCatalogController::previous() {
  if (!canPrevious()) co_return;
  const auto self = shared_from_this();
  const std::int64_t page = currentPage() - 1;
  co_await _request(page);
}

void ManualCatalogController::dispose() {
  RequestCore::dispose();
  _dataset.reset();
  // A disposed controller also forgets the applied search.
  _appliedSearch.clear();
}

}  // namespace vdl
