// The catalog controllers with their real repositories against a scripted
// HTTPS service on loopback: what the requests carry on the wire, answers
// parsed end to end, a business refusal as the service sends it, and a
// disposed controller aborting its exchange. What a controller makes of each
// outcome is tested over a scripted repository (catalogs/controllers).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog_controller_fixture.h"
#include "features/catalogs/manual_catalog_controller.h"
#include "features/catalogs/states_catalog_controller.h"

namespace vdl {
namespace {

using namespace std::chrono_literals;

// A CATALOG row of the given type and code, as the groups-and-flows answer carries them.
std::string catalogRow(int sequence, const char* type, const char* code) {
  return "<Empresa><RecordType>CATALOG</RecordType><Sequence>" + std::to_string(sequence) +
         "</Sequence><Success>true</Success><Code>OK</Code><CatalogType>" + type + "</CatalogType><CatalogCode>" +
         code + "</CatalogCode><Description>d</Description></Empresa>";
}

std::string refusalAnswer(const std::string& code) {
  std::string row = test::resultRow(false, 0);
  // Swaps the 7-letter "REFUSED" code in a failed RESULT row for `code`, for example
  // "SESSION_EXPIRED".
  row.replace(row.find("REFUSED"), 7, code);
  return test::soapAnswer("<Message>" + row + "</Message>");
}

// Awaits the task and then marks it done (a free function: nothing it
// refers to dies with a temporary lambda).
tk::Task<void> markWhenDone(tk::Task<void> task, bool* done) {
  // Sets `done` only after the task ends, so a test can wait for a spawned load to finish.
  co_await std::move(task);
  *done = true;
}

// Controllers made here use real repositories pointed at the fixture's scripted server.
class CatalogWireTest : public testing::Test, protected test::CatalogFixtureBase {
 protected:
  std::shared_ptr<StatesCatalogController> states() {
    return std::make_shared<StatesCatalogController>(store, factory());
  }
  std::shared_ptr<ManualCatalogController> manual(ManualCatalog catalog) {
    return std::make_shared<ManualCatalogController>(catalog, store, factory());
  }
};

TEST_F(CatalogWireTest, LoadsTheStatesInTheOrderReceived) {
  const auto controller = states();
  server.reply({.body = test::soapAnswer("<Message>" + test::resultRow(true, 2) + test::stateRow(1, "B", true, false) +
                                         test::stateRow(2, "A", false, true) + "</Message>")});
  tk::runUntilComplete(controller->load());
  EXPECT_EQ(controller->status(), LoadStatus::success);
  EXPECT_EQ(controller->states(),
            (std::vector<RecyclingState>{{"B", "Estado B", true, false}, {"A", "Estado A", false, true}}));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_NE(server.requests()[0].body.find("<Action>Vdl.Catalog.ListStates</Action>"), std::string::npos);
  // The states request carries no Search element.
  EXPECT_EQ(test::sentSearch(server.requests()[0].body), std::nullopt);
}

TEST_F(CatalogWireTest, SendsTheLerSearchAndPageAndNoPagingForTheWholeCatalogs) {
  const auto ler = manual(ManualCatalog::ler);
  server.reply({.body = test::lerPage(1, 25, 60)});
  // The search is trimmed to "betão" before it is sent, and the next page sends it again with Page
  // 2.
  tk::runUntilComplete(ler->search("  betão "));
  server.reply({.body = test::lerPage(2, 25, 60)});
  tk::runUntilComplete(ler->next());
  ASSERT_EQ(ler->status(), LoadStatus::success);
  EXPECT_EQ(ler->dataset()->lerCodes().size(), 25u);
  ASSERT_EQ(server.requests().size(), 2u);
  for (const auto& request : server.requests()) EXPECT_EQ(test::sentSearch(request.body), "betão");
  EXPECT_NE(server.requests()[1].body.find("<Page>2</Page>"), std::string::npos);

  const auto operations = manual(ManualCatalog::operations);
  server.reply({.body = test::soapAnswer("<Message>" + test::resultRow(true, 0) + "</Message>")});
  // A whole catalog sends neither a search nor any paging element.
  tk::runUntilComplete(operations->_request());
  EXPECT_EQ(operations->status(), LoadStatus::success);
  const std::string& body = server.requests().back().body;
  EXPECT_EQ(test::sentSearch(body), std::nullopt);
  EXPECT_EQ(body.find("Page"), std::string::npos);
}

TEST_F(CatalogWireTest, SplitsGroupsAndFlowsAndAcceptsAnEmptySection) {
  // Only GROUP rows arrive; the flows section is empty and that still counts as success.
  const auto groups = manual(ManualCatalog::groupsAndFlows);
  server.reply({.body = test::soapAnswer("<Message>" + test::resultRow(true, 2) + catalogRow(1, "GROUP", "G1") +
                                         catalogRow(2, "GROUP", "G2") + "</Message>")});
  tk::runUntilComplete(groups->_request());
  ASSERT_EQ(groups->status(), LoadStatus::success);
  ASSERT_EQ(groups->dataset()->groups().size(), 2u);
  EXPECT_EQ(groups->dataset()->groups()[1].code(), "G2");
  EXPECT_TRUE(groups->dataset()->flows().empty());
}

TEST_F(CatalogWireTest, ABusinessRefusalIsRecordedAndASessionRefusalAsksToSignInAgain) {
  struct Case {
    const char* code;
    bool sessionRefused;
  };
  const auto controller = states();
  // The same controller is reused; only SESSION_EXPIRED sets sessionRefused, and otherwise both
  // refusals give the same message and trace.
  for (const Case& c : {Case{"COMPANY_INACTIVE", false}, Case{"SESSION_EXPIRED", true}}) {
    SCOPED_TRACE(c.code);
    server.reply({.body = refusalAnswer(c.code)});
    tk::runUntilComplete(controller->load());
    EXPECT_EQ(controller->failure(), MobFailureKind::business);
    EXPECT_EQ(controller->sessionRefused(), c.sessionRefused);
    EXPECT_EQ(controller->message(), "Não foi possível consultar os estados.");
    EXPECT_EQ(controller->trace()->stage(), AuthDiagnosticStage::datasetParser);
    EXPECT_EQ(controller->trace()->category(), AuthDiagnosticCategory::business);
    EXPECT_EQ(controller->trace()->code(), AuthDiagnosticCode::mobBusinessFailure);
  }
}

TEST_F(CatalogWireTest, DisposingAbortsTheExchangeInFlight) {
  // Holds every request unanswered; only the fixed 15-second deadline would end it.
  test::SilentTlsServer silent;
  // Points the repository factory at the silent server instead of the scripted one.
  endpoint = silent.url();
  const auto controller = states();
  bool done = false;
  // The load is spawned so the test can dispose the controller while its request is in flight.
  tk::spawn(markWhenDone(controller->load(), &done));
  // The accepted connection shows the exchange has started before dispose is called.
  ASSERT_TRUE(test::pumpUntil([&] { return silent.acceptedConnections() == 1; }));
  controller->dispose();
  // The request ends and lets go of its connection long before the deadline.
  EXPECT_TRUE(test::pumpUntil([&] { return done && silent.closedConnections() == 1; }, 5s));
  // After dispose the status stays loading and no states are recorded, while the trace is closed.
  EXPECT_EQ(controller->status(), LoadStatus::loading);
  EXPECT_TRUE(controller->states().empty());
  EXPECT_TRUE(controller->trace()->closed());
}

}  // namespace
}  // namespace vdl
