/*
 * Checks that MobileJobBuilder turns an action, a ComId and optional parameters into one exact XML
 * job string, or throws std::invalid_argument with a fixed message. Every table case goes through
 * buildOrMessage, which folds both outcomes into one string, so a single EXPECT_EQ compares either
 * the full layout or the refusal text. Some cases pass several faults at once, which fixes which
 * rule is checked first. The other tests check which units each length limit counts, and that
 * action names round trip and unknown names are refused.
 */
#include "core/xml/mobile_job_builder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace vdl {
namespace {

namespace msg = job_messages;

// A valid lower-case, hyphenated context id for every case that must get past the context rules.
const std::string kContext = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
const std::string kZero = "00000000-0000-0000-0000-000000000000";

// Appends `piece` `times` times, giving an empty string for zero or less. With a multi-byte piece
// such as an emoji, the byte length, the UTF-16 count and the code-point count all differ, and the
// limit cases rely on that.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Sets the context only when the caller left it unset, so guide-list cases can test one other
// field at a time. A context the caller does give, even a padded one, is kept as it is.
MobileJobParameters guides(MobileJobParameters p = {}) {
  if (!p.contextId) p.contextId = kContext;
  return p;
}

// Catches only std::invalid_argument, so any other exception escapes and fails the test. The
// prefix matches the one refused() adds, so an expected refusal compares equal as a string.
std::string buildOrMessage(MobileAction action, const std::string& comId, const MobileJobParameters& p) {
  try {
    return MobileJobBuilder::shared().build(action, comId, p);
  } catch (const std::invalid_argument& error) {
    return std::string("refused: ") + error.what();
  }
}

// One table row. Parameters left out of the braces stay unset, and the builder treats an unset
// field as absent.
struct JobCase {
  const char* name;
  MobileAction action;
  std::string comId;
  MobileJobParameters parameters;
  std::string expected;  // the exact job, or "refused: " + message
};

// Builds the expected string for a refusal, in the same form that buildOrMessage returns.
std::string refused(const char* message) { return std::string("refused: ") + message; }

// Designated initializers in the cases must follow the declaration order of MobileJobParameters.
// The accepted cases show the defaults: Page 1 for both lists, PageSize 100 for LER codes and 25
// for guides. Search is trimmed and escaped, and a blank search is still written as an empty
// element. ComId is escaped but never trimmed, and its tab becomes a character reference. An
// upper-case context keeps its case.
TEST(MobileJobBuilderTest, WritesExactLayoutsOrRefusesWithTheFixedMessage) {
  using A = MobileAction;
  // Shared opening of every accepted guide-list job: the context comes right after the action. Any
  // filters then follow in the order StateCode, DateFrom, DateTo, then Page and PageSize.
  const std::string guideJob = "<xml ComId=\"c\"><Action>Vdl.Guide.List</Action><ContextId>" + kContext + "</ContextId>";
  // The bounds proved by the cases: LER PageSize 200 passes and 201 fails, and LER Page 1000001
  // fails. Guide PageSize 100 passes and 101 fails, and guide Page 2147483647 passes while
  // 2147483648 fails. Dates run from 1753-01-01, and 9999-12-31 is accepted as DateFrom but
  // refused as DateTo. A trailing blank in a state code is trimmed, while " A " is refused. The
  // presence of a field matters, not its value: an empty search or a page of 1 still counts as
  // given.
  const std::vector<JobCase> cases = {
      // Layouts.
      {"session", A::validateSession, "c", {}, "<xml ComId=\"c\"><Action>Vdl.Session.Validate</Action></xml>"},
      {"states", A::listStates, "c", {}, "<xml ComId=\"c\"><Action>Vdl.Catalog.ListStates</Action></xml>"},
      {"authorized", A::listAuthorized, "c", {}, "<xml ComId=\"c\"><Action>Vdl.Context.ListAuthorized</Action></xml>"},
      {"ler defaults", A::listLerCodes, "c", {},
       "<xml ComId=\"c\"><Action>Vdl.Catalog.ListLerCodes</Action><Page>1</Page><PageSize>100</PageSize></xml>"},
      {"ler search trimmed", A::listLerCodes, "c", {.search = "  abc  ", .page = 2, .pageSize = 200},
       "<xml ComId=\"c\"><Action>Vdl.Catalog.ListLerCodes</Action><Search>abc</Search><Page>2</Page>"
       "<PageSize>200</PageSize></xml>"},
      {"ler blank search", A::listLerCodes, "c", {.search = "   "},
       "<xml ComId=\"c\"><Action>Vdl.Catalog.ListLerCodes</Action><Search></Search><Page>1</Page>"
       "<PageSize>100</PageSize></xml>"},
      {"ler search escaped", A::listLerCodes, "c", {.search = "a<b&c>"},
       "<xml ComId=\"c\"><Action>Vdl.Catalog.ListLerCodes</Action><Search>a&lt;b&amp;c&gt;</Search><Page>1</Page>"
       "<PageSize>100</PageSize></xml>"},
      {"guides defaults", A::listGuides, "c", guides(), guideJob + "<Page>1</Page><PageSize>25</PageSize></xml>"},
      {"guides all filters", A::listGuides, "c",
       guides({.dateFrom = "1753-01-01", .dateTo = "2024-05-01", .stateCode = "A ", .page = 2147483647, .pageSize = 100}),
       guideJob + "<StateCode>A</StateCode><DateFrom>1753-01-01</DateFrom><DateTo>2024-05-01</DateTo>"
                  "<Page>2147483647</Page><PageSize>100</PageSize></xml>"},
      {"guides equal dates", A::listGuides, "c", guides({.dateFrom = "2024-02-29", .dateTo = "2024-02-29"}),
       guideJob + "<DateFrom>2024-02-29</DateFrom><DateTo>2024-02-29</DateTo><Page>1</Page><PageSize>25</PageSize></xml>"},
      {"guides open-ended from 9999-12-31", A::listGuides, "c", guides({.dateFrom = "9999-12-31"}),
       guideJob + "<DateFrom>9999-12-31</DateFrom><Page>1</Page><PageSize>25</PageSize></xml>"},
      {"detail upper-case context kept", A::getGuide, "c",
       {.contextId = "3F2504E0-4F89-41D3-9A0C-0305E82C3301", .guideId = 9223372036854775807LL},
       "<xml ComId=\"c\"><Action>Vdl.Guide.Get</Action><ContextId>3F2504E0-4F89-41D3-9A0C-0305E82C3301</ContextId>"
       "<GuideId>9223372036854775807</GuideId></xml>"},
      {"ComId escaped, untrimmed", A::validateSession, " a<&\"\t ", {},
       "<xml ComId=\" a&lt;&amp;&quot;&#x9; \"><Action>Vdl.Session.Validate</Action></xml>"},

      // ComId.
      {"ComId blank", A::validateSession, " \t ", {}, refused(msg::kComId)},
      {"ComId empty", A::validateSession, "", {}, refused(msg::kComId)},
      {"ComId control character", A::validateSession, "a\x01", {}, refused(msg::kComId)},
      {"ComId malformed UTF-8", A::validateSession, "a\xff", {}, refused(msg::kComId)},
      {"ComId encoded surrogate", A::validateSession, "a\xed\xa0\x80", {}, refused(msg::kComId)},
      {"ComId 101 units", A::validateSession, std::string(101, 'x'), {}, refused(msg::kComId)},
      {"ComId 51 emoji = 102 units", A::validateSession, repeat("😀", 51), {}, refused(msg::kComId)},
      {"ComId first, before the detail rules", A::getGuide, "", {}, refused(msg::kComId)},

      // Detail.
      {"detail without context", A::getGuide, "c", {.guideId = 1}, refused(msg::kDetail)},
      {"detail zero context", A::getGuide, "c", {.contextId = kZero, .guideId = 1}, refused(msg::kDetail)},
      {"detail context without hyphens", A::getGuide, "c",
       {.contextId = "3f2504e04f8941d39a0c0305e82c3301", .guideId = 1}, refused(msg::kDetail)},
      {"detail guide 0", A::getGuide, "c", {.contextId = kContext, .guideId = 0}, refused(msg::kDetail)},
      {"detail guide absent", A::getGuide, "c", {.contextId = kContext}, refused(msg::kDetail)},
      {"detail with page", A::getGuide, "c", {.contextId = kContext, .guideId = 1, .page = 1}, refused(msg::kDetail)},
      {"detail with search", A::getGuide, "c", {.contextId = kContext, .search = "", .guideId = 1},
       refused(msg::kDetail)},
      {"detail with date", A::getGuide, "c", {.contextId = kContext, .dateTo = "2024-01-01", .guideId = 1},
       refused(msg::kDetail)},

      // Field availability.
      {"guide id elsewhere", A::listGuides, "c", guides({.guideId = 1}), refused(msg::kFieldUnavailable)},
      {"guide id on a catalog", A::listStates, "c", {.guideId = 1}, refused(msg::kFieldUnavailable)},
      {"context on a catalog", A::listLerCodes, "c", {.contextId = kContext}, refused(msg::kFieldsUnavailable)},
      {"state code on a catalog", A::listStates, "c", {.stateCode = "A"}, refused(msg::kFieldsUnavailable)},
      {"date on session", A::validateSession, "c", {.dateFrom = "2024-01-01"}, refused(msg::kFieldsUnavailable)},
      {"default page still a filter", A::listStates, "c", {.page = 1}, refused(msg::kFiltersLerOnly)},
      {"search on companies", A::listCompanies, "c", {.search = "x"}, refused(msg::kFiltersLerOnly)},
      {"page size on authorized", A::listAuthorized, "c", {.pageSize = 10}, refused(msg::kFiltersLerOnly)},

      // LER search and paging.
      {"search 201 code points", A::listLerCodes, "c", {.search = std::string(201, 'a')}, refused(msg::kSearch)},
      {"search control character", A::listLerCodes, "c", {.search = "a\x01"}, refused(msg::kSearch)},
      {"ler page size 201", A::listLerCodes, "c", {.pageSize = 201}, refused(msg::kPagination)},
      {"ler page 0", A::listLerCodes, "c", {.page = 0}, refused(msg::kPagination)},
      {"ler page 1000001", A::listLerCodes, "c", {.page = 1000001}, refused(msg::kPagination)},

      // Guide list.
      {"guides without context", A::listGuides, "c", {}, refused(msg::kContext)},
      {"guides with search", A::listGuides, "c", guides({.search = "x"}), refused(msg::kContext)},
      {"guides zero context", A::listGuides, "c", {.contextId = kZero}, refused(msg::kContext)},
      {"guides padded context", A::listGuides, "c", {.contextId = " " + kContext}, refused(msg::kContext)},
      {"guides page 2147483648", A::listGuides, "c", guides({.page = 2147483648LL}), refused(msg::kPagination)},
      {"guides page size 101", A::listGuides, "c", guides({.pageSize = 101}), refused(msg::kPagination)},
      {"paging before state code", A::listGuides, "c", guides({.stateCode = "", .page = 0}), refused(msg::kPagination)},
      {"state code counted untrimmed", A::listGuides, "c", guides({.stateCode = " A "}), refused(msg::kFilter)},
      {"state code blank", A::listGuides, "c", guides({.stateCode = "  "}), refused(msg::kFilter)},
      {"state code control", A::listGuides, "c", guides({.stateCode = "\x01"}), refused(msg::kFilter)},
      {"date before 1753", A::listGuides, "c", guides({.dateFrom = "1752-12-31"}), refused(msg::kDate)},
      {"date 30 February", A::listGuides, "c", guides({.dateFrom = "2024-02-30"}), refused(msg::kDate)},
      {"date 29 February 1900", A::listGuides, "c", guides({.dateTo = "1900-02-29"}), refused(msg::kDate)},
      {"date month 13", A::listGuides, "c", guides({.dateTo = "2024-13-01"}), refused(msg::kDate)},
      {"date short month", A::listGuides, "c", guides({.dateFrom = "2024-5-01"}), refused(msg::kDate)},
      {"date with time", A::listGuides, "c", guides({.dateFrom = "2024-05-01T00:00"}), refused(msg::kDate)},
      {"date non-ASCII digits", A::listGuides, "c", guides({.dateFrom = "２０２４-05-01"}), refused(msg::kDate)},
      {"date to 9999-12-31", A::listGuides, "c", guides({.dateTo = "9999-12-31"}), refused(msg::kDate)},
      {"dates reversed", A::listGuides, "c", guides({.dateFrom = "2024-05-02", .dateTo = "2024-05-01"}),
       refused(msg::kRange)},
  };
  // Some cases hold two faults and name only the message that must win. An empty ComId on a detail
  // job gives the ComId message. A guide list with both page 0 and an empty state code gives the
  // pagination message.
  for (const auto& c : cases) {
    EXPECT_EQ(buildOrMessage(c.action, c.comId, c.parameters), c.expected) << c.name;
  }
}

TEST(MobileJobBuilderTest, LimitsCountTheRightUnits) {
  // ComId: UTF-16 code units. 100 units pass, whether ASCII or surrogate pairs.
  for (const std::string& comId : {std::string(100, 'x'), repeat("😀", 50), repeat("é", 100)}) {
    // Each of the three values is exactly 100 UTF-16 units: 100 ASCII letters, 50 emoji as
    // surrogate pairs, or 100 two-byte é. Their byte lengths of 100, 200 and 200 show that bytes
    // are not what is counted, since 101 units is refused above.
    EXPECT_NO_THROW(MobileJobBuilder::shared().build(MobileAction::validateSession, comId)) << comId;
  }
  // Search: code points. 200 emoji (400 UTF-16 units) pass.
  const auto job = MobileJobBuilder::shared().build(MobileAction::listLerCodes, "c", {.search = repeat("😀", 200)});
  // The search comes back byte for byte, because no part of an emoji needs escaping or trimming.
  EXPECT_NE(job.find("<Search>" + repeat("😀", 200) + "</Search>"), std::string::npos);
}

TEST(MobileActionTest, NamesRoundTripAndUnknownNamesAreRefused) {
  // Every listed action must map back to itself from its wire name. Only validateSession expects
  // no items.
  for (const MobileAction action : kMobileActions) {
    EXPECT_EQ(mobileActionFromName(wireName(action)), action);
    EXPECT_EQ(expectsItems(action), action != MobileAction::validateSession);
  }
  // Lookup is exact: a change of case, a blank on either side, an empty name or a partial name are
  // each refused with the same message.
  for (const char* name : {"vdl.guide.list", " Vdl.Guide.List", "Vdl.Guide.List ", "", "GUIDE"}) {
    try {
      mobileActionFromName(name);
      ADD_FAILURE() << "accepted " << name;
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "Action móvel não suportada.");
    }
  }
}

}  // namespace
}  // namespace vdl
