/*
 * Tests the single-guide parser, which is built with the guide id it expects and reads a getGuide
 * dataset. That dataset has one RESULT row without paging fields, then exactly one GUIDE row on
 * success and none on failure. The parsed guide comes back through guideDetail, not through the
 * guide list. A business failure such as GUIDE_NOT_FOUND is returned as a result, not a refusal.
 * The refusal cases each vary one field of the valid kResult and kGuide rows to pin down one
 * diagnostic.
 */
#include "features/guides/data/guide_detail_dataset_parser.h"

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

// The detail result carries no Page, PageSize or TotalRecords, and its ItemCount must be 1 when a
// guide follows.
const Fields kResult = {{"RecordType", "RESULT"}, {"Sequence", "0"}, {"Success", "true"},
                        {"Code", "OK"},           {"Message", "ok"}, {"ItemCount", "1"}};
const Fields kGuide = {{"RecordType", "GUIDE"},    {"Sequence", "1"},    {"Success", "true"},
                       {"Code", "OK"},             {"GuideId", "9028"},  {"StateCode", "EM"},
                       {"StateDescription", "E"},  {"StateAtUtc", "2024-03-10T08:15:00"}};
// A not-found failure keeps ItemCount 0. A count of 1, or any guide row after it, is refused.
const Fields kFailure = with(kResult, {{"Success", "false"}, {"Code", "GUIDE_NOT_FOUND"}, {"ItemCount", "0"}});

// The defaults match kGuide's id 9028 and the getGuide action, so most tests pass only the text.
ParsedDataset parse(const std::string& text, std::int64_t expected = 9028,
                    MobileAction action = MobileAction::getGuide) {
  return GuideDetailDatasetParser(expected).parse(text, action);
}

std::string withGuide(const Fields& changes) { return dataset({kResult, with(kGuide, changes)}); }

TEST(GuideDetailDatasetParserTest, ReadsTheDetail) {
  const auto parsed = parse(testing::readFixture("features/guides/fixtures/guide_detail.xml"));
  ASSERT_TRUE(parsed.guideDetail());
  const GuideDetail& d = *parsed.guideDetail();
  EXPECT_EQ(d.stateCode(), "EM");
  EXPECT_EQ(d.stateAtUtc().toIsoString(), "2024-03-10T08:15:00");
  EXPECT_EQ(d.senderLocality(), "Porto");
  EXPECT_EQ(d.operationDescription(), "Reciclagem de inorgânicos");
  EXPECT_EQ(d.quantity(), "12.5");
  ASSERT_TRUE(d.transportEndedAt());
  EXPECT_EQ(d.transportEndedAt()->toIsoString(), "2024-03-11T17:30:00");
  EXPECT_EQ(parsed.result().message(), "Guia encontrada");
  // A detail reads no paging, and its guide does not go into the list.
  EXPECT_FALSE(parsed.result().pagination());
  EXPECT_TRUE(parsed.guides().empty());
}

TEST(GuideDetailDatasetParserTest, BusinessRefusalHasNoDetail) {
  const auto parsed = parse(testing::readFixture("features/guides/fixtures/guide_detail_not_found.xml"));
  EXPECT_FALSE(parsed.result().success());
  EXPECT_EQ(parsed.result().code(), "GUIDE_NOT_FOUND");
  EXPECT_FALSE(parsed.guideDetail());
  // The "OK" rule applies only on success.
  EXPECT_NO_THROW(parse(dataset({with(kFailure, {{"Code", "OK"}})})));
  // Optional fields absent: none.
  const auto bare = parse(dataset({kResult, kGuide}));
  // Optional fields left out of the row read back as absent.
  EXPECT_FALSE(bare.guideDetail()->transportEndedAt());
  EXPECT_FALSE(bare.guideDetail()->groupCode());
}

// Unlike the list parser, this one refuses actions other than getGuide instead of passing them on,
// and it reports a root attribute as a field fault. Guide id 0 fails as a number before it is
// compared with the expected id. A TransportEndedAt of 41 characters fails on length before the
// date rule is tried.
TEST(GuideDetailDatasetParserTest, Refusals) {
  const struct {
    const char* name;
    std::string text;
    std::int64_t expected;
    MobileAction action;
    Refusal refusal;
  } cases[] = {
      {"no expected id", dataset({kResult, kGuide}), 0, MobileAction::getGuide, contract(Code::datasetStructureInvalid)},
      {"other action", dataset({kResult, kGuide}), 9028, MobileAction::listGuides,
       contract(Code::datasetStructureInvalid)},
      {"malformed", "<Message", 9028, MobileAction::getGuide, Refusal{DatasetParseError::xml, std::nullopt}},
      {"doctype", "<!DOCTYPE Message><Message/>", 9028, MobileAction::getGuide, contract(Code::datasetDtd)},
      {"comment before root", "<!--x--><Message/>", 9028, MobileAction::getGuide, contract(Code::datasetStructureInvalid)},
      {"instruction after root", "<Message/><?pi x?>", 9028, MobileAction::getGuide,
       contract(Code::datasetStructureInvalid)},
      {"root attribute", "<Message a=\"1\"/>", 9028, MobileAction::getGuide, contract(Code::fieldStructureInvalid)},
      {"comment between rows", "<Message>" + testing::row(kResult) + "<!---->" + testing::row(kGuide) + "</Message>",
       9028, MobileAction::getGuide, contract(Code::rowStructureInvalid)},
      {"no result", dataset({kGuide}), 9028, MobileAction::getGuide, contract(Code::resultCardinalityInvalid)},
      {"guide field on result", dataset({with(kResult, {{"SenderLocality", "x"}}), kGuide}), 9028,
       MobileAction::getGuide, contract(Code::fieldStructureInvalid, {F::senderLocality})},
      {"failure with a row", dataset({kFailure, kGuide}), 9028, MobileAction::getGuide, contract(Code::errorWithItems)},
      {"failure with a count", dataset({with(kFailure, {{"ItemCount", "1"}})}), 9028, MobileAction::getGuide,
       contract(Code::errorWithItems)},
      {"two guides", dataset({kResult, kGuide, kGuide}), 9028, MobileAction::getGuide,
       contract(Code::guideCardinalityInvalid)},
      {"no guide", dataset({kResult}), 9028, MobileAction::getGuide, contract(Code::guideCardinalityInvalid)},
      {"count 2", dataset({with(kResult, {{"ItemCount", "2"}}), kGuide}), 9028, MobileAction::getGuide,
       contract(Code::itemCountMismatch, {F::itemCount})},
      {"sequence 2", withGuide({{"Sequence", "2"}}), 9028, MobileAction::getGuide,
       contract(Code::itemSequenceInvalid, {F::sequence})},
      {"row not OK", withGuide({{"Code", "NO"}}), 9028, MobileAction::getGuide,
       contract(Code::itemSuccessInvalid, {F::success})},
      {"item count on row", withGuide({{"ItemCount", "1"}}), 9028, MobileAction::getGuide,
       contract(Code::fieldStructureInvalid, {F::itemCount})},
      {"guide id zero", withGuide({{"GuideId", "0"}}), 9028, MobileAction::getGuide,
       contract(Code::invalidNumber, {F::guideId})},
      {"another guide", withGuide({{"GuideId", "9029"}}), 9028, MobileAction::getGuide,
       contract(Code::guideIdMismatch, {F::guideId})},
      {"state code of 3", withGuide({{"StateCode", "ABC"}}), 9028, MobileAction::getGuide,
       contract(Code::fieldStructureInvalid, {F::stateCode})},
      {"quantity malformed", withGuide({{"Quantity", "1,5"}}), 9028, MobileAction::getGuide,
       contract(Code::invalidNumber, {F::quantity})},
      {"sender locality of 101", withGuide({{"SenderLocality", std::string(101, 'l')}}), 9028,
       MobileAction::getGuide, contract(Code::fieldStructureInvalid, {F::senderLocality})},
      {"transport end of 41", withGuide({{"TransportEndedAt", std::string(41, '1')}}), 9028, MobileAction::getGuide,
       contract(Code::fieldStructureInvalid, {F::transportEndedAt})},
      {"transport end +14:30", withGuide({{"TransportEndedAt", "2024-03-11T17:30:00+14:30"}}), 9028,
       MobileAction::getGuide, contract(Code::invalidDate, {F::transportEndedAt})},
      {"state date before 1753", withGuide({{"StateAtUtc", "1752-12-31T23:59:59"}}), 9028, MobileAction::getGuide,
       contract(Code::invalidDate, {F::stateAtUtc})},
  };
  // Each case builds its own parser with its own expected id and action.
  for (const auto& c : cases)
    testing::expectRefusal([&] { parse(c.text, c.expected, c.action); }, c.refusal, c.name);
}

// Variations of the detail fixture go through expectRobust with the default id 9028 and the
// getGuide action.
TEST(GuideDetailDatasetParserTest, MalformedInputNeverEscapesAsAnotherError) {
  testing::expectRobust(testing::readFixture("features/guides/fixtures/guide_detail.xml"),
                        [](const std::string& text) { parse(text); });
}

}  // namespace
}  // namespace vdl
