/*
 * Tests GuideDetailController together with the guide list it depends on: the fixture loads page 1
 * with three guides, selects the second for detail and builds a detail controller on that
 * selection, disposing it at teardown. The script answers detail requests from script->answers in
 * turn, records the requested ids, and can hold an answer behind a gate. The tests cover success,
 * each failure message followed by a retry, answers made stale by a list change or disposal, and
 * how reloading or disposing the list wipes the detail. A last test checks how guide dates are
 * written.
 */
#include "features/guides/guide_detail_controller.h"

#include <gtest/gtest.h>

#include "features/guides/guide_formats.h"
#include "guide_test_support.h"

namespace vdl::testing_guides {
namespace {

class GuideDetailControllerTest : public GuideControllerTest {
 protected:
  // guides()[1] is the second of the three; the first test shows its request going out as id 1002.
  GuideDetailControllerTest() {
    loadPage(1, guidePage(1, 3));
    selection = list->selectForDetail(list->guides()[1]);
    detail = makeDetail(selection);
  }
  // Disposing at teardown releases the selection even when a test left a load pending.
  ~GuideDetailControllerTest() override { detail->dispose(); }

  GuideDetailSelectionPtr selection;
  std::shared_ptr<GuideDetailController> detail;
};

TEST_F(GuideDetailControllerTest, LoadsTheSelectedGuide) {
  script->answers.push_back(detailAnswer());
  tk::runUntilComplete(detail->load());
  EXPECT_EQ(script->detailRequests, std::vector<std::int64_t>{1002});
  EXPECT_EQ(detail->status(), LoadStatus::success);
  ASSERT_TRUE(detail->detail());
  EXPECT_EQ(detail->detail()->officialNumber(), "PT-2024-1");
}

struct DetailFailureCase {
  const char* name;
  Answer answer;
  const char* message;
};

// One controller goes through every failure and then succeeds, so a failure leaves it ready to
// retry; a business code without a message of its own and an error that is not a MobException both
// get the generic message.
TEST_F(GuideDetailControllerTest, EveryFailureHasItsMessageAndCanBeRetried) {
  const DetailFailureCase cases[] = {
      {"GUIDE_NOT_FOUND", refusal("GUIDE_NOT_FOUND"), "A guia não está disponível para este contexto."},
      {"SESSION_INACTIVE", refusal("SESSION_INACTIVE"), "A sessão não está válida. Entre novamente."},
      {"CONTEXT_REQUIRED", refusal("CONTEXT_REQUIRED"), "O contexto não está autorizado. Escolha novamente o perfil."},
      {"another business code", refusal("X"), "Não foi possível consultar o detalhe local da guia."},
      {"contract", MobFailureKind::contract, "A resposta do detalhe da guia não corresponde ao contrato esperado."},
      {"timeout", MobFailureKind::timeout, "A consulta do detalhe demorou demasiado."},
      {"soap fault", MobFailureKind::soapFault, "O serviço não conseguiu processar o detalhe da guia."},
      {"session missing", MobFailureKind::sessionMissing, "Selecione uma guia da lista válida do Produtor."},
      {"not a MobException", BrokenRepository{}, "Não foi possível consultar o detalhe local da guia."},
  };
  for (const DetailFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    script->answers.push_back(c.answer);
    tk::runUntilComplete(detail->load());
    EXPECT_EQ(detail->status(), LoadStatus::failure);
    EXPECT_EQ(detail->message(), c.message);
    EXPECT_FALSE(detail->detail());
  }
  script->answers.push_back(detailAnswer());
  tk::runUntilComplete(detail->load());
  EXPECT_EQ(detail->status(), LoadStatus::success);
}

// The gate holds the answer while choosing a recipient resets the list and, with it, the detail;
// once released the answer is dropped, and the detail stays initial and invalid.
TEST_F(GuideDetailControllerTest, AnAnswerAfterTheListChangedIsDropped) {
  script->gate = std::make_shared<Gate>();
  script->answers.push_back(detailAnswer());
  tk::spawn(detail->load());
  ASSERT_TRUE(detail->busy());
  choose(recipient);  // the list resets, the detail follows
  EXPECT_EQ(detail->status(), LoadStatus::initial);
  script->gate->open();
  script->gate.reset();
  EXPECT_FALSE(detail->detail());
  EXPECT_EQ(detail->status(), LoadStatus::initial);
  EXPECT_FALSE(detail->valid());
}

// A released selection fails as sessionMissing with a context-missing trace before any request.
TEST_F(GuideDetailControllerTest, ALoadWithAnInvalidSelectionFailsWithoutRequest) {
  selection->release();
  tk::runUntilComplete(detail->load());
  EXPECT_TRUE(script->detailRequests.empty());
  EXPECT_EQ(detail->failure(), MobFailureKind::sessionMissing);
  EXPECT_EQ(detail->message(), "Selecione uma guia da lista válida do Produtor.");
  EXPECT_EQ(detail->trace()->code(), AuthDiagnosticCode::mobContextMissing);
}

// Reloading the list page after a successful load clears the detail, returns it to initial and
// notifies at least once.
TEST_F(GuideDetailControllerTest, ReloadingTheListWipesTheLoadedGuide) {
  script->answers.push_back(detailAnswer());
  tk::runUntilComplete(detail->load());
  int notifications = 0;
  detail->addListener([&] { ++notifications; });
  loadPage(1, guidePage(1, 3));
  EXPECT_FALSE(detail->detail());
  EXPECT_EQ(detail->status(), LoadStatus::initial);
  EXPECT_GE(notifications, 1);
}

// The trace is taken before disposing the list, to show that disposal closes it as well as
// clearing the detail.
TEST_F(GuideDetailControllerTest, DisposingTheListWipesTheDetailAtOnce) {
  script->answers.push_back(detailAnswer());
  tk::runUntilComplete(detail->load());
  ASSERT_TRUE(detail->detail());
  const auto trace = detail->trace();
  list->dispose();
  EXPECT_FALSE(detail->detail());
  EXPECT_EQ(detail->status(), LoadStatus::initial);
  EXPECT_TRUE(trace->closed());
}

// Disposing the detail gives the selection back: the list holds none, the old selection's
// onClear() is false, and another guide can be selected.
TEST_F(GuideDetailControllerTest, DisposingTheDetailReleasesTheSelection) {
  detail->dispose();
  EXPECT_EQ(list->selection(), nullptr);
  EXPECT_FALSE(selection->onClear());
  EXPECT_NE(list->selectForDetail(list->guides()[0]), nullptr);
}

// Disposing cancels the in-flight request's GCancellable; the answer let through afterwards is
// ignored, so the status stays loading with no detail.
TEST_F(GuideDetailControllerTest, DisposingTheDetailAbortsItsRequestAndIgnoresTheAnswer) {
  script->gate = std::make_shared<Gate>();
  script->answers.push_back(detailAnswer());
  tk::spawn(detail->load());
  ASSERT_TRUE(script->cancellable);
  EXPECT_FALSE(g_cancellable_is_cancelled(script->cancellable.get()));
  detail->dispose();
  EXPECT_TRUE(g_cancellable_is_cancelled(script->cancellable.get()));
  script->gate->open();
  EXPECT_FALSE(detail->detail());
  EXPECT_EQ(detail->status(), LoadStatus::loading);
}

// The list writes year-month-day and the detail day/month/year, both to the second with the
// nanoseconds dropped; year 9999 is written as is, and a filter date turns from year-first to
// day-first.
TEST(GuideFormatsTest, DatesAreWrittenAsReceived) {
  const LocalDateTime stateAt{2024, 3, 5, 7, 8, 9, 500000000};
  EXPECT_EQ(guideListDateTime(stateAt), "2024-03-05 07:08:09");
  EXPECT_EQ(guideDetailDateTime(stateAt), "05/03/2024 07:08:09");
  EXPECT_EQ(guideDetailDateTime({9999, 12, 31, 23, 59, 59, 0}), "31/12/9999 23:59:59");
  EXPECT_EQ(filterDateForDisplay("1753-01-01"), "01/01/1753");
}

}  // namespace
}  // namespace vdl::testing_guides
