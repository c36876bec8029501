#include "features/catalogs/manual_catalog_controller.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "model/text/source_text.h"
#include "model/text/text_rules.h"
#include "core/xml/mobile_job_builder.h"
#include "features/catalogs/data/catalog_call.h"

namespace vdl {
namespace {

constexpr const char* kSearchError =
    N_("Pesquisa inválida: máximo de 200 caracteres, página entre 1 e 1.000.000 e tamanho entre 1 e 200.");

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

AuthDiagnosticCategory categoryOf(MobFailureKind kind) {
  if (kind == MobFailureKind::business) return AuthDiagnosticCategory::business;
  if (kind == MobFailureKind::contract) return AuthDiagnosticCategory::contract;
  return AuthDiagnosticCategory::context;
}

}  // namespace

ManualCatalogController::ManualCatalogController(ManualCatalog catalog, MemorySessionStore& sessions,
                                                 ClientFactory clientFactory)
    : _catalog(catalog), _sessions(sessions), _clientFactory(std::move(clientFactory)) {}

ManualCatalogController::~ManualCatalogController() {
  if (_trace) _trace->close();
}

std::string ManualCatalogController::message() const {
  if (_unavailable) return N_("O catálogo não está disponível nesta configuração.");
  if (!_failure) return N_("Não foi possível concluir a consulta.");
  switch (*_failure) {
    case MobFailureKind::sessionMissing:
      return N_("É necessário entrar novamente para consultar este catálogo.");
    case MobFailureKind::timeout:
      return N_("A consulta demorou demasiado. Tente novamente.");
    case MobFailureKind::connection:
      return N_("Não foi possível ligar ao serviço.");
    case MobFailureKind::certificate:
      return N_("Não foi possível validar a ligação segura.");
    case MobFailureKind::http:
      return N_("O serviço não respondeu com sucesso.");
    case MobFailureKind::soapFault:
      return N_("O serviço não conseguiu processar a consulta.");
    case MobFailureKind::xml:
    case MobFailureKind::contract:
      return contractMessage(_catalog);
    case MobFailureKind::business:
      return N_("Não foi possível consultar este catálogo.");
    case MobFailureKind::unexpected:
      break;
  }
  return N_("Não foi possível concluir a consulta.");
}

std::int64_t ManualCatalogController::currentPage() const {
  if (!_dataset || !_dataset->result().pagination()) return 1;
  return _dataset->result().pagination()->page();
}

bool ManualCatalogController::canNext() const {
  if (_status == ManualCatalogStatus::loading || !_dataset) return false;
  const auto& pagination = _dataset->result().pagination();
  if (!pagination || pagination->page() >= kMaxPage) return false;
  // An accepted answer has 25 to a page and a page below a million, so the product cannot overflow.
  return pagination->page() * pagination->pageSize() < pagination->totalRecords();
}

bool ManualCatalogController::canPrevious() const {
  return _status != ManualCatalogStatus::loading && currentPage() > 1;
}

void ManualCatalogController::fail(const Failure& failure) {
  if (_disposed) return;
  _failure = failure.kind;
  _status = ManualCatalogStatus::failure;
  if (_trace) {
    if (failure.stage && failure.code) {
      _trace->record(*failure.stage, categoryOf(failure.kind), *failure.code);
    } else if (!_trace->snapshot()) {
      // Whatever broke without a record of its own is reported as unexpected.
      _trace->record(AuthDiagnosticStage::mobTransport, AuthDiagnosticCategory::unexpected,
                     AuthDiagnosticCode::mobUnexpected);
    }
    if (failure.diagnostic) _trace->recordDatasetDiagnostic(*failure.diagnostic);
  }
  notifyListeners();
}

std::optional<ManualCatalogController::Failure> ManualCatalogController::paginationMismatch(
    const ParsedDataset& answer, std::int64_t page) const {
  const auto& pagination = answer.result().pagination();
  const bool pageWrong = !pagination || pagination->page() != page;
  const bool sizeWrong = !pagination || pagination->pageSize() != kLerPageSize;
  if (!pageWrong && !sizeWrong) return std::nullopt;
  std::vector<DatasetField> fields;
  if (pageWrong) fields.push_back(DatasetField::page);
  if (sizeWrong) fields.push_back(DatasetField::pageSize);
  return Failure{MobFailureKind::contract, AuthDiagnosticStage::datasetParser, AuthDiagnosticCode::mobDatasetContract,
                 DatasetDiagnostic(DatasetDiagnosticCode::paginationRequestMismatch, std::move(fields))};
}

tk::Task<void> ManualCatalogController::_request(std::int64_t page) {
  if (_disposed || _status == ManualCatalogStatus::loading) co_return;
  // Keeps the controller alive across the request even if the page lets go of it.
  const auto self = shared_from_this();

  if (_trace) _trace->close();
  _trace = std::make_shared<AuthDiagnostic>();
  _dataset.reset();
  _failure.reset();
  _searchError.reset();
  _unavailable = false;
  _sessionRejected = false;

  const AccessContextPtr company = _sessions.selectedCompany();
  if (!_sessions.hasCompanySession()) {
    fail({MobFailureKind::sessionMissing, AuthDiagnosticStage::contextSelection,
          AuthDiagnosticCode::mobContextMissing});
    co_return;
  }
  _status = ManualCatalogStatus::loading;
  notifyListeners();

  MobCallParameters parameters;
  if (_catalog == ManualCatalog::ler) {
    parameters.search = _appliedSearch;
    parameters.page = page;
    parameters.pageSize = kLerPageSize;
  }
  CatalogCallOutcome outcome = co_await callCatalog(_clientFactory, action(_catalog), std::move(parameters), _trace);
  if (_disposed) co_return;
  if (outcome.unavailable) _unavailable = true;
  _sessionRejected = outcome.sessionRejected;
  const std::optional<MobFailureKind>& failure = outcome.failure;
  std::optional<ParsedDataset>& answer = outcome.dataset;

  if (failure) {
    if (*failure == MobFailureKind::business) {
      fail({*failure, AuthDiagnosticStage::datasetParser, AuthDiagnosticCode::mobBusinessFailure});
    } else {
      fail({*failure});
    }
    co_return;
  }
  // An answer for a company the user has left since is not shown.
  if (_sessions.selectedCompany() != company) {
    fail({MobFailureKind::sessionMissing, AuthDiagnosticStage::contextSelection,
          AuthDiagnosticCode::mobContextMismatch});
    co_return;
  }
  if (_catalog == ManualCatalog::ler) {
    if (const auto mismatch = paginationMismatch(*answer, page)) {
      fail(*mismatch);
      co_return;
    }
  }
  _dataset = std::move(answer);
  _status = ManualCatalogStatus::success;
  notifyListeners();
}

tk::Task<void> ManualCatalogController::search(std::string text) {
  if (_disposed || _status == ManualCatalogStatus::loading || _catalog != ManualCatalog::ler) co_return;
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
    _searchError = kSearchError;
    notifyListeners();
    co_return;
  }
  _appliedSearch = trimmed;
  co_await _request(1);
}

tk::Task<void> ManualCatalogController::next() {
  if (!canNext()) co_return;
  const auto self = shared_from_this();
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
  _disposed = true;
  if (_trace) _trace->close();
  _dataset.reset();
  _appliedSearch.clear();
  tk::ChangeNotifier::dispose();
}

}  // namespace vdl
