/*
 * Tests AccessContext and AccessResult. AccessContext trims its text fields, throws FormatError
 * when one is blank or invalid, and compares instances with sameData. AccessResult provides
 * success and refusal factories, and AuthFailureKind gives every kind a name and a message. The
 * helper make varies one argument at a time from a valid default. The helper failure turns a
 * throwing or non-throwing build into a string, so each case compares one message.
 */
#include "model/session/access_context.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "model/common/format_error.h"
#include "features/auth/access_result.h"

namespace vdl {
namespace {

constexpr const char* kId = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Only company, name, session id, user id, user name and level can vary. The other optional
// constructor arguments stay nullopt, so each sameData case differs from the base in exactly one
// field.
AccessContext make(std::string_view company = "A", std::string_view name = "Alfa",
                   std::string_view id = kId, std::int64_t userId = 1, std::string_view user = "ana",
                   std::optional<std::string> level = std::nullopt) {
  return AccessContext(company, name, std::nullopt, std::nullopt, id, userId, user, std::nullopt,
                       std::move(level));
}

// Returns the FormatError message, or "accepted" when build throws nothing. An exception of any
// other type is not caught here and fails the test.
std::string failure(const std::function<void()>& build) {
  try {
    build();
  } catch (const FormatError& e) {
    return e.what();
  }
  return "accepted";
}

TEST(AccessContextTest, TrimsAndValidates) {
  // Padding is removed from every text field, but the session id keeps its upper case rather than
  // being folded.
  const AccessContext c = make(" A ", " Alfa ", "  0F8FAD5B-D9CB-469F-A165-70867728950E ", 1, " ana ");
  EXPECT_EQ(c.company(), "A");
  EXPECT_EQ(c.companyName(), "Alfa");
  EXPECT_EQ(c.userName(), "ana");
  EXPECT_EQ(c.sessionId(), "0F8FAD5B-D9CB-469F-A165-70867728950E");

  EXPECT_EQ(failure([] { make(" "); }), "Contexto de acesso inválido.");
  EXPECT_EQ(failure([] { make("A", ""); }), "Contexto de acesso inválido.");
  // A user id of zero is refused with the same generic message as a blank text field.
  EXPECT_EQ(failure([] { make("A", "Alfa", kId, 0); }), "Contexto de acesso inválido.");
  EXPECT_EQ(failure([] { make("A", "Alfa", kId, 1, "\t"); }), "Contexto de acesso inválido.");
  // This session id is well formed but all zero. It gets its own message, different from the
  // generic one above.
  EXPECT_EQ(failure([] { make("A", "Alfa", "00000000-0000-0000-0000-000000000000"); }),
            "Identificador de sessão inválido.");
}

TEST(AccessContextTest, SameDataIgnoresOnlySessionLetterCase) {
  const AccessContext base = make("A", "Alfa", kId, 1, "ana", "1");
  // Only the session id's letter case differs, and that alone does not break equality.
  EXPECT_TRUE(base.sameData(make("A", "Alfa", "0F8FAD5B-D9CB-469F-A165-70867728950E", 1, "ana", "1")));
  EXPECT_FALSE(base.sameData(make("A", "ALFA", kId, 1, "ana", "1")));
  EXPECT_FALSE(base.sameData(make("A", "Alfa", kId, 2, "ana", "1")));
  // Level "1" against an absent level counts as different data.
  EXPECT_FALSE(base.sameData(make("A", "Alfa", kId, 1, "ana")));
  EXPECT_TRUE(make().sameData(make()));  // two absent optionals are equal
}

TEST(AccessResultTest, SuccessNeedsContextsAndRefusalIsConstant) {
  // A success must carry at least one context, so an empty list throws.
  EXPECT_EQ(failure([] { AccessResult::succeeded({}); }), "Resultado de acesso inválido.");
  const auto context = std::make_shared<const AccessContext>(make());
  const AccessResult ok = AccessResult::succeeded({context});
  EXPECT_TRUE(ok.success());
  EXPECT_EQ(ok.contexts().front(), context);  // the very object
  const AccessResult& refusal = AccessResult::rejected();
  EXPECT_FALSE(refusal.success());
  EXPECT_TRUE(refusal.contexts().empty());
  EXPECT_EQ(refusal.failureKind(), AuthFailureKind::credentialsRejected);
  // rejected() hands out one shared object, so the two calls yield the same address.
  EXPECT_EQ(&refusal, &AccessResult::rejected());
}

TEST(AuthFailureKindTest, EveryKindHasItsOwnNameAndMessage) {
  std::set<std::string_view> names;
  // Each index below kAuthFailureKindCount is cast to the enum, which relies on the kinds being
  // numbered from zero. The set reaches the full count only if no two kinds share a valueName.
  for (std::size_t i = 0; i < kAuthFailureKindCount; ++i) {
    const auto kind = static_cast<AuthFailureKind>(i);
    EXPECT_FALSE(message(kind).empty());
    names.insert(valueName(kind));
  }
  EXPECT_EQ(names.size(), kAuthFailureKindCount);
}

}  // namespace
}  // namespace vdl
