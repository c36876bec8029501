/*
 * Drives the sandbox's SOAP endpoint and its control endpoint through one PlainHttpsClient,
 * posting to URLs that the SandboxProcess resolves. Each request has a raw form that returns the
 * HTTP answer untouched, and a checked form built on it. signIn throws std::runtime_error on a
 * non-200 status before parsing. mob hands the status and body to SoapMobTransport with the parser
 * that responseParserFor picks, and control throws when the sandbox refuses. Each mob call
 * replaces the stored trace, so trace() only ever describes the latest mob call.
 */
#include "service_conversation.h"

#include <stdexcept>

#include "core/soap/mob_envelope_builder.h"
#include "core/soap/mob_response_parser.h"
#include "core/soap/secure_com_id_generator.h"
#include "core/soap/soap_mob_transport.h"
#include "core/soap/soap_namespaces.h"
#include "features/auth/access_envelope_builder.h"
#include "features/auth/access_response_parser.h"
#include "features/guides/data/guide_dataset_parser.h"
#include "features/guides/data/guide_detail_dataset_parser.h"

namespace vdl::test {

namespace {
constexpr const char* kSoapContentType = "text/xml; charset=utf-8";

// Joins the namespace and the operation with no separator between them and wraps the result in
// double quotes, which is the form the SOAPAction header carries.
std::string soapAction(const char* operation) {
  return std::string("\"") + soap::kServiceNamespace + operation + "\"";
}
}  // namespace

MobResponseParser responseParserFor(MobileAction action, const MobileJobParameters& parameters) {
  if (action == MobileAction::listGuides) {
    // The list parser is a shared instance that this function does not own, so the shared_ptr gets
    // a no-op deleter and never deletes it.
    return MobResponseParser(std::shared_ptr<const DatasetParserContract>(&GuideDatasetParser::shared(),
                                                                          [](const DatasetParserContract*) {}));
  }
  if (action == MobileAction::getGuide) {
    // A missing guideId reaches the detail parser as 0.
    return MobResponseParser(std::make_shared<GuideDetailDatasetParser>(parameters.guideId.value_or(0)));
  }
  return MobResponseParser();
}

HttpAnswer ServiceConversation::signInRaw(const std::string& username, const std::string& password) {
  // The device name is fixed, so every sign-in from these tests presents the same device.
  const std::string body = AccessEnvelopeBuilder().build("sandbox-test-device", password, username).release();
  return _http.post(_sandbox.url("/service.asmx"), kSoapContentType, body, {{"SOAPAction", soapAction("Access")}});
}

AccessResult ServiceConversation::signIn(const std::string& username, const std::string& password) {
  const HttpAnswer answer = signInRaw(username, password);
  // Only the HTTP status is checked here; any 200 answer goes on to AccessResponseParser whatever
  // its body holds.
  if (answer.status != 200) throw std::runtime_error("Access answered HTTP " + std::to_string(answer.status));
  // This trace is local and thrown away, so trace() reports nothing about sign-ins.
  AuthDiagnostic trace;
  return AccessResponseParser().parse(answer.body, trace);
}

std::string ServiceConversation::mobEnvelope(const std::string& sessionId, MobileAction action,
                                             const MobileJobParameters& parameters) {
  // A new SecureComIdGenerator supplies the job's identifier on every call.
  const std::string job = MobileJobBuilder::shared().build(action, SecureComIdGenerator().next(), parameters);
  return MobEnvelopeBuilder::shared().build(job, sessionId);
}

HttpAnswer ServiceConversation::mobRaw(const std::string& sessionId, MobileAction action,
                                       const MobileJobParameters& parameters) {
  return _http.post(_sandbox.url("/service.asmx"), kSoapContentType, mobEnvelope(sessionId, action, parameters),
                    {{"SOAPAction", soapAction("Mob")}});
}

ParsedDataset ServiceConversation::mob(const std::string& sessionId, MobileAction action,
                                       const MobileJobParameters& parameters) {
  const HttpAnswer answer = mobRaw(sessionId, action, parameters);
  // A fresh trace is installed before parsing, so it holds only what this call recorded, even when
  // receiveCaptured throws.
  _trace = std::make_shared<AuthDiagnostic>();
  // The status is passed on unchecked, so the transport's own rules decide what a non-200 answer
  // means.
  return SoapMobTransport::receiveCaptured(responseParserFor(action, parameters), static_cast<int>(answer.status),
                                           answer.body, action, *_trace);
}

HttpAnswer ServiceConversation::controlRaw(const std::string& json) {
  return _http.post(_sandbox.url("/control"), "application/json", json);
}

void ServiceConversation::control(const std::string& json) {
  const HttpAnswer answer = controlRaw(json);
  // Both the rejected JSON and the sandbox's answer body go into the message.
  if (answer.status != 200) throw std::runtime_error("control refused " + json + ": " + answer.body);
}

}  // namespace vdl::test
