/*
 * Drives GuideListController through the scripted repository of GuideControllerTest. Every load,
 * next, previous, filter apply or clear takes the front queued answer and records its page and
 * filters in script->requests. The tests can therefore check both the state the list shows and
 * exactly what was asked for. The tests cover checking answers against the request, moving between
 * pages, validating filters, mapping each failure to a message, resetting when company or context
 * changes mid-load, refusing work while busy, and disposal. Loads held by a Gate let a test act
 * while an answer is still in flight.
 */
#include "features/guides/guide_list_controller.h"

#include <gtest/gtest.h>

#include "guide_test_support.h"

namespace vdl::testing_guides {
namespace {

using GuideListControllerTest = GuideControllerTest;

// This message is expected when an answer does not match its request, and also for the xml failure
// kind.
constexpr const char* kContractMessage = "A resposta das guias não corresponde ao contrato esperado.";
// Every rejected filter case shows this one message, whatever the reason was.
constexpr const char* kFilterMessage =
    "Verifique o estado e as datas: mínimo 1753, início até ao fim e data final anterior a 31/12/9999.";

// One paging case: the page requested, the scripted answer, and the status, row count and
// next/previous flags expected afterwards.
struct PagingCase {
  const char* name;
  std::int64_t requestedPage;
  ParsedDataset answer;
  LoadStatus status;
  std::size_t rows;
  bool hasNext;
  bool hasPrevious;
};

TEST_F(GuideListControllerTest, PagesAreCheckedAgainstTheRequest) {
  // With the default page size of 25, page 3 of 60 starts at offset 50 and holds clamp(60-50, 0,
  // 25) = 10 rows with no next page. Page 2 of 51 holds 25 rows and has a next page, since 51 >
  // 50. An answer sized 20 or numbered for another page fails the check.
  const PagingCase cases[] = {
      {"page size 20 instead of 25", 1, guidePage(1, 60, 20), LoadStatus::failure, 0, false, false},
      {"page 2 answered for page 1", 1, guidePage(2, 60), LoadStatus::failure, 0, false, false},
      {"page 3 of 60 is the last", 3, guidePage(3, 60), LoadStatus::success, 10, false, true},
      {"page 2 of 51 has a next one", 2, guidePage(2, 51), LoadStatus::success, 25, true, true},
      {"page 1 of 25 is the only one", 1, guidePage(1, 25), LoadStatus::success, 25, false, false},
      {"an empty first page", 1, guidePage(1, 0), LoadStatus::success, 0, false, false},
  };
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The same list is reused, so each case starts from the state the previous case left.
    loadPage(c.requestedPage, c.answer);
    EXPECT_EQ(list->status(), c.status);
    EXPECT_EQ(list->guides().size(), c.rows);
    EXPECT_EQ(list->hasNext(), c.hasNext);
    EXPECT_EQ(list->hasPrevious(), c.hasPrevious);
    // The current page follows the request even when the answer is rejected.
    EXPECT_EQ(list->currentPage(), c.requestedPage);
    EXPECT_FALSE(list->busy());
    if (c.status == LoadStatus::failure) {
      EXPECT_EQ(list->message(), kContractMessage);
      EXPECT_FALSE(list->pagination());
      ASSERT_TRUE(list->trace()->datasetDiagnostic());
      EXPECT_EQ(list->trace()->datasetDiagnostic()->code(), DatasetDiagnosticCode::paginationRequestMismatch);
      EXPECT_EQ(list->trace()->code(), AuthDiagnosticCode::mobDatasetContract);
    }
  }
}

TEST_F(GuideListControllerTest, NextPreviousAndRetryFollowThePageShown) {
  loadPage(1, guidePage(1, 60));
  script->answers.push_back(guidePage(2, 60));
  tk::runUntilComplete(list->next());
  // This timeout answers the request for page 3, which the controller makes after page 2.
  script->answers.push_back(MobFailureKind::timeout);
  tk::runUntilComplete(list->next());
  EXPECT_EQ(list->status(), LoadStatus::failure);
  EXPECT_EQ(list->message(), "A consulta de guias demorou demasiado.");
  EXPECT_FALSE(list->hasNext());
  // "Tentar novamente" reloads the page that failed.
  script->answers.push_back(guidePage(3, 60));
  // load() without a page retries the page that failed, so the requests run 1, 2, 3, 3 and then 2
  // for previous.
  tk::runUntilComplete(list->load());
  script->answers.push_back(guidePage(2, 60));
  tk::runUntilComplete(list->previous());
  ASSERT_EQ(script->requests.size(), 5u);
  const std::int64_t pages[] = {1, 2, 3, 3, 2};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(script->requests[i].page, pages[i]) << i;
  EXPECT_EQ(list->pagination()->page(), 2);
  // At the last page "Próxima" does nothing.
  loadPage(3, guidePage(3, 60));
  tk::runUntilComplete(list->next());
  EXPECT_EQ(script->requests.size(), 6u);
}

// One filter case: the pending dates and state to edit, and whether applying them is sent.
struct FilterCase {
  const char* name;
  std::optional<std::string> from;
  std::optional<std::string> state;
  std::optional<std::string> to;
  bool accepted;
};

TEST_F(GuideListControllerTest, FiltersAreValidatedBeforeAnythingIsSent) {
  // The upper bound applies only to the end date, so a start of 9999-12-31 with no end passes. The
  // fixture's states catalog has no client, so no state is loaded and "EM" is refused.
  const FilterCase cases[] = {
      {"30 February 2024", "2024-02-30", std::nullopt, std::nullopt, false},
      {"a start before 1753", "1752-12-31", std::nullopt, std::nullopt, false},
      {"an end of 31/12/9999", std::nullopt, std::nullopt, "9999-12-31", false},
      {"a start after the end", "2024-05-02", std::nullopt, "2024-05-01", false},
      {"a date without padding", "2024-5-01", std::nullopt, std::nullopt, false},
      {"a state not among the loaded states", std::nullopt, "EM", std::nullopt, false},
      {"a start of 31/12/9999 without end", "9999-12-31", std::nullopt, std::nullopt, true},
      {"a range of one day", "2024-05-01", std::nullopt, "2024-05-01", true},
      {"1 January 1753", "1753-01-01", std::nullopt, "9999-12-30", true},
  };
  // Starting from page 2 shows that an accepted apply goes back to page 1.
  loadPage(2, guidePage(2, 60));
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t sent = script->requests.size();
    const auto appliedBefore = list->filters().appliedDateFrom();
    list->editFilters(c.from, c.state, c.to);
    // Editing does not validate; the error appears only when the filters are applied.
    EXPECT_FALSE(list->filters().error());
    // The answer is queued only for accepted cases. A rejected case sends nothing, and an extra
    // answer would be consumed by the next case.
    if (c.accepted) script->answers.push_back(guidePage(1, 60));
    tk::runUntilComplete(list->applyFilters());
    if (c.accepted) {
      ASSERT_EQ(script->requests.size(), sent + 1);
      // The fields are in the order page, stateCode, dateFrom, dateTo.
      EXPECT_EQ(script->requests.back(), (GuideRequest{1, c.state, c.from, c.to}));
      EXPECT_FALSE(list->filters().error());
      EXPECT_EQ(list->filters().appliedDateFrom(), c.from);
      EXPECT_EQ(list->filters().appliedDateTo(), c.to);
    } else {
      EXPECT_EQ(script->requests.size(), sent);
      EXPECT_EQ(list->filters().error(), std::optional<std::string>(kFilterMessage));
      // A rejected apply keeps the previously applied filters but leaves the user's edit as
      // pending.
      EXPECT_EQ(list->filters().appliedDateFrom(), appliedBefore);
      EXPECT_EQ(list->filters().pendingDateFrom(), c.from);  // the panel keeps what the user chose
    }
  }
}

TEST_F(GuideListControllerTest, FilterSummaryListsTheAppliedFiltersOnly) {
  EXPECT_EQ(list->filters().summary(), "");
  list->editFilters("2024-01-01", std::nullopt, "2024-12-31");
  // The summary reads the applied filters, so edits alone leave it empty.
  EXPECT_EQ(list->filters().summary(), "");  // pending only
  script->answers.push_back(guidePage(1, 3));
  tk::runUntilComplete(list->applyFilters());
  EXPECT_EQ(list->filters().summary(), "De: 2024-01-01 · Até: 2024-12-31");
}

TEST_F(GuideListControllerTest, ClearingFiltersReloadsOnlyAfterALoad) {
  int notifications = 0;
  list->addListener([&] { ++notifications; });
  list->editFilters("2024-01-01", std::nullopt, std::nullopt);
  list->editFilters("2024-01-01", std::nullopt, "2024-02-01");
  // The counter is reset so only the notifications from clearFilters are counted.
  notifications = 0;
  // Before any load, clearing sends no request. It clears the pending dates, notifies once and
  // leaves the status initial.
  tk::runUntilComplete(list->clearFilters());
  EXPECT_TRUE(script->requests.empty());
  EXPECT_FALSE(list->filters().pendingDateFrom());
  EXPECT_FALSE(list->filters().pendingDateTo());
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(list->status(), LoadStatus::initial);

  list->editFilters("2024-01-01", std::nullopt, std::nullopt);
  script->answers.push_back(guidePage(1, 60));
  tk::runUntilComplete(list->applyFilters());
  script->answers.push_back(guidePage(2, 60));
  tk::runUntilComplete(list->next());
  script->answers.push_back(guidePage(1, 60));
  tk::runUntilComplete(list->clearFilters());
  // The three requests are the apply on page 1, next to page 2, and the clear, which reloads page
  // 1 without filters.
  ASSERT_EQ(script->requests.size(), 3u);
  EXPECT_EQ(script->requests.back(), (GuideRequest{1, std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(list->filters().summary(), "");
  EXPECT_EQ(list->pagination()->page(), 1);
}

// One failure case: the scripted answer, the message expected, and whether it counts as a session
// or context refusal.
struct FailureCase {
  const char* name;
  Answer answer;
  const char* message;
  bool sessionRejected;
  bool contextRejected;
};

// refusal(code) is a well-formed answer whose result is false with the given code. Session codes
// map to Refusal::session, context codes map to Refusal::context, and any other code maps to
// neither.
TEST_F(GuideListControllerTest, EveryFailureHasItsMessage) {
  const FailureCase cases[] = {
      {"SESSION_EXPIRED", refusal("SESSION_EXPIRED"), "A sessão não está válida. Entre novamente.", true, false},
      {"SESSION_NOT_FOUND", refusal("SESSION_NOT_FOUND"), "A sessão não está válida. Entre novamente.", true, false},
      {"CONTEXT_NOT_AUTHORIZED", refusal("CONTEXT_NOT_AUTHORIZED"),
       "O contexto não está autorizado. Escolha novamente o perfil.", false, true},
      {"CONTEXT_REQUIRED", refusal("CONTEXT_REQUIRED"), "O contexto não está autorizado. Escolha novamente o perfil.",
       false, true},
      {"another business code", refusal("GUIDE_LIST_FAILED"), "Não foi possível consultar as guias locais.", false,
       false},
      {"timeout", MobFailureKind::timeout, "A consulta de guias demorou demasiado.", false, false},
      {"certificate", MobFailureKind::certificate, "Não foi possível validar a ligação segura.", false, false},
      {"http", MobFailureKind::http, "O serviço não respondeu com sucesso.", false, false},
      {"soap fault", MobFailureKind::soapFault, "O serviço não conseguiu processar a consulta de guias.", false,
       false},
      {"connection", MobFailureKind::connection, "Não foi possível ligar ao serviço.", false, false},
      {"xml", MobFailureKind::xml, kContractMessage, false, false},
      {"missing session", MobFailureKind::sessionMissing, "É necessário selecionar um contexto Produtor válido.",
       false, false},
      {"not a MobException", BrokenRepository{}, "Não foi possível consultar as guias locais.", false, false},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    script->answers.push_back(c.answer);
    // Each case asks for page 2. A failure empties the rows but keeps page 2 as current.
    tk::runUntilComplete(list->load(2));
    EXPECT_EQ(list->status(), LoadStatus::failure);
    EXPECT_EQ(list->message(), c.message);
    EXPECT_EQ(list->refusal() == Refusal::session, c.sessionRejected);
    EXPECT_EQ(list->refusal() == Refusal::context, c.contextRejected);
    EXPECT_TRUE(list->guides().empty());
    EXPECT_EQ(list->currentPage(), 2);
  }
  // Only the trace of the last case is checked: an error that is not a MobException gives
  // mobUnexpected.
  EXPECT_EQ(list->trace()->code(), AuthDiagnosticCode::mobUnexpected);
}

TEST_F(GuideListControllerTest, MissingContextMessageNamesTheBoundProfile) {
  const std::pair<AuthorizedContextPtr, const char*> cases[] = {
      {manager, "É necessário selecionar um contexto Transportador — Gestor válido."},
      {recipient, "É necessário selecionar um contexto Destinatário válido."},
  };
  for (const auto& [context, message] : cases) {
    // The list is rebuilt after choosing, so it binds the new context whose profile the message
    // names.
    choose(context);
    list->dispose();
    list = makeList();
    script->answers.push_back(MobFailureKind::sessionMissing);
    tk::runUntilComplete(list->load());
    EXPECT_EQ(list->message(), message);
  }
}

TEST_F(GuideListControllerTest, ACompanyOrContextChangeInFlightResetsAndTheLateAnswerChangesNothing) {
  using Change = std::function<void(GuideControllerTest&)>;
  const std::pair<const char*, Change> cases[] = {
      {"another company", [](GuideControllerTest& t) { t.store.select(t.b); }},
      {"another context", [](GuideControllerTest& t) { t.choose(t.recipient); }},
      {"the context dropped", [](GuideControllerTest& t) { t.store.clearAuthorization(); }},
      {"signed out", [](GuideControllerTest& t) { t.store.clear(); }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    // The previous case leaves the list invalid and the store changed, so the producer on company
    // a is rebound and a fresh list is built.
    store.select(a);
    choose(producer);
    list->dispose();
    list = makeList();
    list->editFilters("2024-01-01", std::nullopt, std::nullopt);
    const auto gate = startHeldLoad(guidePage(1, 60));
    ASSERT_TRUE(list->busy());
    const std::uint64_t generation = list->generation();
    // Changing company or context mid-load resets the list at once. It goes back to initial,
    // becomes invalid, raises its generation, drops pending filters and disposes its states
    // catalog.
    change(*this);
    EXPECT_EQ(list->status(), LoadStatus::initial);
    EXPECT_FALSE(list->valid());
    EXPECT_GT(list->generation(), generation);
    EXPECT_FALSE(list->filters().pendingDateFrom());
    EXPECT_TRUE(list->statesController()->disposed());
    gate->open();
    // The gate pointer is cleared so later loads are not held. The fixture destructor opens a gate
    // only when one is set.
    script->gate.reset();
    EXPECT_FALSE(list->busy());
    EXPECT_EQ(list->status(), LoadStatus::initial);
    EXPECT_TRUE(list->guides().empty());
    EXPECT_FALSE(list->pagination());
    EXPECT_EQ(list->profileLabel(), "");
    // Invalid for good, even once the old context is chosen again.
    store.select(a);
    choose(producer);
    EXPECT_FALSE(list->valid());
  }
}

TEST_F(GuideListControllerTest, OperationsWaitWhileALoadRuns) {
  loadPage(1, guidePage(1, 60));
  const GuideSummaryPtr row = list->guides().front();
  // Page 2 is held. The first load plus this one make 2 requests.
  const auto gate = startHeldLoad(guidePage(2, 60), 2);
  EXPECT_FALSE(list->hasNext());
  EXPECT_FALSE(list->hasPrevious());
  EXPECT_EQ(list->selectForDetail(row), nullptr);
  list->editFilters("2024-01-01", std::nullopt, std::nullopt);
  EXPECT_FALSE(list->filters().pendingDateFrom());
  // load(3) while busy sends nothing, so the request count stays at 2.
  tk::runUntilComplete(list->load(3));  // ignored: one load at a time
  EXPECT_EQ(script->requests.size(), 2u);
  gate->open();
  script->gate.reset();
  // When the gate opens, the held page 2 is applied as usual.
  EXPECT_EQ(list->status(), LoadStatus::success);
  EXPECT_EQ(list->pagination()->page(), 2);
}

TEST_F(GuideListControllerTest, ProfileLabelFollowsTheBoundContext) {
  EXPECT_EQ(list->profileLabel(), "Produtor");
  // Choosing another context invalidates the list bound to the producer, so its label goes empty.
  // A list built afterwards takes the manager's label.
  choose(manager);
  EXPECT_EQ(list->profileLabel(), "");
  list->dispose();
  list = makeList();
  EXPECT_EQ(list->profileLabel(), "Transportador — Gestor");
}

TEST_F(GuideListControllerTest, NothingHappensOnceDisposed) {
  const auto gate = startHeldLoad(guidePage(1, 60));
  // The scripted repository keeps the cancellable it was given, so the test can see whether
  // dispose cancels it.
  ASSERT_TRUE(script->cancellable);
  EXPECT_FALSE(g_cancellable_is_cancelled(script->cancellable.get()));
  list->dispose();
  // The exchange in flight is aborted, not left to run out.
  EXPECT_TRUE(g_cancellable_is_cancelled(script->cancellable.get()));
  EXPECT_TRUE(list->statesController()->disposed());
  gate->open();
  script->gate.reset();
  EXPECT_EQ(list->status(), LoadStatus::loading);  // the late answer is not applied
  EXPECT_TRUE(list->guides().empty());
  // A disposed list sends no further requests: only the first one is recorded.
  tk::runUntilComplete(list->load());
  EXPECT_EQ(script->requests.size(), 1u);
}

}  // namespace
}  // namespace vdl::testing_guides
