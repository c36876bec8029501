/*
 * Fetches one page of guides for the operational context the store holds at call time. fetch first
 * checks that context and throws MobException sessionMissing before anything is sent. It then
 * fills MobileJobParameters with the context id, page, fixed page size and optional filters, and
 * builds the envelope with the selected company's session id. The transport, set up with the guide
 * dataset parser, sends it and returns the parsed dataset; one whose result reports no success is
 * traced as a business failure but still returned.
 */
#include "features/guides/guide_repository.h"

#include <utility>

#include "core/soap/mob_client.h"
#include "features/guides/data/guide_dataset_parser.h"
#include "model/session/operational_context_check.h"

namespace vdl {

GuideRepository::GuideRepository(net::ServiceEndpoint endpoint, const MemorySessionStore& store,
                                 std::shared_ptr<const SecureComIdGenerator> comIdGenerator,
                                 std::chrono::milliseconds timeout)
    : _store(store),
      _comIdGenerator(std::move(comIdGenerator)),
      _transport(std::move(endpoint), MobResponseParser(sharedDatasetParser(GuideDatasetParser::shared())),
                 timeout) {}

bool GuideRepository::hasSelectedOperationalContext(const MemorySessionStore& store) {
  return vdl::hasSelectedOperationalContext(store);
}

tk::Task<ParsedDataset> GuideRepository::fetch(std::int64_t page, std::optional<std::string> stateCode,
                                               std::optional<std::string> dateFrom, std::optional<std::string> dateTo,
                                               std::shared_ptr<AuthDiagnostic> trace, GCancellable* cancellable) {
  trace = traceOrOwn(std::move(trace));
  if (!hasSelectedOperationalContext(_store)) {
    trace->record(AuthDiagnosticStage::contextSelection, AuthDiagnosticCategory::context,
                  AuthDiagnosticCode::mobContextMissing);
    throw MobException(MobFailureKind::sessionMissing);
  }
  MobileJobParameters parameters;
  // The check above guarantees a selected context and company, so these dereferences are covered.
  parameters.contextId = _store.selectedOperationalContext()->contextId();
  parameters.page = page;
  parameters.pageSize = kPageSize;
  parameters.stateCode = std::move(stateCode);
  parameters.dateFrom = std::move(dateFrom);
  parameters.dateTo = std::move(dateTo);
  std::string envelope = buildMobRequest(*_comIdGenerator, MobileAction::listGuides, parameters,
                                         _store.selectedCompany()->sessionId(), *trace);

  // _transport and _store are members, which is why the repository must outlive the task.
  ParsedDataset dataset = co_await _transport.send(std::move(envelope), MobileAction::listGuides, trace, cancellable);
  if (!dataset.result().success())
    trace->record(AuthDiagnosticStage::datasetParser, AuthDiagnosticCategory::business,
                  AuthDiagnosticCode::mobBusinessFailure);
  co_return dataset;
}

}  // namespace vdl
