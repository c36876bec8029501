/*
 * Checks the JSON export of parsed datasets, single records, diagnostics, access contexts and
 * authentication traces. Each case parses an XML fixture with a dataset parser for a given
 * MobileAction, converts the result or one part of it with toJson, and compares the serialised
 * text, which pins down member order, nulls and how enum values are named. appendJson is checked
 * for adding members after those already in the target, and traces are checked both empty and
 * filled.
 */
#include "check/dataset_json.h"

#include <gtest/gtest.h>

#include "core/xml/dataset_test_support.h"
#include "features/guides/data/guide_dataset_parser.h"
#include "features/guides/data/guide_detail_dataset_parser.h"

namespace vdl {
namespace {

std::string fixture(const char* path) { return testing::readFixture(path); }

// A whole dataset lists every member in a fixed order, with empty collections as [] and absent
// values as null, and must match byte for byte.
TEST(DatasetJsonTest, StatesDatasetInMemberOrder) {
  const auto parsed = DatasetParser::shared().parse(fixture("core/xml/fixtures/list_states.xml"),
                                                    MobileAction::listStates);
  EXPECT_EQ(toJson(parsed).dump(),
            R"({"result":{"success":true,"code":"OK","message":null,"sessionValidation":null,"pagination":null},)"
            R"("companies":[],"states":[{"code":"EM","description":"Emitida","isOpen":true,"isFinal":false},)"
            R"({"code":"CO","description":"Concluída","isOpen":false,"isFinal":true}],"lerCodes":[],"operations":[],)"
            R"("catalogItems":[],"authorizedContexts":[],"guides":[],"guideDetail":null})");
}

TEST(DatasetJsonTest, RecordsUseValueNamesAndNulls) {
  const auto authorized = DatasetParser::shared().parse(fixture("core/xml/fixtures/list_authorized.xml"),
                                                        MobileAction::listAuthorized);
  const Json contexts = toJson(authorized)["authorizedContexts"];
  // Enum values appear as lower-case names and a missing optional field as null.
  EXPECT_EQ(contexts[0].dump(),
            R"({"sequence":1,"contextId":"5a1b2c3d-0000-4000-8000-00000000000a","profile":"producer",)"
            R"("profileDescription":"Produtor","functionCode":null})");
  EXPECT_EQ(contexts[1]["profile"], "transporter");
  EXPECT_EQ(contexts[1]["functionCode"], "MANAGER");

  const auto catalog = DatasetParser::shared().parse(fixture("core/xml/fixtures/list_groups_and_flows.xml"),
                                                     MobileAction::listGroupsAndFlows);
  // Catalog entry 1 is a flow; its type is written by name.
  EXPECT_EQ(toJson(catalog.catalogItems()[1]).dump(), R"({"type":"flow","code":"F1","description":"Papel"})");

  const auto validation = DatasetParser::shared().parse(fixture("core/xml/fixtures/validate_session.xml"),
                                                        MobileAction::validateSession);
  EXPECT_EQ(toJson(validation.result())["sessionValidation"].dump(), R"({"companyCode":"500123"})");

  const auto ler = DatasetParser::shared().parse(fixture("core/xml/fixtures/list_ler_codes_page3.xml"),
                                                 MobileAction::listLerCodes);
  EXPECT_EQ(toJson(ler.result())["pagination"].dump(), R"({"page":3,"pageSize":25,"totalRecords":60})");
  // Matches (3 - 1) * 25 + 1 = 51, the first record of page 3 at 25 per page.
  EXPECT_EQ(toJson(ler.lerCodes()[0])["sequence"], 51);
}

TEST(DatasetJsonTest, GuidesAndDates) {
  const auto list = GuideDatasetParser::shared().parse(fixture("features/guides/fixtures/guide_list_page2.xml"),
                                                       MobileAction::listGuides);
  const Json guides = toJson(list)["guides"];
  // Quantity stays a string, so trailing zeros such as 12.500 survive.
  EXPECT_EQ(guides[2].dump(),
            R"({"sequence":28,"guideId":9028,"stateCode":"EM","stateDescription":"Emitida",)"
            R"("stateAtUtc":"2024-03-10T08:15:00","officialNumber":"GR-2024-0028","wasteCode":"17 01 01",)"
            R"("wasteDescription":"Betão","quantity":"12.500"})");
  // Timestamps keep the fraction of seconds as parsed, seven digits here, with no zone suffix; a
  // missing quantity is null.
  EXPECT_EQ(guides[0]["stateAtUtc"], "2024-03-09T23:59:59.1234567");
  EXPECT_EQ(guides[0]["quantity"], nullptr);

  // The detail parser is built with the guide id, 9028, the same guide as the list entry above.
  const auto detail = GuideDetailDatasetParser(9028).parse(fixture("features/guides/fixtures/guide_detail.xml"),
                                                           MobileAction::getGuide);
  const Json json = toJson(detail);
  EXPECT_EQ(json["guideDetail"]["transportEndedAt"], "2024-03-11T17:30:00");
  EXPECT_EQ(json["guideDetail"]["groupDescription"], "Construção");
  // A detail response carries no pagination, so it serialises as null.
  EXPECT_EQ(json["result"]["pagination"], nullptr);
}

TEST(DatasetJsonTest, AppendKeepsTheTargetsFirstMembers) {
  const auto parsed = DatasetParser::shared().parse(fixture("core/xml/fixtures/list_companies.xml"),
                                                    MobileAction::listCompanies);
  Json out = {{"ok", true}};
  // Members are added after the existing ones, and the test relies on Json keeping insertion order
  // so "ok" stays first.
  appendJson(out, parsed);
  EXPECT_EQ(out.begin().key(), "ok");
  EXPECT_EQ(out["companies"].dump(), R"([{"code":"A1"},{"code":"B&2"}])");
}

TEST(DatasetJsonTest, DiagnosticsNameFieldsByElement) {
  // Fields are written as capitalised element names such as PageSize.
  EXPECT_EQ(toJson(DatasetDiagnostic(DatasetDiagnosticCode::paginationRangeInvalid,
                                     {DatasetField::pageSize, DatasetField::other, DatasetField::page}))
                .dump(),
            R"({"code":"PAGINATION_RANGE_INVALID","fields":["PageSize","Other"]})");
  // A diagnostic without fields still writes an empty array.
  EXPECT_EQ(toJson(DatasetDiagnostic(DatasetDiagnosticCode::datasetXml)).dump(),
            R"({"code":"MOB_DATASET_XML","fields":[]})");
}

TEST(DatasetJsonTest, AccessContextMasksTheSessionIdentifier) {
  // Expected output masks the session identifier except its hyphens and last four characters,
  // writes nullopt as null and orders members differently from the constructor arguments.
  const AccessContext context("A", "Alfa", std::string("PT"), std::nullopt,
                              "0F8FAD5B-D9CB-469F-A165-70867728950E", 12, "ana");
  EXPECT_EQ(toJson(context).dump(),
            R"({"company":"A","sessionId":"********-****-****-****-********950E","userId":12,)"
            R"("userName":"ana","companyName":"Alfa","languageCode":null,"language":null,"country":"PT","level":null})");
}

TEST(DatasetJsonTest, Trace) {
  // A fresh trace writes every member, as null or empty.
  AuthDiagnostic trace;
  EXPECT_EQ(traceToJson(trace).dump(),
            R"({"stage":null,"category":null,"code":null,"httpStatus":null,"mobStructure":[],"datasetDiagnostic":null})");
  // mobDispatched and receivedHttp fill httpStatus; recordMobStructure adds one path of structure
  // names.
  trace.mobDispatched();
  trace.receivedHttp(500);
  trace.recordMobStructure({{MobStructureName::body, MobStructureName::fault}});
  trace.record(AuthDiagnosticStage::mobSoapParser, AuthDiagnosticCategory::soapFault, AuthDiagnosticCode::mobSoapFault);
  EXPECT_EQ(traceToJson(trace).dump(),
            R"({"stage":"mobSoapParser","category":"soapFault","code":"MOB_SOAP_FAULT","httpStatus":500,)"
            R"("mobStructure":[["body","fault"]],"datasetDiagnostic":null})");
  // A second record replaces the code, as the snapshot below shows.
  trace.record(AuthDiagnosticStage::datasetParser, AuthDiagnosticCategory::contract,
               AuthDiagnosticCode::mobDatasetContract);
  trace.recordDatasetDiagnostic(DatasetDiagnostic(DatasetDiagnosticCode::itemCountMismatch, {DatasetField::itemCount}));
  // The snapshot has a smaller shape: only code, mobStructure and datasetDiagnostic, without
  // stage, category or httpStatus.
  EXPECT_EQ(toJson(*trace.snapshot()).dump(),
            R"({"code":"MOB_DATASET_CONTRACT","mobStructure":[["body","fault"]],)"
            R"("datasetDiagnostic":{"code":"ITEM_COUNT_MISMATCH","fields":["ItemCount"]}})");
}

}  // namespace
}  // namespace vdl
