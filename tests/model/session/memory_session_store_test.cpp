/*
 * Tests MemorySessionStore, which holds the published companies and the selected company with its
 * session. It also holds the authorized contexts published for that selection and the chosen
 * operational context, and notifies listeners on changes. The fixture counts notifications.
 * authorize() reaches the state where contexts are published for access a, then zeroes the count,
 * so each test sees only its own step. Accesses and contexts match only as the very shared objects
 * the store holds, never by equal data.
 */
#include "model/session/memory_session_store.h"

#include <gtest/gtest.h>

namespace vdl {
namespace {

constexpr const char* kIdA = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kIdB = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// The company code doubles as the company name. User id 1 and user "ana" keep the access valid.
AccessContextPtr access(const char* company, const char* id) {
  return std::make_shared<const AccessContext>(company, company, std::nullopt, std::nullopt, id, 1, "ana");
}

// The defaults give a context the store accepts: a nonzero sequence, a non-blank description, no
// function for a producer, and a nonzero identifier.
AuthorizedContextPtr context(std::int64_t sequence, AuthorizedProfile profile = AuthorizedProfile::producer,
                             std::string description = "Produtor",
                             std::optional<std::string> function = std::nullopt,
                             std::string id = "5a1b2c3d-0000-4000-8000-00000000000a") {
  return std::make_shared<const AuthorizedContext>(sequence, std::move(id), profile, std::move(description),
                                                   std::move(function));
}

class MemorySessionStoreTest : public ::testing::Test {
 protected:
  MemorySessionStoreTest() {
    // The listener captures this and lives as long as the fixture's store.
    store.addListener([this] { ++notifications; });
  }

  // A store with company A selected and `contexts` published for it.
  void authorize(const std::vector<AuthorizedContextPtr>& contexts) {
    store.select(a);
    store.publishAuthorizedContexts(contexts, a);
    // select and publish both notify, so the count is reset after them.
    notifications = 0;
  }

  MemorySessionStore store;
  int notifications = 0;
  AccessContextPtr a = access("A", kIdA);
  AccessContextPtr b = access("B", kIdB);
};

TEST_F(MemorySessionStoreTest, PublishingCompaniesIsSilentSelectingNotifiesOnce) {
  store.publishCompanies({a, b});
  // Publishing the company list alone raises no notification.
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(store.companies().size(), 2u);
  store.select(b);
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(store.selectedCompany(), b);
  ASSERT_TRUE(store.session());
  // The session comes from the selected access's session id.
  EXPECT_EQ(store.session()->id(), kIdB);
  EXPECT_TRUE(store.isSignedIn());
}

TEST_F(MemorySessionStoreTest, PublishedContextsBelongOnlyToTheSelectedAccess) {
  store.select(a);
  const auto c = context(1);
  // The contexts name access b while a is selected, so the store ignores them.
  store.publishAuthorizedContexts({c}, b);  // not the selected access
  EXPECT_TRUE(store.authorizedContexts().empty());
  EXPECT_EQ(store.authorizedCompany(), nullptr);

  // An access with equal data that is not the same object does not count either.
  store.publishAuthorizedContexts({c}, access("A", kIdA));
  EXPECT_TRUE(store.authorizedContexts().empty());

  notifications = 0;
  store.publishAuthorizedContexts({c}, a);
  EXPECT_EQ(notifications, 1);  // the clearing only
  EXPECT_EQ(store.authorizedCompany(), a);
  ASSERT_EQ(store.authorizedContexts().size(), 1u);
}

TEST_F(MemorySessionStoreTest, SelectingAListedContext) {
  const auto c = context(1);
  authorize({c});
  // A listed, valid context is accepted with one notification. The authorized list is emptied, yet
  // authorizedCompany still reports a.
  EXPECT_TRUE(store.selectOperationalContext(c));
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(store.selectedOperationalContext(), c);
  EXPECT_TRUE(store.authorizedContexts().empty());
  EXPECT_EQ(store.authorizedCompany(), a);
  // A producer context leaves no active transporter manager.
  EXPECT_EQ(store.activeTransporterManager(), nullptr);
}

TEST_F(MemorySessionStoreTest, RefusedSelectionsClearTheAuthorization) {
  // Each case lists one context and chooses a context that breaks one rule. A null chosen pointer
  // stands for the listed object itself.
  const struct {
    const char* name;
    AuthorizedContextPtr listed;
    AuthorizedContextPtr chosen;
  } cases[] = {
      {"equal but another object", context(1), context(1)},
      {"transporter without function", context(1, AuthorizedProfile::transporter), nullptr},
      {"producer with function", context(1, AuthorizedProfile::producer, "P", "MANAGER"), nullptr},
      {"sequence zero", context(0), nullptr},
      {"blank description", context(1, AuthorizedProfile::producer, "  "), nullptr},
      {"description of 101", context(1, AuthorizedProfile::producer, std::string(101, 'd')), nullptr},
      {"zero identifier", context(1, AuthorizedProfile::producer, "P", std::nullopt,
                                  "00000000-0000-0000-0000-000000000000"), nullptr},
  };
  for (const auto& c : cases) {
    authorize({c.listed});
    const auto chosen = c.chosen ? c.chosen : c.listed;
    EXPECT_FALSE(store.selectOperationalContext(chosen)) << c.name;
    // A refusal still notifies once, because it clears the authorization.
    EXPECT_EQ(notifications, 1) << c.name;
    EXPECT_TRUE(store.authorizedContexts().empty()) << c.name;
    EXPECT_EQ(store.authorizedCompany(), nullptr) << c.name;
    EXPECT_EQ(store.selectedOperationalContext(), nullptr) << c.name;
  }
  authorize({context(1)});
  // A null choice is refused outright.
  EXPECT_FALSE(store.selectOperationalContext(nullptr));
}

TEST_F(MemorySessionStoreTest, DescriptionLimitCountsUtf16Units) {
  // 50 emoji are 100 UTF-16 units; 100 plain letters too; one more is too many.
  std::string emoji;
  for (int i = 0; i < 50; ++i) emoji += "\xF0\x9F\x98\x80";
  for (const auto& [description, ok] : std::vector<std::pair<std::string, bool>>{
           {emoji, true}, {std::string(100, 'd'), true}, {emoji + "d", false}}) {
    // A recipient with no function is accepted while its description stays within 100 UTF-16
    // units. The 50-sequence text is 200 bytes long and still passes, so bytes are not what is
    // counted.
    const auto c = context(1, AuthorizedProfile::recipient, description);
    authorize({c});
    EXPECT_EQ(store.selectOperationalContext(c), ok);
  }
}

TEST_F(MemorySessionStoreTest, ContextsOfAnEarlierCompanyCannotBeChosen) {
  const auto c = context(1);
  authorize({c});
  store.select(b);  // a company switch clears the authorization
  EXPECT_TRUE(store.authorizedContexts().empty());
  // c was listed only for company a, so after the switch it is no longer a choice.
  EXPECT_FALSE(store.selectOperationalContext(c));
}

TEST_F(MemorySessionStoreTest, TransporterManagerAndClear) {
  // A transporter with a function is accepted and becomes the active transporter manager.
  const auto manager = context(2, AuthorizedProfile::transporter, "Gestor", "MANAGER");
  authorize({context(1), manager});
  ASSERT_TRUE(store.selectOperationalContext(manager));
  EXPECT_EQ(store.activeTransporterManager(), manager);

  notifications = 0;
  // Publishing companies is silent, so the single notification counted below comes from clear.
  store.publishCompanies({a});
  store.clear();
  EXPECT_EQ(notifications, 1);
  EXPECT_TRUE(store.companies().empty());
  EXPECT_FALSE(store.session());
  EXPECT_EQ(store.selectedCompany(), nullptr);
  EXPECT_EQ(store.selectedOperationalContext(), nullptr);
  EXPECT_EQ(store.authorizedCompany(), nullptr);
  EXPECT_FALSE(store.isSignedIn());
}

}  // namespace
}  // namespace vdl
