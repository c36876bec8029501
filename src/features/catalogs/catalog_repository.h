#pragma once
// Sends one catalog action (states, operations, groups and flows, LER codes)
// for the company access selected in the session store and gives back the
// parsed dataset. An unsuccessful RESULT fails with `business` and its result
// code (recorded in the trace); every other failure is a MobException too.
// The catalog controllers make one per request from a factory, so tests hand
// them a scripted one.
//
//   CatalogRepository repository(store, endpoint);
//   ParsedDataset states = co_await repository.fetch(MobileAction::listStates, {}, trace);

#include <chrono>
#include <functional>
#include <memory>

#include "core/soap/mob_client.h"
#include "model/session/memory_session_store.h"
#include "toolkit/core/task.h"

namespace vdl {

class CatalogRepository {
 public:
  // The store is shared, not owned, and must outlive the repository.
  CatalogRepository(const MemorySessionStore& store, const net::ServiceEndpoint& endpoint,
                    std::chrono::milliseconds timeout = net::kExchangeTimeout);
  virtual ~CatalogRepository() = default;

  // The repository must outlive the returned task; cancelling CANCELLABLE
  // aborts the exchange.
  virtual tk::Task<ParsedDataset> fetch(MobileAction action, MobCallParameters parameters,
                                        std::shared_ptr<AuthDiagnostic> trace, GCancellable* cancellable = nullptr);

 private:
  MobClient _client;
};

using CatalogRepositoryFactory = std::function<std::unique_ptr<CatalogRepository>()>;

}  // namespace vdl
