/*
 * Performs one action the way the signed-in application would: it checks the store's selected
 * company and context, builds the job and the envelope, and sends it through the Mob transport
 * inside a coroutine task. Failures before sending are recorded on the trace at the session
 * validation stage and thrown as MobException. A business refusal in the answer is recorded at the
 * stage that refusalOf gives, but the dataset is still returned.
 */
#include "probe_action_call.h"

#include <string>

#include "core/soap/mob_envelope_builder.h"
#include "core/soap/mob_exception.h"
#include "core/soap/secure_com_id_generator.h"
#include "core/soap/soap_mob_transport.h"
#include "features/guides/data/guide_dataset_parser.h"
#include "features/guides/data/guide_detail_dataset_parser.h"
#include "probe_refusal.h"

namespace vdl::check {

namespace {

using Stage = AuthDiagnosticStage;
using Category = AuthDiagnosticCategory;
using Code = AuthDiagnosticCode;

bool isGuideAction(MobileAction action) {
  return action == MobileAction::listGuides || action == MobileAction::getGuide;
}

// getGuide falls back to guide id 0 when none is given; listGuides wraps the shared guide parser
// with a deleter that does nothing; every other action uses the default parser.
MobResponseParser parserFor(MobileAction action, const MobileJobParameters& parameters) {
  if (action == MobileAction::getGuide) {
    return MobResponseParser(std::make_shared<GuideDetailDatasetParser>(parameters.guideId.value_or(0)));
  }
  if (action == MobileAction::listGuides) {
    // The shared guide parser lives for the whole run.
    return MobResponseParser(std::shared_ptr<const DatasetParserContract>(
        &GuideDatasetParser::shared(), [](const DatasetParserContract*) {}));
  }
  return MobResponseParser{};
}

}  // namespace

tk::Task<ParsedDataset> callAction(const MemorySessionStore& store, AccessConfiguration configuration,
                                   MobileAction action, MobileJobParameters parameters,
                                   std::shared_ptr<AuthDiagnostic> trace) {
  // Lets every check below record without testing for a null trace.
  const auto record = [&](Category category, Code code) {
    if (trace) trace->record(Stage::sessionValidation, category, code);
  };

  const AccessContextPtr company = store.selectedCompany();
  const AuthorizedContextPtr context = store.selectedOperationalContext();
  // A company is always required, an operational context only for guide actions.
  if (!company || (isGuideAction(action) && !context)) {
    record(Category::context, Code::mobContextMissing);
    throw MobException(MobFailureKind::sessionMissing);
  }
  // Guide actions always take the context from the store, replacing any contextId given in the
  // parameters.
  if (isGuideAction(action)) parameters.contextId = context->contextId();

  std::string job;
  try {
    // Catches everything, so any failure while building becomes a contract failure and no request
    // is sent.
    job = MobileJobBuilder::shared().build(action, SecureComIdGenerator().next(), parameters);
  } catch (...) {
    // A refused parameter or a failing random source: nothing is sent.
    record(Category::unexpected, Code::mobUnexpected);
    throw MobException(MobFailureKind::contract);
  }

  std::string envelope = MobEnvelopeBuilder::shared().build(job, company->sessionId());
  SoapMobTransport transport(std::move(configuration), parserFor(action, parameters));
  // parameters and configuration are owned by the coroutine frame, so they outlive the suspension.
  ParsedDataset dataset = co_await transport.send(std::move(envelope), action, trace);
  // Recorded where the action's screen records it.
  if (!dataset.result().success() && trace) {
    trace->record(refusalOf(action, dataset.result().code()).stage, Category::business, Code::mobBusinessFailure);
  }
  co_return dataset;
}

}  // namespace vdl::check
