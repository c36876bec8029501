/*
 * Builds the request envelope for one action and sends it. buildMobRequest draws a ComId, requires
 * a version-4 UUID, has the job built, then wraps it with the session id. MobClient::call reads
 * the selected company from the store, builds with that company's session id and awaits the
 * transport. Each refusal is recorded in the trace before its MobException is thrown.
 */
#include "core/soap/mob_client.h"

#include "core/soap/mob_envelope_builder.h"
#include "model/text/text_rules.h"

namespace vdl {

namespace {

using Stage = AuthDiagnosticStage;
using Category = AuthDiagnosticCategory;
using Code = AuthDiagnosticCode;

// A random (version 4, variant 10) UUID in either letter case.
bool isVersion4Uuid(std::string_view text) {
  // Index 14 is the first character of the third group and 19 of the fourth, as in
  // xxxxxxxx-xxxx-4xxx-8xxx-xxxxxxxxxxxx; the && leaves them unread unless isNonZeroUuid accepted
  // the text.
  return text::isNonZeroUuid(text) && text[14] == '4' &&
         std::string_view("89abAB").find(text[19]) != std::string_view::npos;
}

}  // namespace

std::string buildMobRequest(const SecureComIdGenerator& generator, MobileAction action,
                            const MobileJobParameters& parameters, const std::string& sessionId,
                            AuthDiagnostic& trace) {
  const auto record = [&](Category category) { trace.record(Stage::sessionValidation, category, Code::mobUnexpected); };
  std::string comId;
  try {
    comId = generator.next();
  } catch (...) {
    // An empty ComId fails the check below, so a throwing generator ends as `contract` with a
    // contract record in the trace.
    comId.clear();  // a failing random source is refused like a malformed identifier
  }
  if (!isVersion4Uuid(comId)) {
    record(Category::contract);
    throw MobException(MobFailureKind::contract);
  }
  std::string job;
  try {
    job = MobileJobBuilder::shared().build(action, comId, parameters);
  } catch (const MobException&) {
    throw;
  } catch (...) {
    record(Category::unexpected);
    throw MobException(MobFailureKind::contract);
  }
  return MobEnvelopeBuilder::shared().build(job, sessionId);
}

MobClient::MobClient(const MemorySessionStore& store, SoapMobTransport transport,
                     std::shared_ptr<const SecureComIdGenerator> comIdGenerator)
    : _store(store), _transport(std::move(transport)), _comIdGenerator(std::move(comIdGenerator)) {}

tk::Task<ParsedDataset> MobClient::call(MobileAction action, MobCallParameters parameters,
                                        std::shared_ptr<AuthDiagnostic> trace, GCancellable* cancellable) {
  trace = traceOrOwn(std::move(trace));
  const AccessContextPtr company = _store.selectedCompany();
  // With no selected company no envelope is built and nothing is sent.
  if (!company) {
    trace->record(Stage::sessionValidation, Category::context, Code::mobContextMissing);
    throw MobException(MobFailureKind::sessionMissing);
  }
  std::string envelope = buildMobRequest(
      *_comIdGenerator, action, {.search = parameters.search, .page = parameters.page, .pageSize = parameters.pageSize},
      company->sessionId(), *trace);
  ParsedDataset dataset = co_await _transport.send(std::move(envelope), action, trace, cancellable);

  // For listAuthorized an unsuccessful RESULT is still recorded as a business failure, but the
  // dataset is returned so that its caller can read the code.
  if (!dataset.result().success()) {
    trace->record(Stage::sessionValidation, Category::business, Code::mobBusinessFailure);
    if (action != MobileAction::listAuthorized)
      throw MobException(MobFailureKind::business, std::string(dataset.result().code()));
  }
  co_return dataset;
}

}  // namespace vdl
