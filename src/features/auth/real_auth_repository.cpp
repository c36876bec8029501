/*
 * Runs the sign-in against the service. It obtains the device identifier, builds and sends the
 * Access envelope, then checks and parses the answer in acceptAnswer, which publishes the
 * companies to the shared store. _signIn drives the flow: it clears the store and the trace first
 * and turns a thrown failure into a failed AuthResult. _access performs the device, envelope and
 * transport steps.
 */
#include "features/auth/real_auth_repository.h"

#include <utility>

#include "model/text/text_rules.h"
#include "features/auth/access_protocol_exception.h"

namespace vdl {

namespace {

using Stage = AuthDiagnosticStage;
using Category = AuthDiagnosticCategory;
using Code = AuthDiagnosticCode;

}  // namespace

RealAuthRepository::RealAuthRepository(AccessConfiguration configuration,
                                       std::shared_ptr<DeviceIdentityProvider> deviceIdentity,
                                       std::shared_ptr<MemorySessionStore> sessions,
                                       std::shared_ptr<AuthDiagnostic> diagnostic, std::chrono::milliseconds timeout)
    : _transport(std::move(configuration), timeout),
      _deviceIdentity(std::move(deviceIdentity)),
      _sessions(std::move(sessions)),
      _diagnostic(std::move(diagnostic)) {}

tk::Task<AuthResult> RealAuthRepository::signIn(std::string username, text::SecretText password) {
  // Taken now, not when the task first runs, so the repository outlives the task.
  return _signIn(shared_from_this(), std::move(username), std::move(password));
}

tk::Task<AuthResult> RealAuthRepository::_signIn(std::shared_ptr<RealAuthRepository> self, std::string username,
                                                 text::SecretText password) {
  MemorySessionStore& sessions = *self->_sessions;
  AuthDiagnostic& trace = *self->_diagnostic;
  // Companies of an earlier sign-in are gone as soon as this one starts, even while the exchange
  // is still pending.
  sessions.clear();
  trace.clear();
  trace.enter(Stage::accessTransport);
  std::optional<AuthFailureKind> failure;
  try {
    co_return AuthResult::access(co_await self->_access(username, password));
  } catch (const AccessProtocolException& error) {
    failure = error.kind();  // the failing step has recorded its own entry
  } catch (...) {
    // The entry goes to whatever stage the trace had reached, with accessTransport used when no
    // stage is set.
    trace.record(trace.stage().value_or(Stage::accessTransport), Category::unexpected, Code::accessUnexpected);
    failure = AuthFailureKind::contract;
  }
  // No company of an earlier sign-in survives a failed one.
  sessions.clear();
  co_return AuthResult::failed(*failure);
}

tk::Task<AccessResult> RealAuthRepository::_access(const std::string& username, const text::SecretText& password) {
  AuthDiagnostic& trace = *_diagnostic;
  std::string cellularId;
  try {
    // A failing provider is treated like a blank identifier, so both end in the same
    // deviceIdentity failure.
    cellularId = co_await _deviceIdentity->getCellularId();
  } catch (...) {
    cellularId.clear();
  }
  if (text::isBlank(cellularId)) {
    trace.record(Stage::accessTransport, Category::deviceIdentity, Code::accessDeviceIdentity);
    throw AccessProtocolException(AuthFailureKind::deviceIdentity);
  }
  // The envelope is held as SecretText because it contains the password.
  text::SecretText request = _envelopeBuilder.build(cellularId, password.view(), username);
  const AccessHttpResponse response = co_await _transport.send(request.release(), trace);
  co_return acceptAnswer(response, _parser, trace, _sessions.get());
}

AccessResult RealAuthRepository::acceptAnswer(const AccessHttpResponse& response, const AccessResponseParser& parser,
                                              AuthDiagnostic& trace, MemorySessionStore* sessions) {
  // A status outside 200 to 299 fails as http unless the body parses as a SOAP fault. A 500 with a
  // fault body reports soapFault. A 404 with an HTML page fails the parse, and that failure is
  // swallowed, so it reports http.
  if (response.statusCode < 200 || response.statusCode > 299) {
    // Only a SOAP fault tells more than the status itself.
    try {
      parser.parse(response.body, trace);
    } catch (const AccessProtocolException& error) {
      if (error.kind() == AuthFailureKind::soapFault) throw;
    } catch (...) {
    }
    trace.record(Stage::accessTransport, Category::http, Code::accessHttp);
    throw AccessProtocolException(AuthFailureKind::http);
  }
  AccessResult result = parser.parse(response.body, trace);
  if (result.success()) {
    // Companies are published on every success, but only a single company is selected. Any other
    // count records that a context choice is still needed.
    if (sessions) sessions->publishCompanies(result.contexts());
    if (result.contexts().size() == 1) {
      // Without a store, the answer is checked and returned but nothing is published or selected.
      if (sessions) sessions->select(result.contexts().front());
    } else {
      trace.record(Stage::contextSelection, Category::context, Code::contextRequired);
    }
  }
  return result;
}

}  // namespace vdl
