#pragma once
// Runs one service action for the company access selected in the session
// store: a new ComId, the job, the envelope with that access's session, one
// exchange. The two guide actions build their request with buildMobRequest
// and send it with a parser made for them.
//
//   MobClient client(store, SoapMobTransport(AccessConfiguration{}, MobResponseParser{}));
//   ParsedDataset states = co_await client.call(MobileAction::listStates, {}, trace);
//
// Every failure is a MobException; the store is only read.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/soap/secure_com_id_generator.h"
#include "core/soap/soap_mob_transport.h"
#include "core/xml/mobile_job_builder.h"
#include "model/session/memory_session_store.h"
#include "toolkit/core/task.h"

namespace vdl {

struct MobCallParameters {
  std::optional<std::int64_t> page = std::nullopt;
  std::optional<std::int64_t> pageSize = std::nullopt;
  std::optional<std::string> search = std::nullopt;
};

// The envelope of one ACTION under SESSION_ID, with a new ComId from
// GENERATOR. A failing generator, a ComId that is not a random UUID or a job
// the builder cannot make fails with `contract` (the builder's own refusals
// pass through); TRACE records why.
std::string buildMobRequest(const SecureComIdGenerator& generator, MobileAction action,
                            const MobileJobParameters& parameters, const std::string& sessionId,
                            AuthDiagnostic& trace);

class MobClient {
 public:
  // The store is shared, not owned, and must outlive the client.
  MobClient(const MemorySessionStore& store, SoapMobTransport transport,
            std::shared_ptr<const SecureComIdGenerator> comIdGenerator = std::make_shared<SecureComIdGenerator>());

  // The dataset of the action; an unsuccessful RESULT fails with `business`,
  // except for listAuthorized, whose caller reads the refusal code itself.
  // The client must outlive the returned task; cancelling `cancellable` aborts the exchange.
  tk::Task<ParsedDataset> call(MobileAction action, MobCallParameters parameters = {},
                               std::shared_ptr<AuthDiagnostic> trace = nullptr, GCancellable* cancellable = nullptr);

 private:
  const MemorySessionStore& _store;
  SoapMobTransport _transport;
  std::shared_ptr<const SecureComIdGenerator> _comIdGenerator;
};

}  // namespace vdl
