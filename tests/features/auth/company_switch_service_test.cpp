/*
 * Tests CompanySwitchService.switchTo against a MemorySessionStore holding companies A and B, with
 * A selected, using a fake validator coroutine. The switch first validates the target. If that
 * gives false or throws, it validates the previous company to restore it, and if that also fails
 * the store is emptied. The fake's during hook runs inside the first validation. This lets tests
 * start a second switch or change the store mid-flight, then observe the in-progress refusal and
 * cancellation.
 */
#include "features/auth/company_switch_service.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "toolkit/core/awaitables.h"

namespace vdl {
namespace {

using namespace std::chrono_literals;

// The company code is also passed as the second argument; the session id is the only other value
// that varies.
AccessContextPtr access(const char* company, const char* id) {
  return std::make_shared<const AccessContext>(company, company, std::nullopt, std::nullopt, id, 1, "ana");
}

// Validity per company code; an absent code fails the validator; `during`
// runs while the first validation waits (to change the store under the switch).
struct FakeValidator {
  std::map<std::string, bool> valid;
  std::vector<std::string> asked;
  std::function<void()> during;

  // The returned lambda captures this, so the FakeValidator must outlive every task it is given
  // to.
  CompanySwitchService::Validator get() {
    return [this](AccessContextPtr access) -> tk::Task<bool> {
      asked.push_back(access->company());
      // The delay makes validation suspend, so during runs while the switch is still in progress.
      co_await tk::delay(2ms);
      // std::exchange clears during before calling it. The hook therefore fires once, even if it
      // starts another switch that calls this validator again.
      if (during) std::exchange(during, nullptr)();
      const auto it = valid.find(access->company());
      // A code with no entry throws rather than returning, which models a validator error.
      if (it == valid.end()) throw std::runtime_error("no answer");
      co_return it->second;
    };
  }
};

class CompanySwitchServiceTest : public ::testing::Test {
 protected:
  AccessContextPtr a = access("A", "0f8fad5b-d9cb-469f-a165-70867728950e");
  AccessContextPtr b = access("B", "7c9e6679-7425-40de-944b-e07fc1f90ae7");
  MemorySessionStore store;
  CompanySwitchService service;
  FakeValidator validator;

  void SetUp() override {
    store.publishCompanies({a, b});
    store.select(a);
  }
  // Runs the switch to completion on the current thread and returns its outcome.
  CompanySwitchOutcome run(const AccessContextPtr& target) {
    return tk::runUntilComplete(service.switchTo(store, target, validator.get()));
  }
};

TEST_F(CompanySwitchServiceTest, OutcomesByValidity) {
  struct Case {
    std::map<std::string, bool> valid;
    CompanySwitchOutcome outcome;
    const char* selectedAfter;  // nullptr: store emptied
    std::vector<std::string> asked;
  };
  // Each case switches from A to B. If B is valid, the switch completes. If B is invalid or
  // unanswered, the switch falls back to A. If both fail, the user is signed out. The asked column
  // shows A is validated only after B fails.
  const Case cases[] = {
      {{{"B", true}}, CompanySwitchOutcome::switched, "B", {"B"}},
      {{{"B", false}, {"A", true}}, CompanySwitchOutcome::restored, "A", {"B", "A"}},
      {{{"A", true}}, CompanySwitchOutcome::restored, "A", {"B", "A"}},  // validator failure counts as false
      {{{"B", false}, {"A", false}}, CompanySwitchOutcome::signedOut, nullptr, {"B", "A"}},
      {{}, CompanySwitchOutcome::signedOut, nullptr, {"B", "A"}},
  };
  for (const Case& c : cases) {
    // SetUp is called again for each case to republish A and B and reselect A, because the
    // previous case may have emptied the store.
    SetUp();
    validator = FakeValidator{c.valid, {}, nullptr};
    const auto sessionBefore = store.session();
    EXPECT_EQ(run(b), c.outcome);
    EXPECT_EQ(validator.asked, c.asked);
    EXPECT_FALSE(service.inProgress());
    if (c.selectedAfter) {
      ASSERT_TRUE(store.selectedCompany());
      EXPECT_EQ(store.selectedCompany()->company(), c.selectedAfter);
      // After switched or restored, the store's session must carry the selected company's session
      // id.
      EXPECT_EQ(store.session()->id(), store.selectedCompany()->sessionId());
    } else {
      EXPECT_FALSE(store.selectedCompany());
      EXPECT_TRUE(store.companies().empty());
    }
  }
}

// A target equal to the current selection returns switched at once, with no validation and no
// listener notification.
TEST_F(CompanySwitchServiceTest, CurrentCompanyIsKeptWithoutAsking) {
  int notifications = 0;
  store.addListener([&] { ++notifications; });
  EXPECT_EQ(run(a), CompanySwitchOutcome::switched);
  EXPECT_TRUE(validator.asked.empty());
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(store.selectedCompany(), a);
}

TEST_F(CompanySwitchServiceTest, RefusesUnknownTargetOrNoSelection) {
  // Identity is by object: a context for B with equal-looking data that is not the stored pointer
  // is refused as notAuthorized.
  const auto stranger = access("B", "16fd2706-8baf-433b-82eb-8c7fada847da");  // same data, other object
  try {
    run(stranger);
    FAIL() << "accepted an access that is not one of the store's";
  } catch (const CompanySwitchError& error) {
    EXPECT_EQ(error.kind(), CompanySwitchErrorKind::notAuthorized);
    EXPECT_STREQ(error.what(), "Empresa não autorizada.");
  }
  // With no selection, the switch also throws, before any validation.
  store.clear();
  EXPECT_THROW(run(b), CompanySwitchError);
  EXPECT_TRUE(validator.asked.empty());
}

// The nested switch runs inside the first validation and must be refused with inProgress, while
// the first switch still completes.
TEST_F(CompanySwitchServiceTest, SecondSwitchWhileRunningIsRefused) {
  validator.valid = {{"B", true}};
  std::optional<CompanySwitchErrorKind> secondError;
  validator.during = [&] {
    try {
      tk::runUntilComplete(service.switchTo(store, b, validator.get()));
    } catch (const CompanySwitchError& error) {
      secondError = error.kind();
    }
  };
  EXPECT_EQ(run(b), CompanySwitchOutcome::switched);
  EXPECT_EQ(secondError, CompanySwitchErrorKind::inProgress);
}

// If the store changes while the target is being validated, the switch returns cancelled and
// leaves the new state as it is.
TEST_F(CompanySwitchServiceTest, StoreChangedDuringValidationCancels) {
  const auto c = access("C", "16fd2706-8baf-433b-82eb-8c7fada847da");
  validator.valid = {{"B", true}, {"C", true}};
  validator.during = [&] {
    store.publishCompanies({a, b, c});
    store.select(c);
  };
  EXPECT_EQ(run(b), CompanySwitchOutcome::cancelled);
  EXPECT_EQ(store.selectedCompany(), c);
  EXPECT_FALSE(service.inProgress());

  // Signed out elsewhere while the target is checked.
  store.select(a);
  // Clearing the store mid-validation also cancels, and nothing is selected afterwards.
  validator.during = [&] { store.clear(); };
  EXPECT_EQ(run(b), CompanySwitchOutcome::cancelled);
  EXPECT_FALSE(store.selectedCompany());
}

}  // namespace
}  // namespace vdl
