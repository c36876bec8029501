// StatesCatalogController against a scripted HTTPS service on loopback: the
// load, every failure and its message, and the answers that come too late.

#include "features/catalogs/states_catalog_controller.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "catalog_controller_fixture.h"

namespace vdl {
namespace {

using Status = StatesCatalogStatus;
using test::ScriptedReply;

// Each test gets one controller built in the constructor, over the fixture store and a factory
// through makeClient, with a listener counting every notification.
class StatesCatalogControllerTest : public testing::Test, protected test::CatalogFixtureBase {
 protected:
  StatesCatalogControllerTest() {
    controller = std::make_shared<StatesCatalogController>(store, [this] { return makeClient(); });
    controller->addListener([this] { ++notifications; });
  }

  // Runs a whole load to its end before returning, so the checks after it see the final state.
  void load() { tk::runUntilComplete(controller->load()); }

  std::shared_ptr<StatesCatalogController> controller;
};

// The states keep the order received, B before A; exactly two notifications, loading then success;
// one ListStates request without a search.
TEST_F(StatesCatalogControllerTest, LoadsTheStatesInTheOrderReceived) {
  server.reply({.body = test::soapAnswer("<Message>" + test::resultRow(true, 2) + test::stateRow(1, "B", true, false) +
                                         test::stateRow(2, "A", false, true) + "</Message>")});
  load();
  EXPECT_EQ(controller->status(), Status::success);
  EXPECT_EQ(controller->states(),
            (std::vector<RecyclingState>{{"B", "Estado B", true, false}, {"A", "Estado A", false, true}}));
  EXPECT_EQ(notifications, 2);  // loading, then success
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_NE(server.requests()[0].body.find("<Action>Vdl.Catalog.ListStates</Action>"), std::string::npos);
  EXPECT_EQ(test::sentSearch(server.requests()[0].body), std::nullopt);

  // A new load empties the list at once, so a filter shows no stale states meanwhile.
  server.reply({.body = test::soapAnswer("<Message>" + test::resultRow(true, 0) + "</Message>")});
  std::vector<std::size_t> sizesWhileLoading;
  // This listener records the list size only on loading notifications; the single 0 shows the list
  // was emptied before the second answer arrived.
  controller->addListener([&] {
    if (controller->status() == Status::loading) sizesWhileLoading.push_back(controller->states().size());
  });
  load();
  EXPECT_EQ(sizesWhileLoading, std::vector<std::size_t>{0});
  EXPECT_EQ(controller->status(), Status::success);
  EXPECT_TRUE(controller->states().empty());
}

// Without a company the load fails at context selection with a single notification, since no
// loading step is announced, and no client is made.
TEST_F(StatesCatalogControllerTest, RefusesWithoutACompanyAndSendsNothing) {
  store.clear();
  load();
  EXPECT_EQ(controller->status(), Status::failure);
  EXPECT_EQ(controller->failure(), MobFailureKind::sessionMissing);
  EXPECT_EQ(controller->message(), "É necessário entrar novamente para consultar os estados.");
  EXPECT_EQ(controller->trace()->stage(), AuthDiagnosticStage::contextSelection);
  EXPECT_EQ(controller->trace()->category(), AuthDiagnosticCategory::context);
  EXPECT_EQ(controller->trace()->code(), AuthDiagnosticCode::mobContextMissing);
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(clientsMade, 0);
  EXPECT_TRUE(server.requests().empty());
}

// The replaced controller has no counting listener; a throwing factory marks it unavailable with
// failure kind unexpected, a transport-stage trace, and no request.
TEST_F(StatesCatalogControllerTest, AClientFactoryThatThrowsMakesTheCatalogUnavailable) {
  controller = std::make_shared<StatesCatalogController>(
      store, []() -> std::unique_ptr<MobClient> { throw std::invalid_argument("no endpoint"); });
  load();
  EXPECT_EQ(controller->status(), Status::failure);
  EXPECT_TRUE(controller->unavailable());
  EXPECT_EQ(controller->failure(), MobFailureKind::unexpected);
  EXPECT_EQ(controller->message(), "O catálogo não está disponível nesta configuração.");
  EXPECT_EQ(controller->trace()->stage(), AuthDiagnosticStage::mobTransport);
  EXPECT_EQ(controller->trace()->code(), AuthDiagnosticCode::mobUnexpected);
  EXPECT_TRUE(server.requests().empty());
}

// Every case here is a failure the service or transport caused, so unavailable() stays false and
// the list stays empty; xml and contract share one message, and contract comes from a result row
// that announces 1 state but carries none.
TEST_F(StatesCatalogControllerTest, MapsEveryFailureKindToItsMessage) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    MobFailureKind kind;
    std::string message;
    std::optional<std::string> endpoint = std::nullopt;
    bool trustTestCa = true;
    std::chrono::milliseconds timeout{5000};
  };
  const std::vector<Case> cases{
      {"business refusal", {.body = test::soapAnswer("<Message>" + test::resultRow(false, 0) + "</Message>")},
       MobFailureKind::business, "Não foi possível consultar os estados."},
      {"http", {.status = 503, .body = "busy", .contentType = "text/plain"}, MobFailureKind::http,
       "O serviço de estados não respondeu com sucesso."},
      {"soap fault", {.status = 500, .body = test::soapFault()}, MobFailureKind::soapFault,
       "O serviço não conseguiu processar a consulta de estados."},
      {"xml", {.body = "<not-closed"}, MobFailureKind::xml,
       "A resposta dos estados não corresponde ao contrato esperado."},
      {"contract", {.body = test::soapAnswer("<Message>" + test::resultRow(true, 1) + "</Message>")},
       MobFailureKind::contract, "A resposta dos estados não corresponde ao contrato esperado."},
      {"timeout", {.body = "late", .delay = std::chrono::milliseconds(1500)}, MobFailureKind::timeout,
       "A consulta demorou demasiado. Tente novamente.", std::nullopt, true, std::chrono::milliseconds(200)},
      {"connection", {}, MobFailureKind::connection, "Não foi possível ligar ao serviço de estados.",
       "https://127.0.0.1:1/service.asmx"},
      {"certificate", {}, MobFailureKind::certificate, "Não foi possível validar a ligação segura.", std::nullopt,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.reply(c.reply);
    endpoint = c.endpoint;
    trustTestCa = c.trustTestCa;
    timeout = c.timeout;
    load();
    EXPECT_EQ(controller->status(), Status::failure);
    EXPECT_EQ(controller->failure(), c.kind);
    EXPECT_FALSE(controller->unavailable());
    EXPECT_EQ(controller->message(), c.message);
    EXPECT_TRUE(controller->states().empty());
    // For a business refusal the trace points at the dataset parser with the business category and
    // code.
    if (c.kind == MobFailureKind::business) {
      EXPECT_EQ(controller->trace()->stage(), AuthDiagnosticStage::datasetParser);
      EXPECT_EQ(controller->trace()->category(), AuthDiagnosticCategory::business);
      EXPECT_EQ(controller->trace()->code(), AuthDiagnosticCode::mobBusinessFailure);
    }
  }
}

TEST_F(StatesCatalogControllerTest, AnAnswerForACompanyLeftMeanwhileIsRefused) {
  server.reply({.body = test::soapAnswer("<Message>" + test::resultRow(true, 1) + test::stateRow(1, "A", true, false) +
                                         "</Message>"),
                .delay = std::chrono::milliseconds(100)});
  // Same session id, another object: only the very access the load began with counts.
  auto other = std::make_shared<const AccessContext>(*company);
  // The load is spawned, the company is switched once the server has the request, and the test
  // waits for the load to end.
  tk::runUntilComplete([&]() -> tk::Task<void> {
    bool done = false;
    tk::spawn(test::markWhenDone(controller->load(), &done));
    co_await test::until([&] { return !server.requests().empty(); });
    store.select(other);
    co_await test::until([&] { return done; });
  }());
  EXPECT_EQ(controller->status(), Status::failure);
  EXPECT_EQ(controller->failure(), MobFailureKind::sessionMissing);
  EXPECT_EQ(controller->trace()->code(), AuthDiagnosticCode::mobContextMismatch);
  EXPECT_TRUE(controller->states().empty());
}

// Disposing during the 50 ms delay leaves the controller in loading for good, since the answer
// brings no change and no notification; the trace is closed and a later load sends nothing.
TEST_F(StatesCatalogControllerTest, AfterDisposeAnAnswerChangesNothingAndNotifiesNoOne) {
  server.reply({.body = test::soapAnswer("<Message>" + test::resultRow(true, 1) + test::stateRow(1, "A", true, false) +
                                         "</Message>"),
                .delay = std::chrono::milliseconds(50)});
  int notificationsAtDispose = -1;
  tk::runUntilComplete([&]() -> tk::Task<void> {
    bool done = false;
    tk::spawn(test::markWhenDone(controller->load(), &done));
    co_await test::until([&] { return !server.requests().empty(); });
    notificationsAtDispose = notifications;
    controller->dispose();
    co_await test::until([&] { return done; });
  }());
  EXPECT_TRUE(controller->disposed());
  EXPECT_EQ(controller->status(), Status::loading);
  EXPECT_TRUE(controller->states().empty());
  EXPECT_EQ(notifications, notificationsAtDispose);
  EXPECT_TRUE(controller->trace()->closed());
  // A disposed controller loads no more.
  load();
  EXPECT_EQ(server.requests().size(), 1u);
}

// Both loads start before the 30 ms answer; the second neither makes a client nor sends a request,
// and both finish with the status success.
TEST_F(StatesCatalogControllerTest, TwoQuickLoadsSendOneRequest) {
  server.reply({.body = test::soapAnswer("<Message>" + test::resultRow(true, 0) + "</Message>"),
                .delay = std::chrono::milliseconds(30)});
  tk::runUntilComplete([&]() -> tk::Task<void> {
    bool first = false;
    bool second = false;
    tk::spawn(test::markWhenDone(controller->load(), &first));
    tk::spawn(test::markWhenDone(controller->load(), &second));
    co_await test::until([&] { return first && second; });
  }());
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(clientsMade, 1);
  EXPECT_EQ(controller->status(), Status::success);
}

}  // namespace
}  // namespace vdl
