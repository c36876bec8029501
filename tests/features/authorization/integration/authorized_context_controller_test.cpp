// AuthorizedContextController against a scripted HTTPS service on loopback:
// loading, the failure messages, and storing the user's choice.

#include "features/authorization/authorized_context_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "build_config.h"
#include "core/soap/soap_namespaces.h"
#include "core/xml/xml_document.h"
#include "features/auth/access_configuration.h"
#include "support/scripted_https_server.h"
#include "toolkit/core/task.h"
#include "toolkit/ui/testing/run_until.h"

namespace vdl {
namespace {

using Status = LoadStatus;
using test::ScriptedHttpsServer;
using test::ScriptedReply;

// Session id shared by every access context in these tests; the company-switch test reuses it for
// the second company, so only the company object differs between the two.
const std::string kSession = "9B2C1E7A-0D4F-4C1E-8A55-1F0E2D3C4B5A";

// Wraps a dataset in the SOAP envelope of a service answer, escaping it with xml::escapeText so
// the whole dataset travels as the text of MobResult rather than as child elements.
std::string answer(const std::string& dataset) {
  return "<soap:Envelope xmlns:soap=\"" + std::string(soap::kEnvelopeNamespace) + "\"><soap:Body><MobResponse xmlns=\"" +
         soap::kServiceNamespace + "\"><MobResult>" + xml::escapeText(dataset) +
         "</MobResult></MobResponse></soap:Body></soap:Envelope>";
}

// Builds the RESULT record that leads each dataset: success and code decide how the load ends, and
// count fills ItemCount (fourContexts passes 4 for its four CONTEXT records).
std::string result(bool success, const std::string& code, int count) {
  return "<Empresa><RecordType>RESULT</RecordType><Sequence>0</Sequence><Success>" +
         std::string(success ? "true" : "false") + "</Success><Code>" + code +
         "</Code><Message>m</Message><ItemCount>" + std::to_string(count) + "</ItemCount></Empresa>";
}

// Builds one CONTEXT record; the sequence also ends ContextId, so sequences 1 to 9 give distinct
// ids of equal length (sequence 3 gives an id ending in 000000000003).
std::string contextRecord(int sequence, const std::string& profile, const std::string& role,
                          const std::string& function) {
  return "<Empresa><RecordType>CONTEXT</RecordType><Sequence>" + std::to_string(sequence) +
         "</Sequence><Success>true</Success><Code>OK</Code><ContextId>5a1b2c3d-0000-4000-8000-00000000000" +
         std::to_string(sequence) + "</ContextId><ProfileCode>" + profile +
         "</ProfileCode><ProfileDescription>d</ProfileDescription><RoleCode>" + role + "</RoleCode><FunctionCode>" +
         function + "</FunctionCode><RequiresEntity>true</RequiresEntity></Empresa>";
}

// Two producers, a transporter manager and a recipient, listed out of order.
std::string fourContexts() {
  // Records go in as sequences 3, 1, 2, 4; after loading, index 2 holds sequence 3, the
  // transporter manager picked by the selection test.
  return answer("<Message>" + result(true, "OK", 4) + contextRecord(3, "TRANSPORTER", "T", "MANAGER") +
                contextRecord(1, "PRODUCER", "P", "") + contextRecord(2, "PRODUCER", "P", "") +
                contextRecord(4, "RECIPIENT", "D", "") + "</Message>");
}

// Starts a tap detached and keeps its answer (a free function, so nothing it
// refers to dies with a temporary lambda).
tk::Task<void> keepAnswer(tk::Task<bool> tap, bool* answer) { *answer = co_await std::move(tap); }

// Each test gets a fresh server, store and controller; the company is selected before the
// controller exists, and clientsMade shows whether the controller ever asked for a client.
class AuthorizedContextControllerTest : public testing::Test {
 protected:
  AuthorizedContextControllerTest() {
    store.select(company);
    // Called by the controller each time it needs a client; every client is built against this
    // fixture's scripted server and store.
    controller = std::make_shared<AuthorizedContextController>(store, [this] {
      ++clientsMade;
      return std::make_unique<MobClient>(
          store, SoapMobTransport(AccessConfiguration(server.url(), build::kExtraCaFile), MobResponseParser()));
    });
    // Counts every notification, so tests can check how many state changes a load published.
    controller->addListener([this] { ++notifications; });
  }

  void load() { tk::runUntilComplete(controller->load()); }

  ScriptedHttpsServer server;
  MemorySessionStore store;
  // Compared as a shared_ptr, so a match means this very object, not an equal copy.
  AccessContextPtr company =
      std::make_shared<const AccessContext>("500123", "Empresa", std::nullopt, std::nullopt, kSession, 7, "ana");
  std::shared_ptr<AuthorizedContextController> controller;
  int clientsMade = 0;
  int notifications = 0;
};

TEST_F(AuthorizedContextControllerTest, LoadsSortsAndPublishesTheContexts) {
  server.reply({.body = fourContexts()});
  load();
  EXPECT_EQ(controller->status(), Status::success);
  ASSERT_EQ(controller->contexts().size(), 4u);
  std::vector<std::int64_t> sequences;
  for (const auto& context : controller->contexts()) sequences.push_back(context->sequence());
  EXPECT_EQ(sequences, (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(store.authorizedContexts(), controller->contexts());
  // Pointer equality: the store records the same access object the request was made for.
  EXPECT_EQ(store.authorizedCompany(), company);
  EXPECT_FALSE(controller->busy());
  EXPECT_EQ(notifications, 2);  // loading, then success
}

TEST_F(AuthorizedContextControllerTest, WithoutASelectedCompanyFailsAtOnceWithoutARequest) {
  // Without a selected company the load must end before the client factory runs, which clientsMade
  // and the empty request list confirm.
  store.clear();
  load();
  EXPECT_EQ(controller->status(), Status::failure);
  EXPECT_EQ(controller->failure(), MobFailureKind::sessionMissing);
  EXPECT_EQ(controller->message(), "É necessário entrar novamente.");
  EXPECT_EQ(controller->trace()->code(), AuthDiagnosticCode::mobContextMissing);
  EXPECT_EQ(clientsMade, 0);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(AuthorizedContextControllerTest, MapsEveryFailureToItsMessageAndClearsTheAuthorization) {
  struct Case {
    ScriptedReply reply;
    std::optional<MobFailureKind> kind;
    bool sessionRejected;
    std::string message;
  };
  // SESSION_EXPIRED and SESSION_NOT_FOUND count as session refusals while COMPANY_INACTIVE does
  // not; the unclosed body has no failure kind to check, so only its message is compared.
  const std::vector<Case> cases{
      {{.body = answer("<Message>" + result(false, "SESSION_EXPIRED", 0) + "</Message>")},
       MobFailureKind::business, true, "A sessão não está válida. Entre novamente."},
      {{.body = answer("<Message>" + result(false, "SESSION_NOT_FOUND", 0) + "</Message>")},
       MobFailureKind::business, true, "A sessão não está válida. Entre novamente."},
      {{.body = answer("<Message>" + result(false, "COMPANY_INACTIVE", 0) + "</Message>")},
       MobFailureKind::business, false, "Não foi possível consultar os contextos autorizados."},
      {{.status = 500, .body = "oops", .contentType = "text/plain"},
       MobFailureKind::http, false, "O serviço não respondeu com sucesso."},
      {{.body = "<not-closed"},
       std::nullopt, false, "A resposta dos contextos autorizados não corresponde ao contrato esperado."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Scripts this case's reply before loading, so each load sees only its own reply.
    server.reply(c.reply);
    // A previous good load leaves contexts in the store; a failure must remove them.
    store.publishAuthorizedContexts(
        {std::make_shared<const AuthorizedContext>(9, "id", AuthorizedProfile::producer, "d", std::nullopt)}, company);
    load();
    EXPECT_EQ(controller->status(), Status::failure);
    if (c.kind) {
      EXPECT_EQ(controller->failure(), c.kind);
    }
    EXPECT_EQ(controller->refusal() == Refusal::session, c.sessionRejected);
    EXPECT_EQ(controller->message(), c.message);
    EXPECT_TRUE(store.authorizedContexts().empty());
    EXPECT_TRUE(controller->contexts().empty());
  }
}

TEST_F(AuthorizedContextControllerTest, ACompanySwitchDuringTheRequestEndsWithSessionMissing) {
  // The reply is held back until server.release(), leaving the request in flight while the test
  // changes the store.
  server.reply({.body = fourContexts(), .held = true});
  auto other =
      std::make_shared<const AccessContext>("500999", "Outra", std::nullopt, std::nullopt, kSession, 7, "ana");
  tk::spawn(controller->load());
  // The request has reached the service; the user switches company meanwhile.
  ASSERT_TRUE(tk::testing::runUntil([&] { return server.requests().size() == 1; }));
  store.select(other);
  server.release();
  ASSERT_TRUE(tk::testing::runUntil([&] { return controller->status() != Status::loading; }));
  EXPECT_EQ(controller->failure(), MobFailureKind::sessionMissing);
  // The answer came back for a company no longer selected, so it is refused as a mismatch and
  // nothing is published.
  EXPECT_EQ(controller->trace()->code(), AuthDiagnosticCode::mobContextMismatch);
  EXPECT_TRUE(store.authorizedContexts().empty());
}

TEST_F(AuthorizedContextControllerTest, StoresOneChoiceAndRefusesASecondTapWhileSelecting) {
  server.reply({.body = fourContexts()});
  load();
  const AuthorizedContextPtr manager = controller->contexts().at(2);
  ASSERT_TRUE(manager->isTransporterManager());
  // Both start at the opposite of the expected result, so the final checks prove each answer was
  // actually written.
  bool first = false;
  bool second = true;
  tk::runUntilComplete([&]() -> tk::Task<void> {
    // The choice runs up to its pause at once; no timer race with the pause.
    tk::spawn(keepAnswer(controller->selectOperationalContext(manager), &first));
    EXPECT_TRUE(controller->selecting());
    EXPECT_TRUE(controller->busy());
    // Tapped while the first choice is still pausing, so this second choice must be refused.
    second = co_await controller->selectOperationalContext(controller->contexts().at(0));
    // Waits twice the selection pause, so the first choice has finished before this task
    // completes.
    co_await tk::delay(AuthorizedContextController::kSelectionPause * 2);
  }());
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_TRUE(controller->selected());
  EXPECT_EQ(store.selectedOperationalContext(), manager);
  // Once a choice is stored nothing more is accepted.
  EXPECT_FALSE(tk::runUntilComplete(controller->selectOperationalContext(controller->contexts().at(0))));
  EXPECT_EQ(store.selectedOperationalContext(), manager);
}

TEST_F(AuthorizedContextControllerTest, AContextNotInTheListIsRefusedAndClearsTheAuthorization) {
  server.reply({.body = fourContexts()});
  load();
  // A copy equal in value but a different object; selection checks identity with the loaded list,
  // so it is refused.
  auto stranger = std::make_shared<const AuthorizedContext>(*controller->contexts().at(0));  // equal, not the same
  EXPECT_FALSE(tk::runUntilComplete(controller->selectOperationalContext(stranger)));
  EXPECT_TRUE(controller->selectionFailed());
  EXPECT_TRUE(store.authorizedContexts().empty());
  EXPECT_EQ(store.selectedOperationalContext(), nullptr);
}

TEST_F(AuthorizedContextControllerTest, AfterDisposeARequestInFlightEndsWithoutEffect) {
  server.reply({.body = fourContexts(), .held = true});
  tk::spawn(controller->load());
  ASSERT_TRUE(tk::testing::runUntil([&] { return server.requests().size() == 1; }));
  // Disposed while the reply is held; releasing it afterwards must leave the controller and the
  // store unchanged.
  controller->dispose();
  server.release();
  // Runs the loop until no work remains, so the released answer has been fully handled before the
  // checks.
  ASSERT_TRUE(tk::testing::runUntilSettled());
  EXPECT_TRUE(controller->disposed());
  EXPECT_TRUE(controller->contexts().empty());
  EXPECT_TRUE(store.authorizedContexts().empty());
  EXPECT_TRUE(controller->trace()->closed());
}

}  // namespace
}  // namespace vdl
