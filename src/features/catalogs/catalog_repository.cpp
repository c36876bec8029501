/*
 * Wraps one MobClient over a SOAP transport and forwards each fetch to it, noting a business
 * failure in the trace before the error goes on.
 */
#include "features/catalogs/catalog_repository.h"

#include <utility>

namespace vdl {

CatalogRepository::CatalogRepository(const MemorySessionStore& store, const net::ServiceEndpoint& endpoint,
                                     std::chrono::milliseconds timeout)
    : _client(store, SoapMobTransport(endpoint, MobResponseParser(), timeout)) {}

tk::Task<ParsedDataset> CatalogRepository::fetch(MobileAction action, MobCallParameters parameters,
                                                 std::shared_ptr<AuthDiagnostic> trace, GCancellable* cancellable) {
  trace = traceOrOwn(std::move(trace));
  try {
    ParsedDataset dataset = co_await _client.call(action, std::move(parameters), trace, cancellable);
    co_return dataset;
  } catch (const MobException& error) {
    // Only business failures are recorded here. Every MobException is rethrown unchanged, and
    // other exceptions are not caught.
    if (error.kind() == MobFailureKind::business)
      trace->record(AuthDiagnosticStage::datasetParser, AuthDiagnosticCategory::business,
                    AuthDiagnosticCode::mobBusinessFailure);
    throw;
  }
}

}  // namespace vdl
