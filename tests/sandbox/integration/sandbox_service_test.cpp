// The sandbox against the client's own code: every answer it gives for the
// demonstration data must pass the application's builders, transport rules,
// response parser and dataset parsers, and say what the data says.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/soap/secure_com_id_generator.h"
#include "demo_file.h"
#include "features/auth/auth_failure_kind.h"
#include "shared_sandbox_test.h"

namespace vdl::test {
namespace {

// Tests the sandbox against the client's own code: each test signs demo users in through the
// shared fixture, sends mobile actions with service.mob, which returns datasets read by the
// application's parsers, and compares them with the demo JSON. allGuides walks the guide list page
// by page with kGuidePageSize records per request and checks the paging metadata as it goes.
// service.control switches sandbox behaviour such as the payload form or session expiry, and the
// tests that use it sign in again afterwards. Dates are compared as YYYY-MM-DD strings produced by
// dateOf.
constexpr std::int64_t kGuidePageSize = 25;

// Zero-padded year, month and day, so string order equals date order: "2024-06-01" < "2024-12-31".
// Ten characters plus the terminator fit the 16-byte buffer for four-digit years.
std::string dateOf(const LocalDateTime& value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", value.year, value.month, value.day);
  return text;
}

// Adds a paging helper to the shared fixture whose service and sign-in state the tests below use.
class SandboxService : public SharedSandboxTest {
 protected:
  // Every guide of a context, page after page, as the guide list asks for them.
  std::vector<GuideSummary> allGuides(const std::string& session, const std::string& contextId,
                                      MobileJobParameters filters = {}) {
    std::vector<GuideSummary> guides;
    // The loop ends once page × 25 reaches totalRecords: with 60 records it asks pages 1, 2 and 3
    // (75 ≥ 60); with none it stops after page 1.
    for (std::int64_t page = 1;; ++page) {
      // filters is a copy, so the caller's state and date filters survive while context, page and
      // size are overwritten on every pass.
      filters.contextId = contextId;
      filters.page = page;
      filters.pageSize = kGuidePageSize;
      const ParsedDataset dataset = service.mob(session, MobileAction::listGuides, filters);
      EXPECT_TRUE(dataset.result().success());
      // Dereferences the pagination, so a listGuides answer without it would be undefined
      // behaviour.
      const CatalogPagination& paging = *dataset.result().pagination();
      EXPECT_EQ(paging.page(), page);
      EXPECT_EQ(paging.pageSize(), kGuidePageSize);
      guides.insert(guides.end(), dataset.guides().begin(), dataset.guides().end());
      if (page * kGuidePageSize >= paging.totalRecords()) {
        // The collected count must equal totalRecords, which catches short or overlapping pages.
        EXPECT_EQ(static_cast<std::int64_t>(guides.size()), paging.totalRecords());
        return guides;
      }
    }
  }
};

TEST_F(SandboxService, SignInOffersEachUserTheCompaniesOfTheData) {
  std::set<std::string> sessions;
  for (const auto& user : demoData()["users"]) {
    SCOPED_TRACE(user["username"].get<std::string>());
    const AccessResult result = service.signIn(user["username"], user["password"]);
    // Users flagged "refused" must fail with rejected credentials and are not checked further.
    if (user.value("refused", false)) {
      EXPECT_FALSE(result.success());
      EXPECT_EQ(result.failureKind(), AuthFailureKind::credentialsRejected);
      continue;
    }
    ASSERT_TRUE(result.success());
    // Contexts come in the same order as the user's companies in the data.
    ASSERT_EQ(result.contexts().size(), user["companies"].size());
    for (std::size_t i = 0; i < result.contexts().size(); ++i) {
      const auto& access = *result.contexts()[i];
      EXPECT_EQ(access.company(), user["companies"][i]);
      EXPECT_EQ(access.companyName(), demoCompany(access.company())["name"]);
      EXPECT_EQ(access.userName(), user["name"]);
      // insert reports false for a repeated id, so any reused session fails here.
      EXPECT_TRUE(sessions.insert(access.sessionId()).second) << "one new session per company access";
    }
  }
  // The user with one company, the one with three and the refused one are all there.
  std::set<std::size_t> companyCounts;
  for (const auto& user : regularUsers()) companyCounts.insert(user["companies"].size());
  // The data must include a user with one company and one with three.
  EXPECT_TRUE(companyCounts.count(1) && companyCounts.count(3));

  // Wrong, empty and differently cased passwords and an unknown user are all refused the same way;
  // "ANA.DEMO" shows the password comparison is case-sensitive.
  for (const auto& [username, password] : std::vector<std::pair<std::string, std::string>>{
           {"ana.silva", "wrong"}, {"ana.silva", ""}, {"nobody", "ana.demo"}, {"ana.silva", "ANA.DEMO"}}) {
    SCOPED_TRACE(username + " / " + password);
    const AccessResult result = service.signIn(username, password);
    EXPECT_FALSE(result.success());
    EXPECT_EQ(result.failureKind(), AuthFailureKind::credentialsRejected);
  }
}

TEST_F(SandboxService, EveryActionOfEveryCompanyAnswersTheData) {
  const auto& data = demoData();
  // Over all guides: the gaps real guides have, each shown somewhere.
  int unopenable = 0, withoutSender = 0, withoutRecipient = 0, transportEnded = 0, transportOpen = 0, withoutWaste = 0;
  for (const auto& user : regularUsers()) {
    for (const AccessContextPtr& access : signIn(user["username"])) {
      SCOPED_TRACE(user["username"].get<std::string>() + " @ " + access->company());
      const std::string session = access->sessionId();
      const auto& company = demoCompany(access->company());

      const ParsedDataset validation = service.mob(session, MobileAction::validateSession);
      ASSERT_TRUE(validation.result().sessionValidation());
      EXPECT_EQ(validation.result().sessionValidation()->companyCode(), access->company());

      const ParsedDataset companies = service.mob(session, MobileAction::listCompanies);
      ASSERT_EQ(companies.companies().size(), user["companies"].size());
      for (std::size_t i = 0; i < companies.companies().size(); ++i) {
        EXPECT_EQ(companies.companies()[i].code(), user["companies"][i]);
      }

      const ParsedDataset states = service.mob(session, MobileAction::listStates);
      // States must match the data one by one, in order, including their open and final flags.
      ASSERT_EQ(states.states().size(), data["states"].size());
      for (std::size_t i = 0; i < states.states().size(); ++i) {
        EXPECT_EQ(states.states()[i].code(), data["states"][i]["code"]);
        EXPECT_EQ(states.states()[i].isOpen(), data["states"][i]["open"]);
        EXPECT_EQ(states.states()[i].isFinal(), data["states"][i]["final"]);
      }

      const ParsedDataset operations = service.mob(session, MobileAction::listOperations);
      EXPECT_EQ(operations.operations().size(), data["operations"].size());

      const ParsedDataset catalog = service.mob(session, MobileAction::listGroupsAndFlows);
      EXPECT_EQ(catalog.catalogItems().size(), data["groupsAndFlows"].size());
      EXPECT_FALSE(catalog.groups().empty());
      EXPECT_FALSE(catalog.flows().empty());

      const ParsedDataset authorized = service.mob(session, MobileAction::listAuthorized);
      ASSERT_TRUE(authorized.result().success());
      // Authorized contexts must match the company's contexts in the data, in order.
      ASSERT_EQ(authorized.authorizedContexts().size(), company["contexts"].size());
      for (std::size_t i = 0; i < authorized.authorizedContexts().size(); ++i) {
        const AuthorizedContext& context = *authorized.authorizedContexts()[i];
        const auto& expected = company["contexts"][i];
        EXPECT_EQ(context.contextId(), expected["id"]);
        EXPECT_EQ(profileCode(context.profile()), expected["profile"].get<std::string>());
        EXPECT_TRUE(context.isSupportedOperational());

        const std::vector<GuideSummary> guides = allGuides(session, context.contextId());
        EXPECT_EQ(guides.size(), expected["guides"].get<std::size_t>());
        // At least 60 guides means at least three pages of 25, so paging really runs.
        EXPECT_GE(guides.size(), 60u);
        std::set<std::string> stateCodes;
        // The starting values sit above and below any real date, so the first guide replaces both.
        std::string first = "9999", last = "0000";
        int unnumbered = 0;
        for (const GuideSummary& guide : guides) {
          stateCodes.insert(guide.stateCode());
          first = std::min(first, dateOf(guide.stateAtUtc()));
          last = std::max(last, dateOf(guide.stateAtUtc()));
          unnumbered += guide.officialNumber() ? 0 : 1;
        }
        EXPECT_GE(stateCodes.size(), 4u);
        // Only the year parts are compared, so the guides must cover at least two calendar years.
        EXPECT_GT(last.substr(0, 4), first.substr(0, 4)) << "dates span more than one year";
        EXPECT_GT(unnumbered, 0);

        // Every guide that can be opened opens with the detail the list promised.
        for (const GuideSummary& guide : guides) {
          // Guides without a positive id cannot be opened; they are skipped here and counted
          // below.
          if (guide.guideId() <= 0) continue;
          const ParsedDataset detail = service.mob(
              session, MobileAction::getGuide, {.contextId = context.contextId(), .guideId = guide.guideId()});
          ASSERT_TRUE(detail.guideDetail()) << guide.guideId();
          EXPECT_EQ(detail.guideDetail()->stateCode(), guide.stateCode());
          EXPECT_EQ(detail.guideDetail()->stateAtUtc(), guide.stateAtUtc());
          EXPECT_EQ(detail.guideDetail()->officialNumber(), guide.officialNumber());
          EXPECT_EQ(detail.guideDetail()->wasteCode(), guide.wasteCode());
          EXPECT_EQ(detail.guideDetail()->quantity(), guide.quantity());
          withoutSender += detail.guideDetail()->senderEstablishment() ? 0 : 1;
          withoutRecipient += detail.guideDetail()->recipientEstablishment() ? 0 : 1;
          withoutWaste += detail.guideDetail()->wasteCode() ? 0 : 1;
          (detail.guideDetail()->transportEndedAt() ? transportEnded : transportOpen) += 1;
        }
        unopenable += static_cast<int>(std::count_if(guides.begin(), guides.end(), [](const GuideSummary& g) {
          return g.guideId() <= 0;
        }));
      }
    }
  }
  // Each kind of gap must occur at least once across all data.
  for (int count : {unopenable, withoutSender, withoutRecipient, transportEnded, transportOpen, withoutWaste}) {
    EXPECT_GT(count, 0);
  }
}

TEST_F(SandboxService, LerCatalogPagesThroughTheWholeList) {
  const std::string session = sessionOf("ana.silva");
  const auto& codes = demoData()["lerCodes"];
  std::vector<std::string> seen;
  for (std::int64_t page = 1;; ++page) {
    const ParsedDataset dataset =
        service.mob(session, MobileAction::listLerCodes, {.search = "", .page = page, .pageSize = 25});
    for (const LerCode& code : dataset.lerCodes()) seen.push_back(code.code());
    // Same end rule as allGuides, with 25 per page.
    if (page * 25 >= dataset.result().pagination()->totalRecords()) break;
  }
  ASSERT_EQ(seen.size(), codes.size());
  // Codes must come back in the data's order, with none lost or repeated across pages.
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], codes[i]["code"]);

  // A page beyond the end is an empty success; so is the default page size of 100.
  const ParsedDataset beyond = service.mob(session, MobileAction::listLerCodes, {.page = 100, .pageSize = 25});
  EXPECT_TRUE(beyond.result().success());
  EXPECT_TRUE(beyond.lerCodes().empty());
  // Without parameters the list holds 100 codes, so the data has at least 100.
  EXPECT_EQ(service.mob(session, MobileAction::listLerCodes).lerCodes().size(), 100u);
}

TEST_F(SandboxService, LerSearchIgnoresCaseAndAccentsAndFindsCodes) {
  const std::string session = sessionOf("ana.silva");
  const auto search = [&](const std::string& text) {
    std::vector<std::string> found;
    const ParsedDataset dataset =
        service.mob(session, MobileAction::listLerCodes, {.search = text, .page = 1, .pageSize = 200});
    // 200 per page lets every match fit on page 1, so the total must equal what was returned.
    EXPECT_EQ(static_cast<std::int64_t>(dataset.lerCodes().size()), dataset.result().pagination()->totalRecords());
    for (const LerCode& code : dataset.lerCodes()) found.push_back(code.code());
    return found;
  };
  // Accents, case and surrounding spaces must not change the result.
  const auto oils = search("óleos hidráulicos");
  EXPECT_EQ(oils, (std::vector<std::string>{"13 01 10*", "13 01 11*", "13 01 13*"}));
  EXPECT_EQ(search("OLEOS HIDRAULICOS"), oils);
  EXPECT_EQ(search("  Óleos Hidráulicos  "), oils);

  // A code prefix matches whether written with or without its spaces.
  for (const char* code : {"1302", "13 02"}) {
    const auto found = search(code);
    EXPECT_EQ(found, (std::vector<std::string>{"13 02 05*", "13 02 06*", "13 02 08*"})) << code;
  }
  EXPECT_TRUE(search("xyzzy").empty());
  EXPECT_FALSE(search("embalagens").empty());
  // A 200-character search still answers, with no match.
  EXPECT_TRUE(search(std::string(200, 'a')).empty());
}

TEST_F(SandboxService, GuideFiltersSelectExactlyTheMatchingGuides) {
  const auto contexts = signIn("ana.silva");
  const std::string session = contexts.front()->sessionId();
  const std::string contextId = demoCompany(contexts.front()->company())["contexts"][0]["id"];
  const std::vector<GuideSummary> all = allGuides(session, contextId);

  std::map<std::string, int> byState;
  for (const GuideSummary& guide : all) ++byState[guide.stateCode()];
  // The most frequent state; on a tie max_element keeps the first, which in the ordered map is the
  // alphabetically smallest code.
  const std::string common =
      std::max_element(byState.begin(), byState.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;

  struct Case {
    std::optional<std::string> state, from, to;
  };
  // State alone, closed and open-ended date ranges, both together, an unknown state and a one-day
  // range.
  for (const Case& filter : std::vector<Case>{{common, {}, {}},
                                              {{}, "2024-06-01", "2024-12-31"},
                                              {{}, "2025-03-01", {}},
                                              {{}, {}, "2024-02-29"},
                                              {common, "2024-06-01", "2025-06-30"},
                                              {"ZZ", {}, {}},
                                              {{}, "2025-05-05", "2025-05-05"}}) {
    SCOPED_TRACE(filter.state.value_or("-") + " " + filter.from.value_or("-") + " " + filter.to.value_or("-"));
    std::vector<std::int64_t> expected;
    for (const GuideSummary& guide : all) {
      const std::string date = dateOf(guide.stateAtUtc());
      if (filter.state && guide.stateCode() != *filter.state) continue;
      // Bounds are inclusive on both sides, so from and to on the same day keep that day's guides.
      if (filter.from && date < *filter.from) continue;
      if (filter.to && date > *filter.to) continue;
      expected.push_back(guide.guideId());
    }
    std::vector<std::int64_t> got;
    for (const GuideSummary& guide :
         allGuides(session, contextId, {.dateFrom = filter.from, .dateTo = filter.to, .stateCode = filter.state})) {
      got.push_back(guide.guideId());
    }
    // Order must match too, not just the set of ids.
    EXPECT_EQ(got, expected);
  }
}

TEST_F(SandboxService, BothPayloadFormsCarryEveryAction) {
  for (const std::string form : {"element", "text", "alternate"}) {
    SCOPED_TRACE(form);
    // Switches how the sandbox packs the result; a fresh sign-in follows under each form.
    service.control(R"({"payloadForm":")" + form + R"("})");
    const auto contexts = signIn("ana.silva");
    const std::string session = contexts.front()->sessionId();
    const std::string contextId = demoCompany(contexts.front()->company())["contexts"][0]["id"];
    // The last guide of page 2 supplies an id for getGuide.
    const ParsedDataset page = service.mob(session, MobileAction::listGuides, {.contextId = contextId, .page = 2, .pageSize = 25});
    ASSERT_FALSE(page.guides().empty());
    const std::int64_t guideId = page.guides().back().guideId();
    const std::vector<std::pair<MobileAction, MobileJobParameters>> calls{
        {MobileAction::validateSession, {}},
        {MobileAction::listCompanies, {}},
        {MobileAction::listStates, {}},
        {MobileAction::listLerCodes, {.search = "Embalagens", .page = 1, .pageSize = 5}},
        {MobileAction::listOperations, {}},
        {MobileAction::listGroupsAndFlows, {}},
        {MobileAction::listAuthorized, {}},
        {MobileAction::listGuides, {.contextId = contextId, .stateCode = "CO", .page = 1, .pageSize = 25}},
        {MobileAction::getGuide, {.contextId = contextId, .guideId = guideId}},
    };
    for (const auto& [action, parameters] : calls) {
      const HttpAnswer raw = service.mobRaw(session, action, parameters);
      // The element form nests a Message element in MobResult, the text form carries the same XML
      // escaped as text; the alternate form is only checked by parsing.
      if (form == "element") {
        EXPECT_NE(raw.body.find(R"(<MobResult><Message xmlns="">)"), std::string::npos);
      }
      if (form == "text") {
        EXPECT_NE(raw.body.find("<MobResult>&lt;?xml"), std::string::npos);
      }
      // Whatever the form, the client's parser must read a successful result.
      EXPECT_TRUE(service.mob(session, action, parameters).result().success()) << static_cast<int>(action);
    }
  }
}

TEST_F(SandboxService, SessionsAreCheckedOnEveryCall) {
  const auto contexts = signIn("ana.silva");
  const std::string contextId = demoCompany(contexts.front()->company())["contexts"][0]["id"];
  const std::vector<std::pair<MobileAction, MobileJobParameters>> calls{
      {MobileAction::validateSession, {}},
      {MobileAction::listCompanies, {}},
      {MobileAction::listStates, {}},
      {MobileAction::listLerCodes, {.page = 3, .pageSize = 25}},
      {MobileAction::listOperations, {}},
      {MobileAction::listGroupsAndFlows, {}},
      {MobileAction::listAuthorized, {}},
      {MobileAction::listGuides, {.contextId = contextId, .page = 2, .pageSize = 25}},
      {MobileAction::getGuide, {.contextId = contextId, .guideId = 240001}},
  };
  const auto expectRefused = [&](const std::string& session, const std::string& code) {
    for (const auto& [action, parameters] : calls) {
      SCOPED_TRACE(code + " " + std::to_string(static_cast<int>(action)));
      const ParsedDataset dataset = service.mob(session, action, parameters);
      EXPECT_FALSE(dataset.result().success());
      EXPECT_EQ(dataset.result().code(), code);
    }
  };
  // A freshly generated id matches no session, so every action must answer SESSION_NOT_FOUND.
  expectRefused(SecureComIdGenerator().next(), "SESSION_NOT_FOUND");

  const std::string session = contexts.front()->sessionId();
  EXPECT_TRUE(service.mob(session, MobileAction::listStates).result().success());
  // Expires the sessions already issued; the session worked just before, so the refusal comes from
  // expiry.
  service.control(R"({"expireSessions":true})");
  expectRefused(session, "SESSION_EXPIRED");
  // Upper case is the same session, still expired; a new sign-in gets a working one.
  std::string upper = session;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  EXPECT_EQ(service.mob(upper, MobileAction::listStates).result().code(), "SESSION_EXPIRED");
  // A new sign-in after expiry gets a working session.
  EXPECT_TRUE(service.mob(sessionOf("ana.silva"), MobileAction::listStates).result().success());
}

TEST_F(SandboxService, GuidesStayWithinTheirContextAndCompany) {
  const auto ana = signIn("ana.silva");
  const std::string session = ana.front()->sessionId();
  const auto& contexts = demoCompany(ana.front()->company())["contexts"];
  // The company must have at least two contexts.
  const std::string first = contexts[0]["id"], second = contexts[1]["id"];
  const ParsedDataset other = service.mob(session, MobileAction::listGuides, {.contextId = second, .page = 1, .pageSize = 25});
  const std::int64_t otherGuide = other.guides().front().guideId();
  ASSERT_GT(otherGuide, 0);

  // A guide of the second context asked for under the first is not found, even though both belong
  // to the same company.
  const ParsedDataset notFound = service.mob(session, MobileAction::getGuide, {.contextId = first, .guideId = otherGuide});
  EXPECT_FALSE(notFound.result().success());
  EXPECT_EQ(notFound.result().code(), "GUIDE_NOT_FOUND");
  EXPECT_FALSE(notFound.guideDetail());
  EXPECT_TRUE(service.mob(session, MobileAction::getGuide, {.contextId = second, .guideId = otherGuide}).guideDetail());
  // The same context written in upper case is the same context.
  std::string upper = second;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  EXPECT_TRUE(service.mob(session, MobileAction::getGuide, {.contextId = upper, .guideId = otherGuide}).guideDetail());

  // A context of rui.costa's first company, refused for ana.silva's session whether listing or
  // opening a guide.
  const std::string foreign = demoCompany(demoUser("rui.costa")["companies"][0])["contexts"][0]["id"];
  for (const auto& [action, parameters] : std::vector<std::pair<MobileAction, MobileJobParameters>>{
           {MobileAction::listGuides, {.contextId = foreign, .page = 1, .pageSize = 25}},
           {MobileAction::getGuide, {.contextId = foreign, .guideId = otherGuide}}}) {
    const ParsedDataset refused = service.mob(session, action, parameters);
    EXPECT_FALSE(refused.result().success());
    EXPECT_EQ(refused.result().code(), "CONTEXT_NOT_AUTHORIZED");
  }
}

}  // namespace
}  // namespace vdl::test
