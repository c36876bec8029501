#pragma once
// Sign-in against the service: device identifier, `Access` exchange, answer
// checks, then the session store. The store ends either empty (any failure or
// refusal) or holding the companies and, with a single company, its selection.
//
//   auto repository = std::make_shared<vdl::RealAuthRepository>(configuration, provider, sessions, trace);
//   vdl::AuthResult result = co_await repository->signIn(username, password);

#include <chrono>
#include <memory>
#include <string>

#include "core/text/secret_text.h"
#include "features/auth/access_envelope_builder.h"
#include "features/auth/access_response_parser.h"
#include "features/auth/auth_repository.h"
#include "features/auth/device_identity_provider.h"
#include "features/auth/soap_access_transport.h"
#include "model/session/auth_diagnostic.h"
#include "model/session/memory_session_store.h"

namespace vdl {

class RealAuthRepository final : public AuthRepository, public std::enable_shared_from_this<RealAuthRepository> {
 public:
  RealAuthRepository(AccessConfiguration configuration, std::shared_ptr<DeviceIdentityProvider> deviceIdentity,
                     std::shared_ptr<MemorySessionStore> sessions, std::shared_ptr<AuthDiagnostic> diagnostic,
                     std::chrono::milliseconds timeout = net::kExchangeTimeout);

  // The repository must be owned by a shared_ptr: the sign-in keeps it alive.
  tk::Task<AuthResult> signIn(std::string username, text::SecretText password) override;

  // The sign-in from a received answer on: the status rules (with the trial
  // parse for a SOAP fault), the parse, and, with a store, publishing the
  // companies and selecting a single one. Throws AccessProtocolException.
  static AccessResult acceptAnswer(const AccessHttpResponse& response, const AccessResponseParser& parser,
                                   AuthDiagnostic& trace, MemorySessionStore* sessions);

  const std::shared_ptr<MemorySessionStore>& sessions() const noexcept { return _sessions; }
  const std::shared_ptr<AuthDiagnostic>& diagnostic() const noexcept { return _diagnostic; }

 private:
  static tk::Task<AuthResult> _signIn(std::shared_ptr<RealAuthRepository> self, std::string username,
                                      text::SecretText password);
  tk::Task<AccessResult> _access(const std::string& username, const text::SecretText& password);

  SoapAccessTransport _transport;
  std::shared_ptr<DeviceIdentityProvider> _deviceIdentity;
  std::shared_ptr<MemorySessionStore> _sessions;
  AccessResponseParser _parser;
  AccessEnvelopeBuilder _envelopeBuilder;
  std::shared_ptr<AuthDiagnostic> _diagnostic;
};

}  // namespace vdl
