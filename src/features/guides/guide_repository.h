#pragma once
// Sends `listGuides` for one page of the guides of the operational context
// selected in the session store, with the applied filters, and gives back the
// parsed page. A business refusal comes back as the dataset (its RESULT says
// so); every other failure is a MobException.
//
//   GuideRepository repository(endpoint, store);
//   ParsedDataset page = co_await repository.fetch(2, std::nullopt, "2024-01-01", std::nullopt, trace);

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/soap/secure_com_id_generator.h"
#include "core/soap/soap_mob_transport.h"
#include "model/session/memory_session_store.h"
#include "toolkit/core/task.h"

namespace vdl {

class GuideRepository {
 public:
  // Rows per page; the service must answer with this page size.
  static constexpr std::int64_t kPageSize = 25;

  // The store is shared, not owned, and must outlive the repository.
  GuideRepository(net::ServiceEndpoint endpoint, const MemorySessionStore& store,
                  std::shared_ptr<const SecureComIdGenerator> comIdGenerator = std::make_shared<SecureComIdGenerator>(),
                  std::chrono::milliseconds timeout = net::kExchangeTimeout);
  virtual ~GuideRepository() = default;

  // A selected company whose access carries the current session, and a chosen
  // context that is a supported operational one with a well-formed id.
  static bool hasSelectedOperationalContext(const MemorySessionStore& store);

  // The repository must outlive the returned task; cancelling `cancellable` aborts the exchange.
  virtual tk::Task<ParsedDataset> fetch(std::int64_t page, std::optional<std::string> stateCode,
                                        std::optional<std::string> dateFrom, std::optional<std::string> dateTo,
                                        std::shared_ptr<AuthDiagnostic> trace, GCancellable* cancellable = nullptr);

 private:
  const MemorySessionStore& _store;
  std::shared_ptr<const SecureComIdGenerator> _comIdGenerator;
  SoapMobTransport _transport;
};

}  // namespace vdl
