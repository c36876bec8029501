// The states and manual catalog controllers over a scripted repository: what
// each request asks for, the LER search and paging, the paging check of the
// answers, every failure and its message, and the answers that come too late.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalog_test_support.h"

namespace vdl::testing_catalogs {
namespace {

// Validation message the LER search must show for every refused input, whether it is too long or
// has a character XML forbids.
constexpr const char* kSearchError =
    "Pesquisa inválida: máximo de 200 caracteres, página entre 1 e 1.000.000 e tamanho entre 1 e 200.";
constexpr const char* kLerContract = "A resposta de códigos ler não corresponde ao contrato esperado.";

// Concatenates piece the given number of times; zero or a negative count gives an empty string.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The states screen and the LER screen, driven alike through the request core.
struct Screen {
  // Label used in trace messages and to choose between the states message and the LER message.
  std::string name;
  std::shared_ptr<RequestCore> controller;
  // For states this is load(); for LER it is search(""), so each screen makes one request.
  std::function<tk::Task<void>()> load;
};

class CatalogRequestTest : public CatalogControllerTest {
 protected:
  // Each call makes new controllers sharing the fixture's store and the given factory; the lambdas
  // hold shared_ptr copies, which keep the controllers alive as long as the Screen.
  std::vector<Screen> screens(CatalogRepositoryFactory repositoryFactory) {
    auto states = std::make_shared<StatesCatalogController>(store, repositoryFactory);
    auto ler = std::make_shared<ManualCatalogController>(ManualCatalog::ler, store, repositoryFactory);
    return {{"states", states, [states] { return states->load(); }},
            {"ler", ler, [ler] { return ler->search(""); }}};
  }
  std::vector<Screen> screens() { return screens(factory()); }
};

TEST_F(CatalogControllerTest, LoadsTheStatesInTheOrderReceivedAndEmptiesThemWhileLoading) {
  const auto states = makeStates();
  // Listed B before A; the expected list is the same, so the controller keeps the received order
  // and does not sort.
  const std::vector<RecyclingState> received{{"B", "Estado B", true, false}, {"A", "Estado A", false, true}};
  script->answers.push_back(statesAnswer(received));
  tk::runUntilComplete(states->load());
  EXPECT_EQ(states->status(), LoadStatus::success);
  EXPECT_EQ(states->states(), received);
  EXPECT_EQ(notifications, 2);  // loading, then success
  ASSERT_EQ(script->calls.size(), 1u);
  EXPECT_EQ(script->calls[0].action, MobileAction::listStates);
  // The states request carries neither a search nor a page.
  EXPECT_EQ(script->calls[0].parameters.search, std::nullopt);
  EXPECT_EQ(script->calls[0].parameters.page, std::nullopt);

  // A new load empties the list at once, so a filter shows no stale states meanwhile.
  const auto gate = holdNextAnswer(statesAnswer({}));
  tk::spawn(states->load());
  EXPECT_EQ(states->status(), LoadStatus::loading);
  EXPECT_TRUE(states->states().empty());
  // Opening the gate delivers the held answer at once; the checks that follow rely on that,
  // without running a loop.
  gate->open();
  EXPECT_EQ(states->status(), LoadStatus::success);
  EXPECT_TRUE(states->states().empty());
}

TEST_F(CatalogControllerTest, LoadsTheOperationsWholeWithoutPagingParameters) {
  const auto operations = makeManual(ManualCatalog::operations);
  ParsedDataset::Records records;
  records.operations = {{"R3", "Reciclagem de orgânicos"}, {"D1", "Deposição"}};
  script->answers.push_back(answered(std::move(records)));
  // Called with no page, the request carries none of search, page or page size, and the catalog
  // arrives whole.
  tk::runUntilComplete(operations->_request());
  ASSERT_EQ(operations->status(), LoadStatus::success);
  EXPECT_EQ(operations->dataset()->operations(),
            (std::vector<RecyclingOperation>{{"R3", "Reciclagem de orgânicos"}, {"D1", "Deposição"}}));
  ASSERT_EQ(script->calls.size(), 1u);
  const MobCallParameters& sent = script->calls[0].parameters;
  EXPECT_EQ(script->calls[0].action, MobileAction::listOperations);
  EXPECT_FALSE(sent.search || sent.page || sent.pageSize);
  // An answer without paging allows neither next nor previous.
  EXPECT_FALSE(operations->canNext());
  EXPECT_FALSE(operations->canPrevious());
}

TEST_F(CatalogControllerTest, ValidatesTheLerSearchBeforeSendingIt) {
  const auto ler = makeManual(ManualCatalog::ler);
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
  // Trimming comes before the length check: the last case has 202 code points as typed but 200
  // once trimmed, so it is accepted; only blanks trim to an empty search, which is still sent.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t sentBefore = script->calls.size();
    // Resets the answers for each case, so a refused case leaves no answer queued for the next
    // case.
    script->answers.assign({lerPage(1, 0)});
    tk::runUntilComplete(ler->search(c.typed));
    if (!c.sent) {
      EXPECT_EQ(ler->searchError(), kSearchError);
      EXPECT_EQ(script->calls.size(), sentBefore);
      continue;
    }
    EXPECT_EQ(ler->searchError(), std::nullopt);
    EXPECT_EQ(ler->status(), LoadStatus::success);
    EXPECT_EQ(ler->appliedSearch(), *c.sent);
    ASSERT_EQ(script->calls.size(), sentBefore + 1);
    EXPECT_EQ(script->calls.back().action, MobileAction::listLerCodes);
    EXPECT_EQ(script->calls.back().parameters.search, *c.sent);
    // The page size is always sent as 25.
    EXPECT_EQ(script->calls.back().parameters.pageSize, 25);
  }
}

TEST_F(CatalogControllerTest, ARejectedSearchKeepsTheShownResultAndTheAppliedSearch) {
  const auto ler = makeManual(ManualCatalog::ler);
  script->answers.push_back(lerPage(1, 30));
  tk::runUntilComplete(ler->search("papel"));
  ASSERT_EQ(ler->status(), LoadStatus::success);
  // Baseline for counting the notification the refused search publishes.
  const int before = notifications;
  tk::runUntilComplete(ler->search(repeat("x", 201)));
  EXPECT_EQ(notifications, before + 1);
  EXPECT_EQ(ler->status(), LoadStatus::success);
  ASSERT_TRUE(ler->dataset());
  // The shown page keeps its 25 codes out of the 30 total from the earlier search.
  EXPECT_EQ(ler->dataset()->lerCodes().size(), 25u);
  EXPECT_EQ(ler->appliedSearch(), "papel");
  EXPECT_EQ(ler->searchError(), kSearchError);
  EXPECT_EQ(script->calls.size(), 1u);
}

TEST_F(CatalogControllerTest, PagesThroughTheLerCodesWithTheSameSearch) {
  const auto ler = makeManual(ManualCatalog::ler);
  struct Case {
    std::int64_t page;
    std::int64_t total;
    bool canNext;
    bool canPrevious;
  };
  // The cases fit canNext = page × 25 < total and canPrevious = page > 1: page 1 of 26 has a next
  // page (25 < 26), page 1 of 25 does not, page 4 of 100 does not (100 is not < 100).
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
    script->answers.push_back(lerPage(c.page, c.total));
    // Asks for the given page directly, bypassing search and next.
    tk::runUntilComplete(ler->_request(c.page));
    ASSERT_EQ(ler->status(), LoadStatus::success);
    EXPECT_EQ(ler->canNext(), c.canNext);
    EXPECT_EQ(ler->canPrevious(), c.canPrevious);
  }

  script->calls.clear();
  // One answer each for the search, next and previous below, in that order.
  script->answers.assign({lerPage(1, 60), lerPage(2, 60), lerPage(1, 60)});
  tk::runUntilComplete(ler->search("óleo"));
  tk::runUntilComplete(ler->next());
  EXPECT_EQ(ler->dataset()->result().pagination()->page(), 2);
  tk::runUntilComplete(ler->previous());
  EXPECT_EQ(ler->dataset()->result().pagination()->page(), 1);
  ASSERT_EQ(script->calls.size(), 3u);
  std::vector<std::optional<std::int64_t>> pages;
  for (const CatalogCall& call : script->calls) {
    EXPECT_EQ(call.parameters.search, "óleo");
    pages.push_back(call.parameters.page);
  }
  // Paging keeps the applied search and moves one page at a time: 1, then 2, then back to 1.
  EXPECT_EQ(pages, (std::vector<std::optional<std::int64_t>>{1, 2, 1}));

  // On the first page there is nothing before it: previous asks for nothing.
  tk::runUntilComplete(ler->previous());
  EXPECT_EQ(script->calls.size(), 3u);
}

// Page 1 with page size 25 is asked for each time; each answer fails in a different way.
TEST_F(CatalogControllerTest, RefusesALerAnswerWhosePagingIsNotTheOneAskedFor) {
  const auto ler = makeManual(ManualCatalog::ler);
  ParsedDataset::Records oneRow;
  oneRow.lerCodes.emplace_back(1, "17 01 01", "Betão");
  struct Case {
    const char* name;
    ParsedDataset answer;
    std::vector<DatasetField> fields;
  };
  // lerPage's third argument sets the answered page size, so 50 mismatches only the page size; an
  // answer for page 2 mismatches only the page; a dataset with no paging mismatches both.
  const std::vector<Case> cases{
      {"page size 50", lerPage(1, 2, 50), {DatasetField::pageSize}},
      {"another page", lerPage(2, 30), {DatasetField::page}},
      {"no paging at all", answered(oneRow), {DatasetField::page, DatasetField::pageSize}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script->answers.push_back(c.answer);
    tk::runUntilComplete(ler->_request(1));
    EXPECT_EQ(ler->status(), LoadStatus::failure);
    EXPECT_EQ(ler->failure(), MobFailureKind::contract);
    EXPECT_EQ(ler->message(), kLerContract);
    // A refused answer leaves no dataset shown.
    EXPECT_FALSE(ler->dataset());
    EXPECT_EQ(ler->trace()->stage(), AuthDiagnosticStage::datasetParser);
    EXPECT_EQ(ler->trace()->category(), AuthDiagnosticCategory::contract);
    EXPECT_EQ(ler->trace()->code(), AuthDiagnosticCode::mobDatasetContract);
    EXPECT_EQ(ler->trace()->datasetDiagnostic(),
              DatasetDiagnostic(DatasetDiagnosticCode::paginationRequestMismatch, c.fields));
  }
}

TEST_F(CatalogControllerTest, NamesTheCatalogInItsContractMessage) {
  struct Case {
    ManualCatalog catalog;
    std::string message;
  };
  const std::vector<Case> cases{
      {ManualCatalog::operations, "A resposta de operações não corresponde ao contrato esperado."},
      {ManualCatalog::groupsAndFlows, "A resposta de grupos e fluxos não corresponde ao contrato esperado."},
      {ManualCatalog::ler, kLerContract},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(valueName(c.catalog)));
    const auto controller = makeManual(c.catalog);
    // Queuing a failure kind makes the scripted repository fail the next call with that kind.
    script->answers.push_back(MobFailureKind::xml);
    tk::runUntilComplete(controller->_request());
    EXPECT_EQ(controller->failure(), MobFailureKind::xml);
    EXPECT_EQ(controller->message(), c.message);
  }
}

// Each case runs on both screens; the messages differ by screen, and only SESSION_EXPIRED and a
// missing session count as refused sessions.
TEST_F(CatalogRequestTest, MapsEveryFailureToTheMessageOfEachScreen) {
  struct Case {
    const char* name;
    Answer answer;
    MobFailureKind kind;
    const char* statesMessage;
    const char* lerMessage;
    bool sessionRefused = false;
  };
  const std::vector<Case> cases{
      {"business refusal", refusal("COMPANY_INACTIVE"), MobFailureKind::business,
       "Não foi possível consultar os estados.", "Não foi possível consultar este catálogo."},
      {"session refused", refusal("SESSION_EXPIRED"), MobFailureKind::business,
       "Não foi possível consultar os estados.", "Não foi possível consultar este catálogo.", true},
      {"no session to send", MobFailureKind::sessionMissing, MobFailureKind::sessionMissing,
       "É necessário entrar novamente para consultar os estados.",
       "É necessário entrar novamente para consultar este catálogo.", true},
      {"http", MobFailureKind::http, MobFailureKind::http, "O serviço de estados não respondeu com sucesso.",
       "O serviço não respondeu com sucesso."},
      {"soap fault", MobFailureKind::soapFault, MobFailureKind::soapFault,
       "O serviço não conseguiu processar a consulta de estados.", "O serviço não conseguiu processar a consulta."},
      {"xml", MobFailureKind::xml, MobFailureKind::xml,
       "A resposta dos estados não corresponde ao contrato esperado.", kLerContract},
      {"contract", MobFailureKind::contract, MobFailureKind::contract,
       "A resposta dos estados não corresponde ao contrato esperado.", kLerContract},
      {"timeout", MobFailureKind::timeout, MobFailureKind::timeout, "A consulta demorou demasiado. Tente novamente.",
       "A consulta demorou demasiado. Tente novamente."},
      {"connection", MobFailureKind::connection, MobFailureKind::connection,
       "Não foi possível ligar ao serviço de estados.", "Não foi possível ligar ao serviço."},
      {"certificate", MobFailureKind::certificate, MobFailureKind::certificate,
       "Não foi possível validar a ligação segura.", "Não foi possível validar a ligação segura."},
      {"not a MobException", BrokenRepository{}, MobFailureKind::unexpected,
       "Não foi possível concluir a consulta de estados.", "Não foi possível concluir a consulta."},
  };
  // The same two controllers run every case in turn, so each load must replace the previous
  // failure with its own.
  for (const Screen& screen : screens()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(screen.name + ": " + c.name);
      script->answers.push_back(c.answer);
      tk::runUntilComplete(screen.load());
      const RequestCore& state = *screen.controller;
      EXPECT_EQ(state.status(), LoadStatus::failure);
      EXPECT_EQ(state.failure(), c.kind);
      // Refusal::unavailable is kept for a repository that cannot be made, never for a failed
      // call.
      EXPECT_NE(state.refusal(), Refusal::unavailable);
      EXPECT_EQ(state.sessionRefused(), c.sessionRefused);
      EXPECT_EQ(state.message(), screen.name == "states" ? c.statesMessage : c.lerMessage);
      if (c.kind == MobFailureKind::unexpected) {
        EXPECT_EQ(state.trace()->stage(), AuthDiagnosticStage::mobTransport);
        EXPECT_EQ(state.trace()->category(), AuthDiagnosticCategory::unexpected);
        EXPECT_EQ(state.trace()->code(), AuthDiagnosticCode::mobUnexpected);
      }
    }
  }
  // A fresh states controller whose only load fails shows an empty list.
  const auto states = makeStates();
  script->answers.push_back(MobFailureKind::http);
  tk::runUntilComplete(states->load());
  EXPECT_TRUE(states->states().empty());
}

TEST_F(CatalogRequestTest, ARepositoryThatCannotBeMadeMakesTheCatalogUnavailable) {
  // A factory that throws and one that returns null must both end in the same unavailable failure.
  const CatalogRepositoryFactory throwing = []() -> std::unique_ptr<CatalogRepository> {
    throw std::invalid_argument("no endpoint");
  };
  const CatalogRepositoryFactory none = [] { return std::unique_ptr<CatalogRepository>(); };
  // Each factory gets its own fresh pair of screens.
  for (const auto& [factoryName, repositoryFactory] : {std::pair{"throws", throwing}, std::pair{"none", none}}) {
    for (const Screen& screen : screens(repositoryFactory)) {
      SCOPED_TRACE(screen.name + ", factory " + factoryName);
      tk::runUntilComplete(screen.load());
      const RequestCore& state = *screen.controller;
      EXPECT_EQ(state.status(), LoadStatus::failure);
      EXPECT_EQ(state.failure(), MobFailureKind::unexpected);
      EXPECT_EQ(state.refusal(), Refusal::unavailable);
      EXPECT_EQ(state.message(), "O catálogo não está disponível nesta configuração.");
      EXPECT_EQ(state.trace()->stage(), AuthDiagnosticStage::mobTransport);
      EXPECT_EQ(state.trace()->category(), AuthDiagnosticCategory::unexpected);
      EXPECT_EQ(state.trace()->code(), AuthDiagnosticCode::mobUnexpected);
    }
  }
}

TEST_F(CatalogRequestTest, RefusesWithoutACompanyAndAsksNothing) {
  // With no company selected, neither screen may make a repository, which repositoriesMade
  // confirms at the end.
  store.clear();
  for (const Screen& screen : screens()) {
    SCOPED_TRACE(screen.name);
    // Reset per screen, with a listener added to each controller; the single expected notification
    // is the failure itself.
    notifications = 0;
    screen.controller->addListener([this] { ++notifications; });
    tk::runUntilComplete(screen.load());
    const RequestCore& state = *screen.controller;
    EXPECT_EQ(state.status(), LoadStatus::failure);
    EXPECT_EQ(state.failure(), MobFailureKind::sessionMissing);
    EXPECT_TRUE(state.sessionRefused());
    EXPECT_EQ(state.trace()->stage(), AuthDiagnosticStage::contextSelection);
    EXPECT_EQ(state.trace()->category(), AuthDiagnosticCategory::context);
    EXPECT_EQ(state.trace()->code(), AuthDiagnosticCode::mobContextMissing);
    EXPECT_EQ(notifications, 1);
  }
  EXPECT_EQ(repositoriesMade, 0);
}

TEST_F(CatalogRequestTest, AnAnswerForACompanyLeftMeanwhileIsRefused) {
  for (const Screen& screen : screens()) {
    SCOPED_TRACE(screen.name);
    // Reselects the fixture's company, replacing the copy the previous iteration left in the
    // store.
    store.select(company);
    const auto gate = holdNextAnswer(screen.name == "states" ? statesAnswer({{"A", "Estado A", true, false}})
                                                             : lerPage(1, 3));
    tk::spawn(screen.load());
    // Same session id, another object: only the very access the request began with counts.
    store.select(std::make_shared<const AccessContext>(*company));
    gate->open();
    const RequestCore& state = *screen.controller;
    EXPECT_EQ(state.status(), LoadStatus::failure);
    EXPECT_EQ(state.failure(), MobFailureKind::sessionMissing);
    EXPECT_EQ(state.trace()->code(), AuthDiagnosticCode::mobContextMismatch);
  }
}

TEST_F(CatalogRequestTest, DisposingAbortsTheRequestAndItsAnswerChangesNothing) {
  for (const Screen& screen : screens()) {
    SCOPED_TRACE(screen.name);
    const auto gate = holdNextAnswer(screen.name == "states" ? statesAnswer({{"A", "Estado A", true, false}})
                                                             : lerPage(1, 3));
    // Counts only this screen's notifications.
    int seen = 0;
    screen.controller->addListener([&seen] { ++seen; });
    tk::spawn(screen.load());
    // The scripted repository holds the cancellable of the call in flight, which lets the test see
    // dispose cancel it.
    ASSERT_TRUE(script->cancellable);
    EXPECT_FALSE(g_cancellable_is_cancelled(script->cancellable.get()));
    const int seenAtDispose = seen;
    screen.controller->dispose();
    // The exchange in flight is aborted, not left to run until its deadline.
    EXPECT_TRUE(g_cancellable_is_cancelled(script->cancellable.get()));
    gate->open();
    const RequestCore& state = *screen.controller;
    EXPECT_TRUE(state.disposed());
    // The answer that arrives after dispose is not applied, so the status stays loading and no
    // notification is published.
    EXPECT_EQ(state.status(), LoadStatus::loading);
    EXPECT_EQ(seen, seenAtDispose);
    EXPECT_TRUE(state.trace()->closed());
    // A disposed controller asks for nothing more.
    const std::size_t calls = script->calls.size();
    tk::runUntilComplete(screen.load());
    EXPECT_EQ(script->calls.size(), calls);
  }
}

TEST_F(CatalogRequestTest, TwoQuickLoadsAskOnce) {
  for (const Screen& screen : screens()) {
    SCOPED_TRACE(screen.name);
    // Cleared per screen, so the count below covers only this screen's two loads.
    script->calls.clear();
    const auto gate = holdNextAnswer(screen.name == "states" ? statesAnswer({}) : lerPage(1, 3));
    tk::spawn(screen.load());
    tk::spawn(screen.load());
    gate->open();
    // The second load, started while the first was in flight, made no second call.
    EXPECT_EQ(script->calls.size(), 1u);
    EXPECT_EQ(screen.controller->status(), LoadStatus::success);
  }
}

}  // namespace
}  // namespace vdl::testing_catalogs
