/*
 * Tests the list-guides parser against XML datasets built from field maps: a RESULT row with
 * success, code, counts and paging, followed by GUIDE rows that must agree with it. The helpers
 * start from the valid kResult and kGuide rows and change one thing at a time through
 * testing::with, where std::nullopt removes a field. Each refusal is checked for its diagnostic
 * code and, where given, the field it names. The order in which the parser checks things is
 * therefore part of what is tested.
 */
#include "features/guides/data/guide_dataset_parser.h"

#include <gtest/gtest.h>

#include "core/xml/dataset_test_support.h"

namespace vdl {
namespace {

using testing::contract;
using testing::dataset;
using testing::Fields;
using testing::Refusal;
using testing::with;
using Code = DatasetDiagnosticCode;
using F = DatasetField;

// A valid success result for page 1 of 25 holding one record. A result row needs Sequence 0,
// Success as lowercase true, and Code OK.
const Fields kResult = {{"RecordType", "RESULT"}, {"Sequence", "0"},  {"Success", "true"},
                        {"Code", "OK"},           {"Message", "ok"},  {"ItemCount", "1"},
                        {"Page", "1"},            {"PageSize", "25"}, {"TotalRecords", "1"}};
// A guide that fits kResult. Sequence 1 is the first slot of page 1, and Page and PageSize repeat
// the result's values, which the parser compares.
const Fields kGuide = {{"RecordType", "GUIDE"}, {"Sequence", "1"},
                       {"GuideId", "77"},       {"Success", "true"},
                       {"Code", "OK"},          {"Page", "1"},
                       {"PageSize", "25"},      {"StateCode", "EM"},
                       {"StateDescription", "Emitida"},
                       {"StateAtUtc", "2024-03-10T08:15:00Z"}};

// Every call goes to the shared parser under listGuides, which is the only action the list rules
// apply to.
ParsedDataset parse(const std::string& text) {
  return GuideDatasetParser::shared().parse(text, MobileAction::listGuides);
}

// The result row always goes first. guides is taken by value, so inserting into it leaves the
// caller's list untouched.
std::string page(const Fields& result, std::vector<Fields> guides) {
  guides.insert(guides.begin(), result);
  return dataset(guides);
}

// One result and one guide, with only the guide changed.
std::string withGuide(const Fields& changes) { return page(kResult, {with(kGuide, changes)}); }

TEST(GuideDatasetParserTest, ReadsAPageSortedBySequence) {
  const auto parsed = parse(testing::readFixture("features/guides/fixtures/guide_list_page2.xml"));
  EXPECT_TRUE(parsed.result().success());
  EXPECT_EQ(parsed.result().message(), "5 guias");
  EXPECT_EQ(parsed.result().pagination(), CatalogPagination(2, 25, 30));
  const auto& guides = parsed.guides();
  ASSERT_EQ(guides.size(), 5u);
  // Page 2 at 25 per page starts at sequence (2 - 1) * 25 + 1 = 26. With 30 records it holds the
  // last 5, so the sequences run 26 to 30 in order.
  for (std::size_t k = 0; k < guides.size(); ++k) EXPECT_EQ(guides[k].sequence(), 26 + static_cast<int>(k));
  EXPECT_EQ(guides[0].guideId(), 0);  // accepted; the list shows it as not openable
  EXPECT_EQ(guides[0].stateAtUtc(), (LocalDateTime{2024, 3, 9, 23, 59, 59, 123456700}));
  EXPECT_EQ(guides[2].stateAtUtc().toIsoString(), "2024-03-10T08:15:00");  // zone dropped, not applied
  EXPECT_EQ(guides[2].quantity(), "12.500");
  EXPECT_EQ(guides[2].officialNumber(), "GR-2024-0028");
  EXPECT_EQ(guides[3].wasteCode(), std::nullopt);  // blank counts as none
  EXPECT_EQ(guides[4].stateDescription(), "Concluída & fechada");
  EXPECT_EQ(guides[4].quantity(), "-7");
}

// Actions other than listGuides are passed on, so a states list comes back as states instead of
// being refused.
TEST(GuideDatasetParserTest, HandsOtherActionsToTheGeneralParser) {
  const auto states = GuideDatasetParser::shared().parse(
      testing::readFixture("core/xml/fixtures/list_states.xml"), MobileAction::listStates);
  EXPECT_EQ(states.states().size(), 2u);
}

TEST(GuideDatasetParserTest, AcceptsEmptyPagesAndFailures) {
  // Page 3 at 25 per page with 50 records lies past the last page, yet an empty page with
  // ItemCount 0 is accepted.
  const auto empty = parse(page(with(kResult, {{"ItemCount", "0"}, {"Page", "3"}, {"TotalRecords", "50"}}), {}));
  EXPECT_TRUE(empty.guides().empty());
  // A failure needs zero ItemCount and TotalRecords and no rows, and its non-OK code is kept as
  // given.
  const auto failed = parse(page(with(kResult, {{"Success", "false"}, {"Code", "CONTEXT_INVALID"},
                                                {"ItemCount", "0"}, {"TotalRecords", "0"}}), {}));
  EXPECT_FALSE(failed.result().success());
  EXPECT_EQ(failed.result().code(), "CONTEXT_INVALID");
}

// Offsets are accepted up to plus or minus 14:00 with minutes below 60. Years start at 1753, leap
// days count only in leap years, and seconds go up to 59. A fraction must have one to seven
// digits. The T separator, the colon in the offset, two-digit fields and seconds are all required.
TEST(GuideDatasetParserTest, DateRule) {
  const std::pair<const char*, bool> cases[] = {
      {"2024-03-10T08:15:00Z", true},         {"2024-03-10T08:15:00+14:00", true},
      {"2024-03-10T08:15:00-14:00", true},    {"2024-03-10T08:15:00+14:30", false},
      {"2024-03-10T08:15:00+15:00", false},   {"2024-03-10T08:15:00+05:60", false},
      {"1752-12-31T00:00:00", false},         {"1753-01-01T00:00:00", true},
      {"2023-02-29T00:00:00", false},         {"2024-02-29T00:00:00", true},
      {"2024-13-01T00:00:00", false},         {"2024-01-01T23:59:60", false},
      {"2024-01-01T00:00:00.1234567", true},  {"2024-01-01T00:00:00.", false},
      {"2024-01-01 00:00:00", false},         {"2024-01-01T00:00:00+0100", false},
      {"2024-1-01T00:00:00", false},          {"2024-01-01T00:00", false},
  };
  for (const auto& [text, ok] : cases) {
    const std::string doc = withGuide({{"StateAtUtc", text}});
    if (ok) {
      EXPECT_NO_THROW(parse(doc)) << text;
    } else {
      // A refused date must name invalidDate on StateAtUtc, not a broader structure code.
      testing::expectRefusal([&] { parse(doc); }, contract(Code::invalidDate, {F::stateAtUtc}), text);
    }
  }
}

TEST(GuideDatasetParserTest, Refusals) {
  // A comment of 2,097,152 characters pushes the text past the size limit. The limit is reported
  // instead of any fault about the comment inside the root.
  const std::string big = "<Message><!--" + std::string(2097152, 'x') + "--></Message>";
  // A result that claims two items, for pages that carry two guides.
  const Fields two = with(kResult, {{"ItemCount", "2"}, {"TotalRecords", "2"}});
  // Two worked cases follow. In "short page", TotalRecords 2 on page 1 of 25 means the page should
  // hold min(25, 2) = 2 rows, but it has 1. In "sequences off the page", page 2 of size 1 has only
  // one slot, sequence 2, while the guide keeps sequence 1.
  const struct {
    const char* name;
    std::string text;
    // Either a diagnostic code with the fields it names, built by contract, or an XML error that
    // carries no diagnostic.
    Refusal expected;
  } cases[] = {
      {"too long", big, contract(Code::datasetLimit)},
      {"doctype", "<!DOCTYPE x><Message/>", contract(Code::datasetDtd)},
      {"malformed has no diagnostic", "<Message>", Refusal{DatasetParseError::xml, std::nullopt}},
      {"wrong root", "<Rows/>", contract(Code::datasetStructureInvalid)},
      {"root attribute", "<Message a=\"1\"/>", contract(Code::datasetStructureInvalid)},
      {"row attribute", "<Message><Empresa a=\"1\"/></Message>", contract(Code::fieldStructureInvalid)},
      {"namespaced row", "<Message><Empresa xmlns=\"urn:x\"/></Message>", contract(Code::fieldStructureInvalid)},
      // A foreign name anywhere comes before every fault met earlier in the rows.
      {"attribute after a row fault", "<Message><!--x--><Empresa/><Empresa><Code a=\"1\">OK</Code></Empresa></Message>",
       contract(Code::fieldStructureInvalid)},
      {"namespace after a type fault",
       "<Message><Empresa><RecordType>X</RecordType></Empresa><Empresa xmlns=\"urn:x\"/></Message>",
       contract(Code::fieldStructureInvalid)},
      {"comment between rows", "<Message>" + testing::row(kResult) + "<!--x-->" + testing::row(kGuide) + "</Message>",
       contract(Code::rowStructureInvalid)},
      {"blank cdata in root", "<Message><![CDATA[ ]]></Message>", contract(Code::rowStructureInvalid)},
      {"comment in row", "<Message><Empresa><!--x--></Empresa></Message>", contract(Code::rowStructureInvalid)},
      {"other row name", "<Message><Row/></Message>", contract(Code::rowStructureInvalid)},
      {"comment in field", "<Message><Empresa><Code>O<!--x-->K</Code></Empresa></Message>",
       contract(Code::fieldStructureInvalid, {F::code})},
      {"repeated field", "<Message><Empresa><Code>1</Code><Code>1</Code></Empresa></Message>",
       contract(Code::fieldStructureInvalid, {F::code})},
      {"row without type", page(kResult, {with(kGuide, {{"RecordType", std::nullopt}})}),
       contract(Code::itemFieldMissing, {F::recordType})},
      {"row with empty type", page(kResult, {with(kGuide, {{"RecordType", ""}})}),
       contract(Code::itemFieldEmpty, {F::recordType})},
      {"unknown type", page(kResult, {with(kGuide, {{"RecordType", "STATE"}})}),
       contract(Code::recordTypeInvalid, {F::recordType})},
      {"two results", page(kResult, {kResult}), contract(Code::resultCardinalityInvalid)},
      {"result sequence missing", page(with(kResult, {{"Sequence", std::nullopt}}), {kGuide}),
       contract(Code::resultFieldMissing, {F::sequence})},
      {"result sequence 1", page(with(kResult, {{"Sequence", "1"}}), {kGuide}),
       contract(Code::resultSequenceInvalid, {F::sequence})},
      {"success in capitals", page(with(kResult, {{"Success", "TRUE"}}), {kGuide}),
       contract(Code::invalidBoolean, {F::success})},
      {"result message missing", page(with(kResult, {{"Message", std::nullopt}}), {kGuide}),
       contract(Code::resultFieldMissing, {F::message})},
      {"message too long", page(with(kResult, {{"Message", std::string(256, 'm')}}), {kGuide}),
       contract(Code::fieldStructureInvalid, {F::code})},
      {"success without OK", page(with(kResult, {{"Code", "DONE"}}), {kGuide}),
       contract(Code::fieldStructureInvalid, {F::code})},
      {"guide field on result", page(with(kResult, {{"WasteCode", "1"}}), {kGuide}),
       contract(Code::fieldStructureInvalid, {F::wasteCode})},
      {"page size 101", page(with(kResult, {{"PageSize", "101"}}), {kGuide}), contract(Code::paginationRangeInvalid)},
      {"page zero", page(with(kResult, {{"Page", "0"}}), {kGuide}), contract(Code::paginationRangeInvalid)},
      {"page above int range", page(with(kResult, {{"Page", "2147483648"}}), {kGuide}),
       contract(Code::paginationRangeInvalid)},
      {"page size missing", page(with(kResult, {{"PageSize", std::nullopt}}), {kGuide}),
       contract(Code::resultFieldMissing, {F::pageSize})},
      {"failure with records", page(with(kResult, {{"Success", "false"}, {"Code", "X"}, {"ItemCount", "0"}}), {}),
       contract(Code::errorWithItems)},
      {"failure with a row", page(with(kResult, {{"Success", "false"}, {"Code", "X"}, {"TotalRecords", "0"}}), {kGuide}),
       contract(Code::errorWithItems)},
      {"count mismatch", page(with(kResult, {{"ItemCount", "2"}, {"TotalRecords", "2"}}), {kGuide}),
       contract(Code::itemCountMismatch, {F::itemCount})},
      {"short page", page(with(kResult, {{"TotalRecords", "2"}}), {kGuide}),
       contract(Code::pageItemCountMismatch, {F::itemCount})},
      {"message on a row", withGuide({{"Message", "x"}}), contract(Code::fieldStructureInvalid, {F::message})},
      {"guide id missing", withGuide({{"GuideId", std::nullopt}}), contract(Code::itemFieldMissing, {F::guideId})},
      {"guide id repeated", page(two, {kGuide, with(kGuide, {{"Sequence", "2"}})}),
       contract(Code::itemSequenceInvalid, {F::sequence})},
      {"row sequence zero", withGuide({{"Sequence", "0"}}), contract(Code::itemSequenceInvalid, {F::sequence})},
      {"row not OK", withGuide({{"Code", "WARN"}}), contract(Code::itemSuccessInvalid, {F::success})},
      {"row failed", withGuide({{"Success", "0"}}), contract(Code::itemSuccessInvalid, {F::success})},
      {"row page size differs", withGuide({{"PageSize", "20"}}), contract(Code::paginationRequestMismatch, {F::page})},
      {"state code of 3", withGuide({{"StateCode", "EMI"}}), contract(Code::fieldStructureInvalid, {F::stateCode})},
      {"state description of 256", withGuide({{"StateDescription", std::string(256, 'd')}}),
       contract(Code::fieldStructureInvalid, {F::stateCode})},
      {"state description missing", withGuide({{"StateDescription", std::nullopt}}),
       contract(Code::itemFieldMissing, {F::stateDescription})},
      {"quantity 4 decimals", withGuide({{"Quantity", "12.5000"}}), contract(Code::invalidNumber, {F::quantity})},
      {"quantity exponent", withGuide({{"Quantity", "1e3"}}), contract(Code::invalidNumber, {F::quantity})},
      {"quantity 16 digits", withGuide({{"Quantity", "1234567890123456"}}), contract(Code::invalidNumber, {F::quantity})},
      {"quantity of 21", withGuide({{"Quantity", std::string(21, '1')}}), contract(Code::fieldStructureInvalid, {F::quantity})},
      {"official number of 101", withGuide({{"OfficialNumber", std::string(101, 'n')}}),
       contract(Code::fieldStructureInvalid, {F::officialNumber})},
      {"waste description of 251", withGuide({{"WasteDescription", std::string(251, 'w')}}),
       contract(Code::fieldStructureInvalid, {F::wasteDescription})},
      {"sequences off the page", page(with(kResult, {{"Page", "2"}, {"PageSize", "1"}, {"TotalRecords", "2"}}),
                                      {with(kGuide, {{"Page", "2"}, {"PageSize", "1"}})}),
       contract(Code::itemSequenceInvalid, {F::sequence})},
  };
  // Each case passes its name, so a failed expectation says which text was handled wrongly.
  for (const auto& c : cases) testing::expectRefusal([&] { parse(c.text); }, c.expected, c.name);
}

// The StateCode limit is 2 and the waste description limit is 250, since 251 is refused above. Two
// four-byte emoji pass because the limit counts code points, not bytes.
TEST(GuideDatasetParserTest, LimitsCountCodePoints) {
  // Two emoji are two code points (four UTF-16 units): within the limit of 2.
  const auto parsed = parse(withGuide({{"StateCode", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
                                       {"WasteDescription", std::string(250, 'w')}}));
  // The 250 ASCII letters come back whole, which shows the limit is inclusive.
  EXPECT_EQ(parsed.guides()[0].wasteDescription()->size(), 250u);
}

// testing::expectRobust gets the page 2 fixture as its base text. The callback only parses, so any
// exception it sees comes from the parser itself.
TEST(GuideDatasetParserTest, MalformedInputNeverEscapesAsAnotherError) {
  testing::expectRobust(testing::readFixture("features/guides/fixtures/guide_list_page2.xml"),
                        [](const std::string& text) { parse(text); });
}

}  // namespace
}  // namespace vdl
