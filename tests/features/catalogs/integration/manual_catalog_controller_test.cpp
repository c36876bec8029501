// ManualCatalogController against a scripted HTTPS service on loopback: the
// three catalogs, the LER search and paging, the paging check of the answers,
// every failure and its message, and the answers that come too late.

#include "features/catalogs/manual_catalog_controller.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "catalog_controller_fixture.h"

namespace vdl {
namespace {

using Status = ManualCatalogStatus;
using test::ScriptedReply;

// The one message a refused search leaves in searchError(), compared in full; the cases below
// reach it through a text of more than 200 code points and a control character, never through page
// or size.
constexpr const char* kSearchError =
    "Pesquisa inválida: máximo de 200 caracteres, página entre 1 e 1.000.000 e tamanho entre 1 e 200.";

// Concatenates piece times times, giving an empty string for zero or fewer; with a two-byte piece
// such as "é" the byte length is double the code point count, which is what lets the length cases
// tell bytes from code points.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A successful answer whose result row announces 2 records, followed by two OPERATION records with
// sequences 1 and 2; the first test expects their codes and descriptions back in this order.
std::string operationsAnswer() {
  return test::soapAnswer(
      "<Message>" + test::resultRow(true, 2) +
      "<Empresa><RecordType>OPERATION</RecordType><Sequence>1</Sequence><Success>true</Success><Code>OK</Code>"
      "<OperationCode>R3</OperationCode><Description>Reciclagem de orgânicos</Description></Empresa>"
      "<Empresa><RecordType>OPERATION</RecordType><Sequence>2</Sequence><Success>true</Success><Code>OK</Code>"
      "<OperationCode>D1</OperationCode><Description>Deposição</Description></Empresa></Message>");
}

// One CATALOG record with the given sequence, type and code and a fixed description; the groups
// test passes only GROUP types, which is why the flows section comes out empty.
std::string catalogRow(int sequence, const char* type, const char* code) {
  return "<Empresa><RecordType>CATALOG</RecordType><Sequence>" + std::to_string(sequence) +
         "</Sequence><Success>true</Success><Code>OK</Code><CatalogType>" + type + "</CatalogType><CatalogCode>" +
         code + "</CatalogCode><Description>d</Description></Empresa>";
}

// The server, store, notification counter, clientsMade and the endpoint, trust and timeout
// settings all come from CatalogFixtureBase; each test gets a fresh ler controller built at
// construction.
class ManualCatalogControllerTest : public testing::Test, protected test::CatalogFixtureBase {
 protected:
  // The factory goes through makeClient on every call, so the fixture's endpoint, trustTestCa and
  // timeout fields and the clientsMade count apply; every listener notification adds one to
  // notifications.
  std::shared_ptr<ManualCatalogController> make(ManualCatalog catalog) {
    auto made = std::make_shared<ManualCatalogController>(catalog, store, [this] { return makeClient(); });
    made->addListener([this] { ++notifications; });
    return made;
  }

  // Built by the member initializer, so it reads the store before any test body runs; tests that
  // clear or switch the store do so after this controller exists.
  std::shared_ptr<ManualCatalogController> ler = make(ManualCatalog::ler);
};

// A successful operations load sends neither a search nor any Page element, keeps the two records
// in the order received, and leaves both paging directions off.
TEST_F(ManualCatalogControllerTest, LoadsTheOperationsWholeWithoutPagingParameters) {
  auto operations = make(ManualCatalog::operations);
  server.reply({.body = operationsAnswer()});
  tk::runUntilComplete(operations->_request());
  ASSERT_EQ(operations->status(), Status::success);
  EXPECT_EQ(operations->dataset()->operations(),
            (std::vector<RecyclingOperation>{{"R3", "Reciclagem de orgânicos"}, {"D1", "Deposição"}}));
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string& body = server.requests()[0].body;
  EXPECT_EQ(test::sentSearch(body), std::nullopt);
  EXPECT_EQ(body.find("Page"), std::string::npos);
  EXPECT_FALSE(operations->canNext());
  EXPECT_FALSE(operations->canPrevious());
}

// Two GROUP rows and no flow rows still succeed: the groups keep their order, so index 1 is G2,
// and flows is simply empty.
TEST_F(ManualCatalogControllerTest, SplitsGroupsAndFlowsAndAcceptsAnEmptySection) {
  auto groups = make(ManualCatalog::groupsAndFlows);
  server.reply({.body = test::soapAnswer("<Message>" + test::resultRow(true, 2) + catalogRow(1, "GROUP", "G1") +
                                         catalogRow(2, "GROUP", "G2") + "</Message>")});
  tk::runUntilComplete(groups->_request());
  ASSERT_EQ(groups->status(), Status::success);
  ASSERT_EQ(groups->dataset()->groups().size(), 2u);
  EXPECT_EQ(groups->dataset()->groups()[1].code(), "G2");
  EXPECT_TRUE(groups->dataset()->flows().empty());
}

TEST_F(ManualCatalogControllerTest, ValidatesTheLerSearchBeforeSendingIt) {
  // The cases fix the order of the checks: blanks are trimmed before code points are counted, so
  // 202 characters with two blanks pass as 200, and all-blank input becomes the empty search and
  // is still sent.
  struct Case {
    const char* name;
    std::string typed;
    std::optional<std::string> sent;  // none: refused, nothing sent
  };
  // "é" is two bytes but one code point: the limit counts code points.
  const std::vector<Case> cases{
      {"201 code points", repeat("é", 201), std::nullopt},
      {"a character XML does not allow", "a\x01", std::nullopt},
      {"200 code points", repeat("é", 200), repeat("é", 200)},
      {"only blanks", "   \t ", ""},
      {"surrounding blanks", "  betão ", "betão"},
      {"201 code points once trimmed to 200", " " + repeat("a", 200) + " ", repeat("a", 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The request count taken before the call is what proves a refused search sent nothing; a
    // reply is scripted for every case whether or not it will be asked for.
    const std::size_t sentBefore = server.requests().size();
    server.reply({.body = test::lerPage(1, 25, 0)});
    tk::runUntilComplete(ler->search(c.typed));
    if (!c.sent) {
      EXPECT_EQ(ler->searchError(), kSearchError);
      EXPECT_EQ(server.requests().size(), sentBefore);
      continue;
    }
    // An accepted search clears the error, and both appliedSearch() and the search in the request
    // body hold the trimmed text, not what was typed.
    EXPECT_EQ(ler->searchError(), std::nullopt);
    EXPECT_EQ(ler->status(), Status::success);
    EXPECT_EQ(ler->appliedSearch(), *c.sent);
    ASSERT_EQ(server.requests().size(), sentBefore + 1);
    EXPECT_EQ(test::sentSearch(server.requests().back().body), *c.sent);
  }
}

// A refused search notifies once so the error can appear, yet the status, the 25 rows of the last
// page and the applied search "papel" stay, and only the first request was ever sent.
TEST_F(ManualCatalogControllerTest, ARejectedSearchKeepsTheShownResultAndTheAppliedSearch) {
  server.reply({.body = test::lerPage(1, 25, 30)});
  tk::runUntilComplete(ler->search("papel"));
  ASSERT_EQ(ler->status(), Status::success);
  const int before = notifications;
  tk::runUntilComplete(ler->search(repeat("x", 201)));
  EXPECT_EQ(notifications, before + 1);
  EXPECT_EQ(ler->status(), Status::success);
  ASSERT_TRUE(ler->dataset());
  EXPECT_EQ(ler->dataset()->lerCodes().size(), 25u);
  EXPECT_EQ(ler->appliedSearch(), "papel");
  EXPECT_EQ(ler->searchError(), kSearchError);
  EXPECT_EQ(server.requests().size(), 1u);
}

// The expected flags follow the rule that next is open while page × 25 is below the total and
// previous while the page is above 1: page 1 of 26 gives 25 < 26, next open; page 4 of 100 gives
// 100, not below 100, next closed.
TEST_F(ManualCatalogControllerTest, PagesThroughTheLerCodesWithTheSameSearch) {
  struct Case {
    std::int64_t page;
    std::int64_t total;
    bool canNext;
    bool canPrevious;
  };
  const std::vector<Case> cases{
      {1, 26, true, false},   // one record on page 2
      {1, 25, false, false},  // exactly one full page
      {1, 0, false, false},
      {2, 60, true, true},
      {3, 60, false, true},
      {4, 100, false, true},  // the last of four full pages
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page) + " of " + std::to_string(c.total));
    server.reply({.body = test::lerPage(c.page, 25, c.total)});
    // _request takes the page directly, so each case sets up its page without going through next
    // or previous.
    tk::runUntilComplete(ler->_request(c.page));
    ASSERT_EQ(ler->status(), Status::success);
    EXPECT_EQ(ler->canNext(), c.canNext);
    EXPECT_EQ(ler->canPrevious(), c.canPrevious);
  }

  // A search, then next, then previous: each of the last three requests carries the same "óleo"
  // search, and the one sent by next, second from last, asks for Page 2.
  server.reply({.body = test::lerPage(1, 25, 60)});
  tk::runUntilComplete(ler->search("óleo"));
  server.reply({.body = test::lerPage(2, 25, 60)});
  tk::runUntilComplete(ler->next());
  EXPECT_EQ(ler->dataset()->result().pagination()->page(), 2);
  server.reply({.body = test::lerPage(1, 25, 60)});
  tk::runUntilComplete(ler->previous());
  EXPECT_EQ(ler->dataset()->result().pagination()->page(), 1);
  const auto& requests = server.requests();
  ASSERT_GE(requests.size(), 3u);
  for (std::size_t i = requests.size() - 3; i < requests.size(); ++i)
    EXPECT_EQ(test::sentSearch(requests[i].body), "óleo");
  EXPECT_NE(requests[requests.size() - 2].body.find("<Page>2</Page>"), std::string::npos);

  // On the first page there is nothing before it: previous sends nothing.
  const std::size_t sent = requests.size();
  tk::runUntilComplete(ler->previous());
  EXPECT_EQ(server.requests().size(), sent);
}

// An answer whose paging differs from the request is a contract failure that drops the dataset:
// size 50 where 25 was asked flags pageSize, page 2 where 1 was asked flags page, and the trace
// names the dataset parser and the mismatched fields.
TEST_F(ManualCatalogControllerTest, RefusesALerAnswerWhosePagingIsNotTheOneAskedFor) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<DatasetField> fields;
  };
  const std::vector<Case> cases{
      {"page size 50", test::lerPage(1, 50, 2), {DatasetField::pageSize}},
      {"another page", test::lerPage(2, 25, 30), {DatasetField::page}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.reply({.body = c.body});
    tk::runUntilComplete(ler->_request(1));
    EXPECT_EQ(ler->status(), Status::failure);
    EXPECT_EQ(ler->failure(), MobFailureKind::contract);
    EXPECT_EQ(ler->message(), "A resposta de códigos ler não corresponde ao contrato esperado.");
    EXPECT_FALSE(ler->dataset());
    EXPECT_EQ(ler->trace()->stage(), AuthDiagnosticStage::datasetParser);
    EXPECT_EQ(ler->trace()->category(), AuthDiagnosticCategory::contract);
    EXPECT_EQ(ler->trace()->code(), AuthDiagnosticCode::mobDatasetContract);
    EXPECT_EQ(ler->trace()->datasetDiagnostic(),
              DatasetDiagnostic(DatasetDiagnosticCode::paginationRequestMismatch, c.fields));
  }

  // Without any paging the answer is refused all the same.
  server.reply({.body = test::soapAnswer("<Message>" + test::resultRow(true, 1) + test::lerRow(1) + "</Message>")});
  // The answer has a result row and one LER row but no paging at all, and is still classed as
  // contract.
  tk::runUntilComplete(ler->_request(1));
  EXPECT_EQ(ler->failure(), MobFailureKind::contract);
  EXPECT_EQ(ler->message(), "A resposta de códigos ler não corresponde ao contrato esperado.");
}

// One unclosed reply, scripted before the loop, makes each catalog fail as xml; only the catalog
// name in the message changes between the three.
TEST_F(ManualCatalogControllerTest, NamesTheCatalogInItsContractMessage) {
  struct Case {
    ManualCatalog catalog;
    std::string message;
  };
  const std::vector<Case> cases{
      {ManualCatalog::operations, "A resposta de operações não corresponde ao contrato esperado."},
      {ManualCatalog::groupsAndFlows, "A resposta de grupos e fluxos não corresponde ao contrato esperado."},
      {ManualCatalog::ler, "A resposta de códigos ler não corresponde ao contrato esperado."},
  };
  server.reply({.body = "<not-closed"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(valueName(c.catalog)));
    auto controller = make(c.catalog);
    tk::runUntilComplete(controller->_request());
    EXPECT_EQ(controller->failure(), MobFailureKind::xml);
    EXPECT_EQ(controller->message(), c.message);
  }
}

// endpoint, trustTestCa and timeout default to the working setup; the timeout case delays the
// reply 1500 ms against a 200 ms limit, the connection case aims at port 1 on loopback, and the
// certificate case stops trusting the test CA.
TEST_F(ManualCatalogControllerTest, MapsEveryFailureKindToItsMessage) {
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
       MobFailureKind::business, "Não foi possível consultar este catálogo."},
      {"http", {.status = 503, .body = "busy", .contentType = "text/plain"}, MobFailureKind::http,
       "O serviço não respondeu com sucesso."},
      {"soap fault", {.status = 500, .body = test::soapFault()}, MobFailureKind::soapFault,
       "O serviço não conseguiu processar a consulta."},
      {"timeout", {.body = "late", .delay = std::chrono::milliseconds(1500)}, MobFailureKind::timeout,
       "A consulta demorou demasiado. Tente novamente.", std::nullopt, true, std::chrono::milliseconds(200)},
      {"connection", {}, MobFailureKind::connection, "Não foi possível ligar ao serviço.",
       "https://127.0.0.1:1/service.asmx"},
      {"certificate", {}, MobFailureKind::certificate, "Não foi possível validar a ligação segura.", std::nullopt,
       false},
  };
  // One controller runs every case, so each failure must replace whatever the previous case left;
  // the fixture fields are set before the request so the client made for it picks them up.
  auto operations = make(ManualCatalog::operations);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.reply(c.reply);
    endpoint = c.endpoint;
    trustTestCa = c.trustTestCa;
    timeout = c.timeout;
    tk::runUntilComplete(operations->_request());
    EXPECT_EQ(operations->status(), Status::failure);
    EXPECT_EQ(operations->failure(), c.kind);
    EXPECT_EQ(operations->message(), c.message);
    EXPECT_FALSE(operations->dataset());
    // The transport's own record stays; only a business refusal is recorded here.
    ASSERT_TRUE(operations->trace()->snapshot());
    // Only a business refusal is given its own category and code here; for the transport failures
    // it is enough that the trace is not classed unexpected.
    if (c.kind == MobFailureKind::business) {
      EXPECT_EQ(operations->trace()->category(), AuthDiagnosticCategory::business);
      EXPECT_EQ(operations->trace()->code(), AuthDiagnosticCode::mobBusinessFailure);
    } else {
      EXPECT_NE(operations->trace()->category(), AuthDiagnosticCategory::unexpected);
    }
  }
}

// A factory that throws gives failure with unavailable() set and the general unavailable message,
// a trace at the transport stage classed unexpected, and no request.
TEST_F(ManualCatalogControllerTest, AClientFactoryThatThrowsMakesTheCatalogUnavailable) {
  auto controller = std::make_shared<ManualCatalogController>(
      ManualCatalog::ler, store, []() -> std::unique_ptr<MobClient> { throw std::invalid_argument("no endpoint"); });
  tk::runUntilComplete(controller->search("papel"));
  EXPECT_EQ(controller->status(), Status::failure);
  EXPECT_TRUE(controller->unavailable());
  EXPECT_EQ(controller->message(), "O catálogo não está disponível nesta configuração.");
  EXPECT_EQ(controller->trace()->stage(), AuthDiagnosticStage::mobTransport);
  EXPECT_EQ(controller->trace()->category(), AuthDiagnosticCategory::unexpected);
  EXPECT_EQ(controller->trace()->code(), AuthDiagnosticCode::mobUnexpected);
  EXPECT_TRUE(server.requests().empty());
}

// With no company in the store the search fails as sessionMissing before any client is made, so
// clientsMade stays 0 and nothing is sent.
TEST_F(ManualCatalogControllerTest, RefusesWithoutACompanyAndSendsNothing) {
  store.clear();
  tk::runUntilComplete(ler->search(""));
  EXPECT_EQ(ler->status(), Status::failure);
  EXPECT_EQ(ler->failure(), MobFailureKind::sessionMissing);
  EXPECT_EQ(ler->message(), "É necessário entrar novamente para consultar este catálogo.");
  EXPECT_EQ(ler->trace()->code(), AuthDiagnosticCode::mobContextMissing);
  EXPECT_EQ(ler->trace()->category(), AuthDiagnosticCategory::context);
  EXPECT_EQ(clientsMade, 0);
  EXPECT_TRUE(server.requests().empty());
}

// The 100 ms delay keeps the answer pending while the store switches to a copy of the same
// context; the copy is another object, so the answer is refused with mobContextMismatch and no
// dataset.
TEST_F(ManualCatalogControllerTest, AnAnswerForACompanyLeftMeanwhileIsRefused) {
  server.reply({.body = test::lerPage(1, 25, 3), .delay = std::chrono::milliseconds(100)});
  auto other = std::make_shared<const AccessContext>(*company);
  tk::runUntilComplete([&]() -> tk::Task<void> {
    bool done = false;
    tk::spawn(test::markWhenDone(ler->search(""), &done));
    // The search is spawned, the test waits until the server has seen the request, switches the
    // company only then, and waits for the search to finish.
    co_await test::until([&] { return !server.requests().empty(); });
    store.select(other);
    co_await test::until([&] { return done; });
  }());
  EXPECT_EQ(ler->failure(), MobFailureKind::sessionMissing);
  EXPECT_EQ(ler->trace()->code(), AuthDiagnosticCode::mobContextMismatch);
  EXPECT_FALSE(ler->dataset());
}

// Disposing while the answer is pending: the answer brings no notification, no dataset and no
// applied search, the trace is closed, and a later search sends nothing.
TEST_F(ManualCatalogControllerTest, AfterDisposeAnAnswerChangesNothingAndNotifiesNoOne) {
  server.reply({.body = test::lerPage(1, 25, 3), .delay = std::chrono::milliseconds(50)});
  int notificationsAtDispose = -1;
  tk::runUntilComplete([&]() -> tk::Task<void> {
    bool done = false;
    tk::spawn(test::markWhenDone(ler->search("papel"), &done));
    co_await test::until([&] { return !server.requests().empty(); });
    notificationsAtDispose = notifications;
    ler->dispose();
    co_await test::until([&] { return done; });
  }());
  EXPECT_EQ(notifications, notificationsAtDispose);
  EXPECT_FALSE(ler->dataset());
  // Still empty, so the search text is applied only together with an answer that was accepted.
  EXPECT_EQ(ler->appliedSearch(), "");
  EXPECT_TRUE(ler->trace()->closed());
  tk::runUntilComplete(ler->search("vidro"));
  EXPECT_EQ(server.requests().size(), 1u);
}

// The second search starts while the first is in flight and sends nothing; the single request and
// the applied search both belong to "papel".
TEST_F(ManualCatalogControllerTest, TwoQuickSearchesSendOneRequest) {
  server.reply({.body = test::lerPage(1, 25, 3), .delay = std::chrono::milliseconds(30)});
  tk::runUntilComplete([&]() -> tk::Task<void> {
    bool first = false;
    bool second = false;
    tk::spawn(test::markWhenDone(ler->search("papel"), &first));
    tk::spawn(test::markWhenDone(ler->search("vidro"), &second));
    co_await test::until([&] { return first && second; });
  }());
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(ler->appliedSearch(), "papel");
  EXPECT_EQ(ler->status(), Status::success);
}

}  // namespace
}  // namespace vdl
