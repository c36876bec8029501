/*
 * Turns a client factory and one call into an outcome that no exception leaves. No factory, a
 * throwing factory or a null client marks the outcome unavailable with `unexpected`.
 */
#include "features/catalogs/data/catalog_call.h"

#include <utility>

#include "core/soap/mob_result_codes.h"

namespace vdl {

tk::Task<CatalogCallOutcome> callCatalog(MobClientFactory factory, MobileAction action, MobCallParameters parameters,
                                         std::shared_ptr<AuthDiagnostic> trace) {
  CatalogCallOutcome outcome;
  std::unique_ptr<MobClient> client;
  try {
    client = factory ? factory() : nullptr;
  } catch (...) {
    // A factory that throws is treated the same as one that gives no client.
    client.reset();
  }
  if (!client) {
    outcome.unavailable = true;
    outcome.failure = MobFailureKind::unexpected;
    co_return outcome;
  }
  try {
    ParsedDataset answer = co_await client->call(action, std::move(parameters), std::move(trace));
    outcome.dataset.emplace(std::move(answer));
  } catch (const MobException& error) {
    outcome.failure = error.kind();
    // The error's result code alone decides whether the session counts as rejected.
    outcome.sessionRejected = isSessionRejectionCode(error.resultCode());
  } catch (...) {
    // Any other exception becomes `unexpected` but, since a client existed, not unavailable.
    outcome.failure = MobFailureKind::unexpected;
  }
  co_return outcome;
}

}  // namespace vdl
