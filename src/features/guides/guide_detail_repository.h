#pragma once
// Sends `getGuide` for the guide of a valid selection, in the selected
// context, and gives back the parsed detail. A business refusal comes back as
// the dataset; every other failure is a MobException. A new transport (and
// HTTP client) is made for every fetch.
//
//   GuideDetailRepository repository(store, endpoint);
//   ParsedDataset answer = co_await repository.fetch(selection, trace);

#include <chrono>
#include <memory>

#include "core/soap/secure_com_id_generator.h"
#include "core/soap/soap_mob_transport.h"
#include "features/guides/guide_detail_selection.h"
#include "model/session/memory_session_store.h"
#include "toolkit/core/task.h"

namespace vdl {

class GuideDetailRepository {
 public:
  // The store is shared, not owned, and must outlive the repository.
  GuideDetailRepository(const MemorySessionStore& store, net::ServiceEndpoint endpoint,
                        std::shared_ptr<const SecureComIdGenerator> comIdGenerator =
                            std::make_shared<SecureComIdGenerator>(),
                        std::chrono::milliseconds timeout = net::kExchangeTimeout);
  virtual ~GuideDetailRepository() = default;

  // The repository must outlive the returned task; cancelling `cancellable` aborts the exchange.
  virtual tk::Task<ParsedDataset> fetch(GuideDetailSelectionPtr selection, std::shared_ptr<AuthDiagnostic> trace,
                                        GCancellable* cancellable = nullptr);

 private:
  const MemorySessionStore& _store;
  net::ServiceEndpoint _endpoint;
  std::shared_ptr<const SecureComIdGenerator> _comIdGenerator;
  std::chrono::milliseconds _timeout;
};

}  // namespace vdl
