#pragma once
// Talks to a running sandbox with the client's own builders and parsers: the
// request texts come from the application's job and envelope builders, and
// every answer goes through the application's transport rules, response
// parser and dataset parser for the action. Anything the client would refuse
// comes back as the client's own exception.

#include <memory>
#include <string>

#include "core/soap/mob_response_parser.h"
#include "core/xml/mobile_job_builder.h"
#include "core/xml/parsed_dataset.h"
#include "features/auth/access_result.h"
#include "model/session/auth_diagnostic.h"
#include "support/plain_https_client.h"
#include "support/sandbox_process.h"

namespace vdl::test {

class ServiceConversation {
 public:
  explicit ServiceConversation(const SandboxProcess& sandbox) : _sandbox(sandbox) {}

  // The `Access` answer read by AccessResponseParser (throws AccessProtocolException).
  AccessResult signIn(const std::string& username, const std::string& password);
  // The `Access` answer as it came.
  HttpAnswer signInRaw(const std::string& username, const std::string& password);

  // One `Mob` action read as the application reads it (throws MobException).
  // Business refusals come back as datasets whose result is not a success.
  ParsedDataset mob(const std::string& sessionId, MobileAction action, const MobileJobParameters& parameters = {});
  HttpAnswer mobRaw(const std::string& sessionId, MobileAction action, const MobileJobParameters& parameters = {});

  // POST /control with a JSON text; expects it accepted.
  void control(const std::string& json);
  HttpAnswer controlRaw(const std::string& json);

  // The trace of the latest `mob` call.
  const AuthDiagnostic& trace() const { return *_trace; }
  PlainHttpsClient& http() { return _http; }

  // The envelope the application would send for this action.
  static std::string mobEnvelope(const std::string& sessionId, MobileAction action,
                                 const MobileJobParameters& parameters);

 private:
  const SandboxProcess& _sandbox;
  PlainHttpsClient _http;
  std::shared_ptr<AuthDiagnostic> _trace = std::make_shared<AuthDiagnostic>();
};

// The response parser the application uses for this action (the guide parsers
// for the guide actions).
MobResponseParser responseParserFor(MobileAction action, const MobileJobParameters& parameters);

}  // namespace vdl::test
