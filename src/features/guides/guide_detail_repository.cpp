/*
 * Builds and sends a `getGuide` request for the guide of a valid selection, using the context and
 * session held in the store. It gives back the parsed dataset. A selection that fails the checks
 * becomes a `sessionMissing` exception, and an unsuccessful business result is only recorded in
 * the trace.
 */
#include "features/guides/guide_detail_repository.h"

#include <utility>

#include "core/soap/mob_client.h"
#include "features/guides/data/guide_detail_dataset_parser.h"
#include "features/guides/guide_list_controller.h"

namespace vdl {

GuideDetailRepository::GuideDetailRepository(const MemorySessionStore& store, net::ServiceEndpoint endpoint,
                                             std::shared_ptr<const SecureComIdGenerator> comIdGenerator,
                                             std::chrono::milliseconds timeout)
    : _store(store),
      _endpoint(std::move(endpoint)),
      _comIdGenerator(std::move(comIdGenerator)),
      _timeout(timeout) {}

tk::Task<ParsedDataset> GuideDetailRepository::fetch(GuideDetailSelectionPtr selection,
                                                     std::shared_ptr<AuthDiagnostic> trace,
                                                     GCancellable* cancellable) {
  trace = traceOrOwn(std::move(trace));
  const auto list = selection ? selection->listController() : nullptr;
  // The list must still exist, must be bound to this same store (compared by address), and must
  // still hold the selection as valid. Otherwise the call is recorded as a context failure and
  // thrown as `sessionMissing`.
  if (!list || &list->store() != &_store || !selection->valid()) {
    trace->record(AuthDiagnosticStage::contextSelection, AuthDiagnosticCategory::context,
                  AuthDiagnosticCode::mobContextMissing);
    throw MobException(MobFailureKind::sessionMissing);
  }
  const std::int64_t guideId = selection->guide()->guideId();
  MobileJobParameters parameters;
  // The context ID and the session ID are read from the store at send time, not from the
  // selection.
  parameters.contextId = _store.selectedOperationalContext()->contextId();
  parameters.guideId = guideId;
  std::string envelope = buildMobRequest(*_comIdGenerator, MobileAction::getGuide, parameters,
                                         _store.selectedCompany()->sessionId(), *trace);

  // The parser is made for the guide asked for: an answer about another guide is refused.
  SoapMobTransport transport(_endpoint,
                             MobResponseParser(std::make_shared<const GuideDetailDatasetParser>(guideId)), _timeout);
  // Cancelling `cancellable` aborts this exchange.
  ParsedDataset dataset = co_await transport.send(std::move(envelope), MobileAction::getGuide, trace, cancellable);
  // A refused answer is still returned as a dataset; only a trace entry marks it.
  if (!dataset.result().success())
    trace->record(AuthDiagnosticStage::datasetParser, AuthDiagnosticCategory::business,
                  AuthDiagnosticCode::mobBusinessFailure);
  co_return dataset;
}

}  // namespace vdl
