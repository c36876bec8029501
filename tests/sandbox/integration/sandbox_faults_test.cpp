// Every fault the sandbox offers, chosen by the control request or by a fault
// user, reaches the application's real HTTPS transport as the failure kind,
// trace record and dataset diagnostic the application must report.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/soap/mob_exception.h"
#include "core/soap/soap_mob_transport.h"
#include "demo_file.h"
#include "features/auth/access_configuration.h"
#include "features/auth/access_protocol_exception.h"
#include "shared_sandbox_test.h"
#include "toolkit/core/task.h"
#include "toolkit/ui/testing/run_until.h"

namespace vdl::test {
namespace {

using namespace std::chrono_literals;

// The failure kind, the authentication diagnostic code and, for dataset faults only, the dataset
// diagnostic that one spoilt answer must leave behind; expectFailure checks diagnostic only when
// it is set.
struct Expectation {
  MobFailureKind kind;
  AuthDiagnosticCode code;
  std::optional<DatasetDiagnosticCode> diagnostic = std::nullopt;
};

// What the client must make of each fault.
Expectation expectationFor(const std::string& fault) {
  // Keyed by the sandbox's fault names; built once on first use and shared by every test.
  static const std::map<std::string, Expectation> table{
      {"delay", {MobFailureKind::timeout, AuthDiagnosticCode::mobTimeout}},
      {"redirect", {MobFailureKind::http, AuthDiagnosticCode::mobHttp}},
      {"http500", {MobFailureKind::http, AuthDiagnosticCode::mobHttp}},
      {"http500Fault", {MobFailureKind::soapFault, AuthDiagnosticCode::mobSoapFault}},
      {"soapFault", {MobFailureKind::soapFault, AuthDiagnosticCode::mobSoapFault}},
      {"oversized", {MobFailureKind::contract, AuthDiagnosticCode::mobResponseLimit}},
      {"oversizedUndeclared", {MobFailureKind::contract, AuthDiagnosticCode::mobResponseLimit}},
      {"malformedUtf8", {MobFailureKind::xml, AuthDiagnosticCode::mobSoapXml}},
      {"doctype", {MobFailureKind::contract, AuthDiagnosticCode::mobDtd}},
      {"wrongPagination",
       {MobFailureKind::contract, AuthDiagnosticCode::mobDatasetContract, DatasetDiagnosticCode::paginationRangeInvalid}},
      {"duplicateSequence",
       {MobFailureKind::contract, AuthDiagnosticCode::mobDatasetContract, DatasetDiagnosticCode::itemSequenceInvalid}},
      {"wrongItemCount",
       {MobFailureKind::contract, AuthDiagnosticCode::mobDatasetContract, DatasetDiagnosticCode::itemCountMismatch}},
      {"truncated", {MobFailureKind::connection, AuthDiagnosticCode::mobConnection}},
  };
  // at() throws std::out_of_range for a fault with no entry, so a fault name without an
  // expectation fails the test instead of passing unchecked.
  return table.at(fault);
}

// The deadline of the delay faults' requests, below every delay used; the
// others get the production deadline, so that a busy machine cannot turn their
// fault into a timeout.
constexpr auto kShortDeadline = 2500ms;

// Held (delayed) answers must not keep the sandbox from stopping cleanly.
class SandboxFaults : public SharedSandboxTest {
 protected:

  // After a send, dataset is set when the transport returned an answer and failure when it threw a
  // MobException; trace is a fresh diagnostic per outcome, handed to the transport to fill.
  struct Outcome {
    std::optional<ParsedDataset> dataset;
    std::optional<MobFailureKind> failure;
    std::shared_ptr<AuthDiagnostic> trace = std::make_shared<AuthDiagnostic>();
  };

  // One request through the application's own transport over HTTPS.
  Outcome send(const std::string& session, MobileAction action, const MobileJobParameters& parameters = {},
               std::chrono::milliseconds deadline = net::kExchangeTimeout) {
    Outcome outcome;
    // Drives the coroutine on the event loop until it ends, so send blocks and returns the
    // finished outcome.
    tk::runUntilComplete(sendInto(outcome, session, action, parameters, deadline));
    return outcome;
  }

  // Everything but outcome is taken by value, so the coroutine frame owns its copies; outcome is a
  // reference, so the caller must keep it alive until the task ends, as the hold test does with
  // held.
  static tk::Task<void> sendInto(Outcome& outcome, std::string session, MobileAction action,
                                 MobileJobParameters parameters, std::chrono::milliseconds deadline) {
    // The application's own transport, pointed at the sandbox over HTTPS with the test CA and
    // given the parser that the action and parameters call for.
    SoapMobTransport transport(AccessConfiguration("https://localhost:" + std::to_string(_sandbox->port()) + "/service.asmx",
                                                   kCaFile),
                               responseParserFor(action, parameters), deadline);
    try {
      ParsedDataset answer = co_await transport.send(ServiceConversation::mobEnvelope(session, action, parameters),
                                                     action, outcome.trace);
      outcome.dataset.emplace(std::move(answer));
    } catch (const MobException& e) {
      // Only MobException is turned into a failure kind; any other exception leaves the coroutine
      // and reaches the test.
      outcome.failure = e.kind();
    }
  }

  // The answers a hold keeps now, read from the control state (choosing the
  // payload form the suite already uses changes nothing).
  std::int64_t heldAnswers() {
    // Each call is itself a control request; its answer carries the current state, of which only
    // "held" is read, and at() throws if that field is missing.
    const HttpAnswer answer = service.controlRaw(R"({"payloadForm":"alternate"})");
    return nlohmann::json::parse(answer.body).at("held").get<std::int64_t>();
  }

  void expectFailure(const Outcome& outcome, const std::string& fault) {
    const Expectation expected = expectationFor(fault);
    // An ASSERT in this helper returns from the helper only; the calling test goes on.
    ASSERT_TRUE(outcome.failure) << fault << " was accepted";
    EXPECT_EQ(*outcome.failure, expected.kind) << wireName(*outcome.failure);
    EXPECT_EQ(outcome.trace->code(), expected.code);
    if (expected.diagnostic) {
      ASSERT_TRUE(outcome.trace->datasetDiagnostic());
      EXPECT_EQ(outcome.trace->datasetDiagnostic()->code(), *expected.diagnostic);
    }
  }

  std::string firstContextOf(const std::string& username) {
    // The demonstration data decides the context: the user's first company, then that company's
    // first context id.
    return demoCompany(demoUser(username)["companies"][0])["contexts"][0]["id"];
  }
};

TEST_F(SandboxFaults, EachControlFaultSpoilsTheNextAnswerOnly) {
  const std::string session = sessionOf("ana.silva");
  const std::string contextId = firstContextOf("ana.silva");
  for (const std::string fault : {"delay", "redirect", "http500", "http500Fault", "soapFault", "oversized",
                                  "oversizedUndeclared", "malformedUtf8", "doctype", "wrongPagination",
                                  "duplicateSequence", "wrongItemCount", "truncated"}) {
    SCOPED_TRACE(fault);
    // Paged datasets for the pagination fault; a list with items for the others.
    const bool paged = fault == "wrongPagination";
    const MobileAction action = paged ? MobileAction::listGuides : MobileAction::listStates;
    const MobileJobParameters parameters =
        paged ? MobileJobParameters{.contextId = contextId, .page = 1, .pageSize = 25} : MobileJobParameters{};
    std::string command = R"({"fault":")" + fault + R"(","scope":"next")";
    // Five seconds is longer than kShortDeadline (2.5 s), so the client gives up first and reports
    // a timeout.
    if (fault == "delay") command += R"(,"seconds":5)";
    service.control(command + "}");
    expectFailure(send(session, action, parameters, fault == "delay" ? kShortDeadline : net::kExchangeTimeout), fault);
    const Outcome after = send(session, action, parameters);
    // Scope "next" must spoil one answer: the same request right after has to succeed.
    EXPECT_TRUE(after.dataset && after.dataset->result().success()) << "the fault was used up";
  }
}

TEST_F(SandboxFaults, AHoldKeepsAnswersUntilTheReleaseAndAnEarlyReleaseDisarmsIt) {
  const std::string session = sessionOf("ana.silva");
  service.control(R"({"fault":"hold","scope":"next","operation":"Mob"})");
  Outcome held;
  bool ended = false;
  // The coroutine keeps references to held and ended; both outlive it because the test waits below
  // until ended is true.
  tk::spawn([](Outcome& out, bool& done, std::string id) -> tk::Task<void> {
    co_await sendInto(out, std::move(id), MobileAction::listStates, {}, net::kExchangeTimeout);
    done = true;
  }(held, ended, session));
  // Polls until the sandbox reports exactly one answer held, so the background request has reached
  // it before the second one is sent.
  ASSERT_TRUE(tk::testing::runUntil([&] { return heldAnswers() == 1; }));
  EXPECT_TRUE(send(session, MobileAction::listStates).dataset) << "a hold for the next answer keeps that one only";
  // The background request is still waiting after the second one got through, so the hold applies
  // to its own answer only.
  EXPECT_FALSE(ended);
  service.control(R"({"release":true})");
  ASSERT_TRUE(tk::testing::runUntil([&] { return ended; }));
  EXPECT_TRUE(held.dataset && held.dataset->result().success()) << "released answers are the normal ones";
  EXPECT_EQ(heldAnswers(), 0);

  // Released before any answer was held: the hold is gone, nothing waits.
  service.control(R"({"fault":"hold","scope":"next"})");
  // The release arrives while nothing is held; the next request must then answer at once, with no
  // hold left armed.
  service.control(R"({"release":true})");
  EXPECT_TRUE(send(session, MobileAction::listStates).dataset);
}

TEST_F(SandboxFaults, EachFaultUserGetsFaultyAnswers) {
  for (const auto& user : demoData()["users"]) {
    // Only users with a "fault" entry; its kind names the expectation to check.
    if (!user.contains("fault")) continue;
    const std::string username = user["username"];
    const std::string fault = user["fault"]["kind"];
    SCOPED_TRACE(username);
    const std::string session = sessionOf(username);  // signing in is never spoiled
    const MobileJobParameters guides{.contextId = firstContextOf(username), .page = 1, .pageSize = 25};
    if (fault == "delay") {
      expectFailure(send(session, MobileAction::listGuides, guides, kShortDeadline), fault);
      continue;  // one held answer is enough
    }
    // Both a paged list with a context and a paged list without one must fail, so a fault user's
    // fault reaches more than one Mob action.
    expectFailure(send(session, MobileAction::listGuides, guides), fault);
    expectFailure(send(session, MobileAction::listLerCodes, {.page = 1, .pageSize = 25}), fault);
  }
}

TEST_F(SandboxFaults, ScopeOperationAndActionNarrowWhatIsSpoilt) {
  const std::string session = sessionOf("ana.silva");
  const std::string contextId = firstContextOf("ana.silva");
  const MobileJobParameters guides{.contextId = contextId, .page = 1, .pageSize = 25};

  // Scope "all" keeps spoiling every answer, of any action, until fault "none" clears it.
  service.control(R"({"fault":"http500","scope":"all"})");
  expectFailure(send(session, MobileAction::listStates), "http500");
  expectFailure(send(session, MobileAction::listOperations), "http500");
  service.control(R"({"fault":"none"})");
  EXPECT_TRUE(send(session, MobileAction::listStates).dataset);

  // With an action named, other actions pass untouched, and scope "all" spoils that action's
  // answer twice in a row.
  service.control(R"({"fault":"soapFault","scope":"all","action":"Vdl.Guide.List"})");
  EXPECT_TRUE(send(session, MobileAction::listStates).dataset);
  expectFailure(send(session, MobileAction::listGuides, guides), "soapFault");
  expectFailure(send(session, MobileAction::listGuides, guides), "soapFault");
  service.control(R"({"fault":"none"})");

  // A pagination fault waits for a paged answer; an Access fault leaves Mob alone.
  service.control(R"({"fault":"wrongPagination"})");
  EXPECT_TRUE(send(session, MobileAction::listStates).dataset);
  expectFailure(send(session, MobileAction::listLerCodes, {.page = 1, .pageSize = 25}), "wrongPagination");
  // A fault for the Access operation spares Mob answers but spoils the sign-in.
  service.control(R"({"fault":"soapFault","operation":"Access","scope":"all"})");
  EXPECT_TRUE(send(session, MobileAction::listStates).dataset);
  try {
    service.signIn("ana.silva", "ana.demo");
    ADD_FAILURE() << "the Access fault was not applied";
  } catch (const AccessProtocolException& e) {
    EXPECT_EQ(e.kind(), AuthFailureKind::soapFault);
  }
  // The last sign-in succeeding shows that this fault, set without a scope, spoiled one answer
  // only and replaced the earlier Access fault with scope "all".
  service.control(R"({"fault":"doctype","operation":"Access"})");
  try {
    service.signIn("ana.silva", "ana.demo");
    ADD_FAILURE() << "the Access fault was not applied";
  } catch (const AccessProtocolException& e) {
    EXPECT_EQ(e.kind(), AuthFailureKind::contract);
  }
  EXPECT_TRUE(service.signIn("ana.silva", "ana.demo").success());
}

TEST_F(SandboxFaults, OversizedAnswersAreJustBeyondTheLimitWithAndWithoutLength) {
  const std::string session = sessionOf("ana.silva");
  service.control(R"({"fault":"oversized"})");
  // Read raw, below the transport, so the oversized answer is kept whole and its declared length
  // can be checked.
  const HttpAnswer declared = service.mobRaw(session, MobileAction::listStates);
  ASSERT_TRUE(declared.declaredLength);
  // The declared length must lie above 2097152 but less than 65536 bytes beyond it.
  EXPECT_GT(*declared.declaredLength, 2097152);
  EXPECT_LT(*declared.declaredLength, 2097152 + 65536);
  service.control(R"({"fault":"oversizedUndeclared"})");
  const HttpAnswer undeclared = service.mobRaw(session, MobileAction::listStates);
  EXPECT_FALSE(undeclared.declaredLength);
  EXPECT_GT(undeclared.body.size(), 2097152u);
}

TEST_F(SandboxFaults, BadControlRequestsAreRefusedAndChangeNothing) {
  const std::string session = sessionOf("ana.silva");
  // Each is malformed or inconsistent: not an object, an unknown fault, scope or action, a delay
  // with no or zero seconds, a scope with no fault, a dataset fault for Access, an unknown key, an
  // empty object, a release that is not a boolean.
  for (const std::string bad : {"not json", "[]", R"({"fault":"bogus"})", R"({"fault":"delay"})",
                                R"({"fault":"delay","seconds":0})", R"({"fault":"http500","scope":"often"})",
                                R"({"fault":"http500","action":"Vdl.Nope"})", R"({"scope":"all"})",
                                R"({"fault":"wrongItemCount","operation":"Access"})", R"({"extra":1})", "{}",
                                R"({"release":"yes"})"}) {
    SCOPED_TRACE(bad);
    const HttpAnswer answer = service.controlRaw(bad);
    EXPECT_EQ(answer.status, 400u);
    EXPECT_NE(answer.body.find(R"("ok":false)"), std::string::npos);
  }
  // The normal answer here shows that none of the refused requests armed a fault.
  EXPECT_TRUE(send(session, MobileAction::listStates).dataset);
  // JSON only: a form post is not a control request.
  EXPECT_EQ(service.http().post(_sandbox->url("/control"), "text/plain", R"({"fault":"http500"})").status, 415u);
  EXPECT_TRUE(send(session, MobileAction::listStates).dataset);
}

}  // namespace
}  // namespace vdl::test
