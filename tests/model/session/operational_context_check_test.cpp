#include "model/session/operational_context_check.h"

#include <gtest/gtest.h>

#include <string>

#include "model/session/memory_session_store.h"

namespace vdl {
namespace {

// The context identifiers a service may send, and whether the store then
// holds a usable operational context. Long identifiers must be refused at once
// (they once went through a backtracking matcher).
TEST(OperationalContextCheckTest, AcceptsOnlyNonZeroUuidsOfAnyLetterCase) {
  const std::pair<std::string, bool> cases[] = {
      {"0f8fad5b-d9cb-469f-a165-70867728950e", true},
      {"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
      {"0f8fad5b-D9CB-469f-a165-70867728950e", true},
      {"00000000-0000-0000-0000-000000000000", false},
      {"0f8fad5b-d9cb-469f-a165-70867728950e ", false},
      {"0f8fad5b-d9cb-469f-a165-70867728950g", false},
      {"0f8fad5bd9cb469fa16570867728950e", false},
      {"", false},
      {std::string(200000, 'a'), false},
      {"0f8fad5b-d9cb-469f-a165-70867728950e" + std::string(200000, '0'), false},
  };
  for (const auto& [id, usable] : cases) {
    SCOPED_TRACE(id.substr(0, 60));
    MemorySessionStore store;
    const auto company = std::make_shared<const AccessContext>("A", "A", std::nullopt, std::nullopt,
                                                               "7c9e6679-7425-40de-944b-e07fc1f90ae7", 1, "ana");
    const auto context = std::make_shared<const AuthorizedContext>(1, id, AuthorizedProfile::producer, "Produtor",
                                                                   std::nullopt);
    store.select(company);
    store.publishAuthorizedContexts({context}, company);
    store.selectOperationalContext(context);
    EXPECT_EQ(hasSelectedOperationalContext(store), usable);
  }
}

}  // namespace
}  // namespace vdl
