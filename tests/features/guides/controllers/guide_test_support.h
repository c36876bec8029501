/*
 * Provides the fixture shared by the guide controller tests. It sets up a MemorySessionStore with
 * companies A and B and three authorized contexts, plus a list controller whose repositories all
 * share one Script. Each scripted fetch records its arguments and cancellable, then takes the
 * front of Script::answers. A dataset is returned, a MobFailureKind is thrown as MobException, and
 * BrokenRepository is thrown as runtime_error. A Gate set on the script holds the next answer in
 * flight until the test opens it. Tests must queue an answer before every call that fetches, or
 * the fetch throws logic_error.
 */
#pragma once
// Scripted guide repositories (no network) and a signed-in store for the
// guide controller tests.

#include <coroutine>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

#include "features/auth/access_configuration.h"
#include "features/guides/guide_detail_controller.h"
#include "features/guides/guide_list_controller.h"
#include "model/session/memory_session_store.h"
#include "toolkit/core/gobject_ptr.h"

namespace vdl::testing_guides {

inline constexpr const char* kSessionA = "0f8fad5b-d9cb-469f-a165-70867728950e";
inline constexpr const char* kSessionB = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// Both companies share this shape and differ only in company name and id.
inline AccessContextPtr access(const char* company, const char* id) {
  return std::make_shared<const AccessContext>(company, company, std::nullopt, std::nullopt, id, 1, "ana");
}

inline AuthorizedContextPtr operationalContext(std::int64_t sequence, AuthorizedProfile profile,
                                               std::optional<std::string> function = std::nullopt) {
  // The sequence is appended to a fixed prefix, so each context built here gets its own id string.
  return std::make_shared<const AuthorizedContext>(sequence, "5a1b2c3d-0000-4000-8000-00000000000" +
                                                                 std::to_string(sequence),
                                                   profile, "Perfil", std::move(function));
}

// Resumes its waiter when opened; an answer held behind it stays in flight.
class Gate {
 public:
  // The awaiter refers back to the gate, so opening resumes the very waiter.
  auto operator co_await() noexcept {
    struct Awaiter {
      Gate* gate;
      // Awaiting a gate that is already open does not suspend.
      bool await_ready() const noexcept { return gate->_open; }
      // Only one waiter is kept; a second await before open would replace the first.
      void await_suspend(std::coroutine_handle<> waiter) const noexcept { gate->_waiter = waiter; }
      void await_resume() const noexcept {}
    };
    return Awaiter{this};
  }
  void open() {
    _open = true;
    // The waiter is cleared before it is resumed, so a nested or later open does not resume it
    // again.
    if (_waiter) std::exchange(_waiter, {}).resume();
  }

 private:
  bool _open = false;
  std::coroutine_handle<> _waiter;
};

struct BrokenRepository {};  // the answer is an error that is not a MobException

using Answer = std::variant<ParsedDataset, MobFailureKind, BrokenRepository>;

// Defaulted equality lets a test compare a whole recorded request in one check.
struct GuideRequest {
  std::int64_t page;
  std::optional<std::string> stateCode;
  std::optional<std::string> dateFrom;
  std::optional<std::string> dateTo;
  bool operator==(const GuideRequest&) const = default;
};

// What the scripted repositories answer, in order; a gate holds the next answer.
struct Script {
  // Answers are consumed front first, one for each fetch, by list, detail and export repositories
  // alike.
  std::deque<Answer> answers;
  std::vector<GuideRequest> requests;
  std::vector<std::int64_t> detailRequests;
  std::shared_ptr<Gate> gate;
  // What the latest request was given to abort its exchange.
  tk::GObjectPtr<GCancellable> cancellable;

  tk::Task<ParsedDataset> next() {
    if (gate) {
      // The local copy keeps the gate alive while suspended, even if the test resets script->gate
      // in the meantime.
      const auto held = gate;
      co_await *held;
    }
    // Running out of answers throws, so a test that under-queues fails visibly instead of hanging.
    if (answers.empty()) throw std::logic_error("no scripted answer left");
    Answer answer = std::move(answers.front());
    answers.pop_front();
    if (auto* failure = std::get_if<MobFailureKind>(&answer)) throw MobException(*failure);
    if (std::holds_alternative<BrokenRepository>(answer)) throw std::runtime_error("broken");
    co_return std::get<ParsedDataset>(std::move(answer));
  }
};

class ScriptedGuideRepository : public GuideRepository {
 public:
  ScriptedGuideRepository(const MemorySessionStore& store, std::shared_ptr<Script> script)
      : GuideRepository(AccessConfiguration(), store), _script(std::move(script)) {}

  tk::Task<ParsedDataset> fetch(std::int64_t page, std::optional<std::string> stateCode,
                                std::optional<std::string> dateFrom, std::optional<std::string> dateTo,
                                std::shared_ptr<AuthDiagnostic>, GCancellable* cancellable) override {
    // The request is recorded before awaiting, so a load held by a gate is already counted.
    _script->requests.push_back({page, stateCode, dateFrom, dateTo});
    // The cancellable is retained, so a test can check it was cancelled after the fetch's owner is
    // disposed.
    _script->cancellable = tk::GObjectPtr<GCancellable>::retain(cancellable);
    // The coroutine keeps its own pointer to the Script across the suspension instead of reaching
    // it through this.
    const auto script = _script;
    ParsedDataset answer = co_await script->next();
    co_return answer;
  }

 private:
  std::shared_ptr<Script> _script;
};

class ScriptedDetailRepository : public GuideDetailRepository {
 public:
  ScriptedDetailRepository(const MemorySessionStore& store, std::shared_ptr<Script> script)
      : GuideDetailRepository(store, AccessConfiguration()), _script(std::move(script)) {}

  tk::Task<ParsedDataset> fetch(GuideDetailSelectionPtr selection, std::shared_ptr<AuthDiagnostic>,
                                GCancellable* cancellable) override {
    // Detail fetches record only the GuideId of the selected row.
    _script->detailRequests.push_back(selection->guide()->guideId());
    _script->cancellable = tk::GObjectPtr<GCancellable>::retain(cancellable);
    const auto script = _script;
    ParsedDataset answer = co_await script->next();
    co_return answer;
  }

 private:
  std::shared_ptr<Script> _script;
};

// Every row has the same state and state time, so expected export lines differ only in sequence,
// id and official number.
inline GuideSummary guideRow(std::int64_t sequence, std::int64_t guideId) {
  GuideSummaryFields fields;
  fields.sequence = sequence;
  fields.guideId = guideId;
  fields.stateCode = "EM";
  fields.stateDescription = "Emitida";
  fields.stateAtUtc = LocalDateTime{2024, 3, 5, 7, 8, 9, 0};
  return GuideSummary(std::move(fields));
}

// A successful page as the service would answer it; the ids follow the sequence.
inline ParsedDataset guidePage(std::int64_t page, std::int64_t total, std::int64_t pageSize = 25,
                               std::vector<std::int64_t> ids = {}) {
  ParsedDataset::Records records;
  // For page 3 of 60 at 25 per page, the offset is 50 and count is clamp(10, 0, 25) = 10, giving
  // sequences 51 to 60 with ids 1051 to 1060. A page past the end yields no rows.
  const std::int64_t offset = (page - 1) * pageSize;
  const std::int64_t count = std::clamp<std::int64_t>(total - offset, 0, pageSize);
  for (std::int64_t k = 1; k <= count; ++k) {
    // The given ids replace the generated ones for the first rows only; rows beyond the vector
    // keep 1000 + sequence.
    const std::int64_t id = static_cast<std::size_t>(k - 1) < ids.size() ? ids[k - 1] : 1000 + offset + k;
    records.guides.push_back(guideRow(offset + k, id));
  }
  // The result carries page, page size and total, which the list compares with its request and
  // uses for next and previous.
  return ParsedDataset(ActionResult(true, "OK", "", std::nullopt, CatalogPagination(page, pageSize, total)),
                       std::move(records));
}

inline ParsedDataset refusal(std::string code) {
  // A refusal is a well-formed answer with a false result and the given code.
  return ParsedDataset(ActionResult(false, std::move(code), "recusado", std::nullopt, CatalogPagination(1, 25, 0)));
}

inline ParsedDataset detailAnswer() {
  GuideDetailFields fields;
  fields.stateCode = "EM";
  fields.stateDescription = "Emitida";
  fields.stateAtUtc = LocalDateTime{2024, 3, 5, 7, 8, 9, 0};
  fields.officialNumber = "PT-2024-1";
  ParsedDataset::Records records;
  records.guideDetail = GuideDetail(std::move(fields));
  // A detail answer has no pagination.
  return ParsedDataset(ActionResult(true, "OK", ""), std::move(records));
}

// A store signed in to company A with one context of each profile, the
// producer chosen; a list controller bound to it.
class GuideControllerTest : public ::testing::Test {
 public:
  // The producer is chosen before the list is built, so the list binds that context.
  GuideControllerTest() {
    store.publishCompanies({a, b});
    store.select(a);
    choose(producer);
    list = makeList();
  }
  ~GuideControllerTest() override {
    // A held gate is opened first, so the suspended load can finish before the list is disposed.
    if (script->gate) script->gate->open();
    if (list) list->dispose();
  }

  // Lists the contexts again and chooses one (the store forgets the list once a choice is made).
  void choose(const AuthorizedContextPtr& context) {
    store.publishAuthorizedContexts({producer, recipient, manager}, store.selectedCompany());
    store.selectOperationalContext(context);
  }

  std::shared_ptr<GuideListController> makeList() {
    // The states catalog factory always throws, so no states are ever loaded in these tests.
    auto states = std::make_shared<StatesCatalogController>(
        store, []() -> std::unique_ptr<CatalogRepository> { throw std::runtime_error("no client in unit tests"); });
    return std::make_shared<GuideListController>(
        [this] { return std::make_unique<ScriptedGuideRepository>(store, script); }, store, std::move(states));
  }

  std::shared_ptr<GuideDetailController> makeDetail(GuideDetailSelectionPtr selection) {
    return std::make_shared<GuideDetailController>(
        [this] { return std::make_unique<ScriptedDetailRepository>(store, script); }, std::move(selection));
  }

  // Loads `page` answered by `answer` and runs it to its end.
  void loadPage(std::int64_t page, ParsedDataset answer) {
    script->answers.push_back(std::move(answer));
    tk::runUntilComplete(list->load(page));
  }

  // Starts a load whose answer waits behind a gate.
  std::shared_ptr<Gate> startHeldLoad(Answer answer, std::optional<std::int64_t> page = std::nullopt) {
    // The gate is set before spawning, so the fetch suspends on it and spawn returns while the
    // load is still busy.
    script->gate = std::make_shared<Gate>();
    script->answers.push_back(std::move(answer));
    tk::spawn(list->load(page));
    return script->gate;
  }

  MemorySessionStore store;
  AccessContextPtr a = access("A", kSessionA);
  AccessContextPtr b = access("B", kSessionB);
  AuthorizedContextPtr producer = operationalContext(1, AuthorizedProfile::producer);
  AuthorizedContextPtr recipient = operationalContext(2, AuthorizedProfile::recipient);
  // Only this context has a function; it is the transporter with "MANAGER".
  AuthorizedContextPtr manager = operationalContext(3, AuthorizedProfile::transporter, "MANAGER");
  std::shared_ptr<Script> script = std::make_shared<Script>();
  std::shared_ptr<GuideListController> list;
};

}  // namespace vdl::testing_guides
