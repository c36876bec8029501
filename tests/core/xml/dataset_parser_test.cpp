/*
 * Tests the dataset parser that turns a Message document of Empresa rows into typed results for
 * each mobile action. Each case builds a response either from a fixture file or from field maps
 * passed through dataset and with, parses it through the shared parser, and then inspects the
 * result or the refusal. Refusal cases go through runRefusals, which checks the text entry point
 * and, where possible, parseElement on an already parsed root, so both entry points must agree on
 * error kind, diagnostic code and blamed fields. The k constants are valid baseline rows that
 * single cases alter one field at a time.
 */
#include "core/xml/dataset_parser.h"

#include <gtest/gtest.h>

#include "model/text/text_rules.h"
#include "core/xml/dataset_test_support.h"
#include "core/xml/xml_document.h"

namespace vdl {
namespace {

using testing::contract;
using testing::dataset;
using testing::Fields;
using testing::Refusal;
using testing::with;
using Code = DatasetDiagnosticCode;
using F = DatasetField;

// Minimal valid result row for list actions; ItemCount must equal the number of item rows that
// follow, here one.
const Fields kResult = {{"RecordType", "RESULT"}, {"Success", "true"}, {"Code", "OK"}, {"ItemCount", "1"}};
// Valid STATE item to pair with kResult; Sequence 1 is used because 0 is refused for items, and
// IsOpen and IsFinal take 1 and 0 as booleans.
const Fields kState = {{"RecordType", "STATE"}, {"Sequence", "1"},          {"Success", "true"},
                       {"Code", "OK"},          {"StateCode", "EM"},        {"Description", "Emitida"},
                       {"IsOpen", "1"},         {"IsFinal", "0"}};
// Session validation result with no ItemCount, which validateSession allows; the hours,
// CompanyCode and LastActivityAt fields are each required here, CompanyCode only on success.
const Fields kValidation = {{"RecordType", "RESULT"},
                            {"Success", "true"},
                            {"Code", "OK"},
                            {"LegacyExpiryRuleHours", "8"},
                            {"CompanyCode", "A1"},
                            {"LastActivityAt", "2024-03-10T08:15:00"}};
// Page 1 of size 25 with one record in total, so exactly one item is expected on this page.
const Fields kLerResult = {{"RecordType", "RESULT"}, {"Success", "true"}, {"Code", "OK"},
                           {"ItemCount", "1"},       {"Page", "1"},       {"PageSize", "25"},
                           {"TotalRecords", "1"}};
// Matching LER item whose Sequence 1 is the only position on that page.
const Fields kLer = {{"RecordType", "LER"}, {"Sequence", "1"},  {"Success", "true"},
                     {"Code", "OK"},        {"LerCode", "01"}, {"Description", "Resíduo"}};
// Result row for listAuthorized, which needs Sequence present as 0 and a Message of bounded
// length; removing either is refused.
const Fields kAuthResult = {{"RecordType", "RESULT"}, {"Sequence", "0"},   {"Success", "true"},
                            {"Code", "OK"},           {"Message", "ok"},   {"ItemCount", "1"}};
// Valid producer context: a hyphenated non-zero ContextId, role P and RequiresEntity true; the
// last refusal test varies these one at a time.
const Fields kContext = {{"RecordType", "CONTEXT"},
                         {"Sequence", "1"},
                         {"Success", "true"},
                         {"Code", "OK"},
                         {"ContextId", "5a1b2c3d-0000-4000-8000-00000000000a"},
                         {"ProfileCode", "PRODUCER"},
                         {"ProfileDescription", "Produtor"},
                         {"RoleCode", "P"},
                         {"RequiresEntity", "true"}};

// All tests parse with the single instance returned by DatasetParser::shared().
ParsedDataset parse(const std::string& text, MobileAction action) {
  return DatasetParser::shared().parse(text, action);
}

// Fixture names are relative to core/xml/fixtures/ and are read through the test support
// readFixture.
ParsedDataset parseFixture(const char* name, MobileAction action) {
  return parse(testing::readFixture(std::string("core/xml/fixtures/") + name), action);
}

// A label for failure output, the action the text is parsed for, the response text, and the error
// kind with its expected diagnostic.
struct RefusalCase {
  const char* name;
  MobileAction action;
  std::string text;
  Refusal expected;
};

// Each refusal is checked from the text and, where the text is a document,
// again from its parsed root, the entry the response parser uses.
void runRefusals(const std::vector<RefusalCase>& cases) {
  for (const auto& c : cases) {
    testing::expectRefusal([&] { parse(c.text, c.action); }, c.expected, c.name);
    // The optional lets the Document be built inside the try block and used after it; when parsing
    // throws, the loop moves on and the second check never runs.
    std::optional<xml::Document> document;
    try {
      // Parsed with text::kDocumentLimit; any case this rejects with ParseError is checked only
      // through the text entry point.
      document.emplace(xml::parse(c.text, text::kDocumentLimit));
    } catch (const xml::ParseError&) {
      continue;  // refused before any element exists
    }
    // The label suffix shows which entry point disagreed when an expectation fails.
    testing::expectRefusal([&] { DatasetParser::shared().parseElement(document->root(), c.action); }, c.expected,
                           std::string(c.name) + " (parsed root)");
  }
}

// One fixture per action, each parsed under its own action, checks the typed values extracted,
// including optionals that come back empty.
TEST(DatasetParserTest, AcceptsEveryActionsFixture) {
  const auto validation = parseFixture("validate_session.xml", MobileAction::validateSession);
  EXPECT_TRUE(validation.result().success());
  EXPECT_EQ(validation.result().message(), "Sessão válida");
  ASSERT_TRUE(validation.result().sessionValidation());
  EXPECT_EQ(validation.result().sessionValidation()->companyCode(), "500123");
  // validateSession carries no paging, so pagination stays empty even on success.
  EXPECT_FALSE(validation.result().pagination());

  const auto companies = parseFixture("list_companies.xml", MobileAction::listCompanies);
  ASSERT_EQ(companies.companies().size(), 2u);
  EXPECT_EQ(companies.companies()[1].code(), "B&2");  // CDATA content is the value
  EXPECT_EQ(companies.result().message(), std::nullopt);

  const auto states = parseFixture("list_states.xml", MobileAction::listStates);
  ASSERT_EQ(states.states().size(), 2u);
  // States come out in fixture order with both booleans decoded.
  EXPECT_EQ(states.states()[0], RecyclingState("EM", "Emitida", true, false));
  EXPECT_EQ(states.states()[1], RecyclingState("CO", "Concluída", false, true));

  const auto ler = parseFixture("list_ler_codes_page3.xml", MobileAction::listLerCodes);
  ASSERT_EQ(ler.lerCodes().size(), 10u);
  // Page 3 of size 25 starts after 2 × 25 = 50 records, so sequences run 51 to 60, and 60 total
  // records leave 60 − 50 = 10 items on this page.
  for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(ler.lerCodes()[k].sequence(), 51 + static_cast<int>(k));
  EXPECT_EQ(ler.result().pagination(), CatalogPagination(3, 25, 60));

  const auto operations = parseFixture("list_operations.xml", MobileAction::listOperations);
  EXPECT_EQ(operations.operations(), std::vector<RecyclingOperation>{RecyclingOperation("R3", "Reciclagem de orgânicos")});
  EXPECT_EQ(operations.result().message(), std::nullopt);  // blank message

  const auto catalog = parseFixture("list_groups_and_flows.xml", MobileAction::listGroupsAndFlows);
  // All three CATALOG rows stay in catalogItems and are also split by CatalogType into two groups
  // and one flow.
  ASSERT_EQ(catalog.catalogItems().size(), 3u);
  ASSERT_EQ(catalog.groups().size(), 2u);
  EXPECT_EQ(catalog.groups()[1].code(), "G2");
  ASSERT_EQ(catalog.flows().size(), 1u);
  EXPECT_EQ(catalog.flows()[0].type(), CatalogType::flow);

  const auto authorized = parseFixture("list_authorized.xml", MobileAction::listAuthorized);
  ASSERT_EQ(authorized.authorizedContexts().size(), 2u);
  // Entries are dereferenced, so the context list holds pointer-like elements.
  const auto& first = *authorized.authorizedContexts()[0];
  const auto& second = *authorized.authorizedContexts()[1];
  EXPECT_EQ(first.sequence(), 1);
  EXPECT_EQ(first.profile(), AuthorizedProfile::producer);
  // A producer context has no FunctionCode, which comes back as nullopt.
  EXPECT_EQ(first.functionCode(), std::nullopt);
  EXPECT_EQ(second.contextId(), "5A1B2C3D-0000-4000-8000-00000000000B");  // case kept
  EXPECT_TRUE(second.isTransporterManager());

  // A refusal answer from the service parses without error: success is false, the code is kept and
  // no contexts are produced.
  const auto refused = parseFixture("list_authorized_refused.xml", MobileAction::listAuthorized);
  EXPECT_FALSE(refused.result().success());
  EXPECT_EQ(refused.result().code(), "SESSION_EXPIRED");
  EXPECT_TRUE(refused.authorizedContexts().empty());
}

// Success is matched here without regard to case ("TRUE"), ItemCount may be absent for
// validateSession, and 2024-02-29 is a valid leap-day timestamp.
TEST(DatasetParserTest, ValidateSessionWithoutItemCountAndCompany) {
  const auto accepted =
      parse(dataset({{{"RecordType", "RESULT"}, {"Success", "TRUE"}, {"Code", "OK"},
                      {"LegacyExpiryRuleHours", "1"}, {"CompanyCode", "A"},
                      {"LastActivityAt", "2024-02-29T23:59:59"}}}),
            MobileAction::validateSession);
  EXPECT_TRUE(accepted.result().success());
  // A failed validation that lacks CompanyCode and LastActivityAt still parses and still yields a
  // session validation, with the company left empty.
  const auto failed = parse(dataset({{{"RecordType", "RESULT"}, {"Success", "false"},
                                      {"Code", "SESSION_EXPIRED"}, {"LegacyExpiryRuleHours", "8"}}}),
                            MobileAction::validateSession);
  ASSERT_TRUE(failed.result().sessionValidation());
  EXPECT_EQ(failed.result().sessionValidation()->companyCode(), std::nullopt);
}

TEST(DatasetParserTest, AcceptsLenientStructure) {
  // Comments, instructions, blank text, an ordinary root attribute, unsorted
  // item sequences and a declaration are all fine for the general parser.
  const std::string text =
      "<?xml version=\"1.0\"?><!--top--><Message a=\"1\">\n <?pi x?><Empresa><!--c-->"
      "<RecordType>RESULT</RecordType><Success>True</Success><Code>OK</Code><ItemCount>2</ItemCount>"
      "</Empresa><Empresa><RecordType>STATE</RecordType><Sequence>2</Sequence><Success>1</Success>"
      "<Code>OK</Code><StateCode> B </StateCode><Description> d<!--x--><![CDATA[e ]]></Description><IsOpen>0</IsOpen>"
      "<IsFinal>1</IsFinal></Empresa><Empresa><RecordType>STATE</RecordType><Sequence>1</Sequence>"
      "<Success>1</Success><Code>OK</Code><StateCode>A</StateCode><Description>d</Description>"
      "<IsOpen>0</IsOpen><IsFinal>1</IsFinal></Empresa></Message>";
  // The RESULT row declares ItemCount 2 and two STATE rows follow with sequences 2 then 1, so
  // distinct but unsorted sequences pass, and "True" and "1" both read as true.
  const auto parsed = parse(text, MobileAction::listStates);
  ASSERT_EQ(parsed.states().size(), 2u);
  EXPECT_EQ(parsed.states()[0].code(), "B");  // document order, trimmed
  EXPECT_EQ(parsed.states()[0].description(), "de");  // text and CDATA joined, then trimmed
}

TEST(DatasetParserTest, LerPagingEdges) {
  // Beyond the last page: no items.
  const auto beyond = parse(dataset({with(kLerResult, {{"ItemCount", "0"}, {"Page", "4"},
                                                        {"TotalRecords", "60"}})}),
                            MobileAction::listLerCodes);
  // Page 4 of size 25 starts after 3 × 25 = 75 records, beyond the 60 in total, so ItemCount 0
  // with no items is consistent.
  EXPECT_TRUE(beyond.lerCodes().empty());
  // A failure answer still carries its validated paging, without count rules.
  const auto failed = parse(dataset({with(kLerResult, {{"Success", "false"}, {"Code", "X"},
                                                        {"ItemCount", "0"}, {"Page", "2"},
                                                        {"TotalRecords", "500"}})}),
                            MobileAction::listLerCodes);
  // A failed answer keeps its paging as sent, total 500 included, although ItemCount 0 would not
  // fill page 2 of a successful answer.
  EXPECT_EQ(failed.result().pagination(), CatalogPagination(2, 25, 500));
}

TEST(DatasetParserTest, RefusesDocumentsAndFrames) {
  // A comment of 2097152 characters makes the text long enough to be refused with datasetLimit.
  const std::string big = "<Message><!--" + std::string(2097152, 'x') + "--></Message>";
  // Guide actions are refused by this parser even for a valid result row. A DOCTYPE, and even a
  // lower-case "<!entity" inside a comment, is refused as datasetDtd. Only unbalanced markup is an
  // XML error; every other case is a contract refusal. Namespaces and prefixes on the root, rows,
  // attributes or nested elements are structure faults, while text or CDATA directly under Message
  // or a row, and rows not named Empresa, are row faults. Exactly one row must carry RecordType
  // RESULT, matched with case, and every row needs a non-blank RecordType.
  runRefusals({
      {"guide list action", MobileAction::listGuides, dataset({kResult}), contract(Code::datasetStructureInvalid)},
      {"guide detail action", MobileAction::getGuide, dataset({kResult}), contract(Code::datasetStructureInvalid)},
      {"too long", MobileAction::listStates, big, contract(Code::datasetLimit)},
      {"doctype", MobileAction::listStates, "<!DOCTYPE Message><Message/>", contract(Code::datasetDtd)},
      {"entity in lower case", MobileAction::listStates, "<Message><!-- <!entity --></Message>", contract(Code::datasetDtd)},
      {"malformed", MobileAction::listStates, "<Message><Empresa></Message>",
       Refusal{DatasetParseError::xml, DatasetDiagnostic(Code::datasetXml)}},
      {"wrong root", MobileAction::listStates, "<Root/>", contract(Code::datasetStructureInvalid)},
      {"prefixed root", MobileAction::listStates, "<m:Message xmlns:m=\"urn:m\"/>", contract(Code::datasetStructureInvalid)},
      {"empty xmlns on root", MobileAction::listStates, "<Message xmlns=\"\">" + testing::row(kResult) + "</Message>",
       contract(Code::datasetStructureInvalid)},
      {"namespaced row", MobileAction::listStates, "<Message><Empresa xmlns=\"urn:x\"/></Message>",
       contract(Code::datasetStructureInvalid)},
      {"prefixed attribute", MobileAction::listStates, "<Message><Empresa xml:lang=\"pt\"/></Message>",
       contract(Code::datasetStructureInvalid)},
      {"text in root", MobileAction::listStates, "<Message>x" + testing::row(kResult) + "</Message>",
       contract(Code::rowStructureInvalid)},
      // A foreign name anywhere comes before every fault met earlier in the rows.
      {"prefixed field after text in root", MobileAction::listStates,
       "<Message>x<Empresa><p:Code xmlns:p=\"urn:p\"/></Empresa></Message>", contract(Code::datasetStructureInvalid)},
      {"prefixed attribute after a repeated field", MobileAction::listStates,
       "<Message><Empresa><Page>1</Page><Page>1</Page></Empresa><Empresa xml:lang=\"pt\"/></Message>",
       contract(Code::datasetStructureInvalid)},
      {"namespace below a field with an element", MobileAction::listStates,
       "<Message><Empresa><Code><b><c xmlns=\"urn:c\"/></b></Code></Empresa></Message>",
       contract(Code::datasetStructureInvalid)},
      {"cdata in row", MobileAction::listStates, "<Message><Empresa><![CDATA[x]]></Empresa></Message>",
       contract(Code::rowStructureInvalid)},
      {"other row name", MobileAction::listStates, "<Message><Row/></Message>", contract(Code::rowStructureInvalid)},
      {"field with element", MobileAction::listStates, "<Message><Empresa><Code><b/></Code></Empresa></Message>",
       contract(Code::fieldStructureInvalid, {F::code})},
      {"repeated field", MobileAction::listStates, "<Message><Empresa><Page>1</Page><Page>1</Page></Empresa></Message>",
       contract(Code::fieldStructureInvalid, {F::page})},
      {"row without type", MobileAction::listStates, dataset({kResult, with(kState, {{"RecordType", std::nullopt}})}),
       contract(Code::recordTypeInvalid, {F::recordType})},
      {"empty type", MobileAction::listStates, dataset({kResult, with(kState, {{"RecordType", " "}})}),
       contract(Code::recordTypeInvalid, {F::recordType})},
      {"no result", MobileAction::listStates, dataset({kState}), contract(Code::resultCardinalityInvalid, {F::recordType})},
      {"two results", MobileAction::listStates, dataset({kResult, kResult}),
       contract(Code::resultCardinalityInvalid, {F::recordType})},
      {"result type in lower case", MobileAction::listStates, dataset({with(kResult, {{"RecordType", "result"}})}),
       contract(Code::resultCardinalityInvalid, {F::recordType})},
  });
}

// On a result row, Sequence 1 is refused while absent or 0 passes, a letter is no number and an
// empty value is refused. Success must be present and a recognised boolean ("yes" is not), and
// Code not empty. ItemCount is required for list actions and may not be empty even where optional.
// It must fit a signed 64-bit number, since 9223372036854775808 is one past the largest, must not
// be negative and must equal the item rows. A failure answer, or an action that takes no items,
// may not be followed by item rows.
TEST(DatasetParserTest, RefusesResultRows) {
  runRefusals({
      {"sequence 1", MobileAction::listStates, dataset({with(kResult, {{"Sequence", "1"}}), kState}),
       contract(Code::resultSequenceInvalid, {F::sequence})},
      {"sequence letter", MobileAction::listStates, dataset({with(kResult, {{"Sequence", "a"}}), kState}),
       contract(Code::invalidNumber, {F::sequence})},
      {"sequence empty", MobileAction::listStates, dataset({with(kResult, {{"Sequence", ""}}), kState}),
       contract(Code::resultFieldEmpty, {F::sequence})},
      {"success missing", MobileAction::listStates, dataset({with(kResult, {{"Success", std::nullopt}}), kState}),
       contract(Code::resultFieldMissing, {F::success})},
      {"success yes", MobileAction::listStates, dataset({with(kResult, {{"Success", "yes"}}), kState}),
       contract(Code::invalidBoolean, {F::success})},
      {"code empty", MobileAction::listStates, dataset({with(kResult, {{"Code", ""}}), kState}),
       contract(Code::resultFieldEmpty, {F::code})},
      {"item count missing", MobileAction::listStates, dataset({with(kResult, {{"ItemCount", std::nullopt}})}),
       contract(Code::resultFieldMissing, {F::itemCount})},
      {"item count empty where optional", MobileAction::validateSession,
       dataset({with(kValidation, {{"ItemCount", ""}})}), contract(Code::resultFieldEmpty, {F::itemCount})},
      {"item count overflow", MobileAction::listStates,
       dataset({with(kResult, {{"ItemCount", "9223372036854775808"}})}), contract(Code::invalidNumber, {F::itemCount})},
      {"item count negative", MobileAction::listStates, dataset({with(kResult, {{"ItemCount", "-1"}})}),
       contract(Code::itemCountInvalid, {F::itemCount})},
      {"failure with an item", MobileAction::listStates,
       dataset({with(kResult, {{"Success", "false"}, {"ItemCount", "7"}}), kState}),
       contract(Code::errorWithItems, {F::success})},
      {"item where none expected", MobileAction::validateSession, dataset({kValidation, kState}),
       contract(Code::errorWithItems, {F::success})},
      {"count mismatch", MobileAction::listStates, dataset({with(kResult, {{"ItemCount", "2"}}), kState}),
       contract(Code::itemCountMismatch, {F::itemCount})},
  });
}

// The item RecordType must match the action, so a LER row in a state list is refused. Sequence
// must be present, not 0 and unique, Success must be true, and Code must be present and not blank
// after trimming, as " \n" shows. Per-type fields are required too, such as a company's name,
// blamed on F::other, or an operation code, and CatalogType is matched with case.
TEST(DatasetParserTest, RefusesItems) {
  runRefusals({
      {"wrong item type", MobileAction::listStates, dataset({kResult, with(kState, {{"RecordType", "LER"}})}),
       contract(Code::recordTypeInvalid, {F::recordType})},
      {"sequence missing", MobileAction::listStates, dataset({kResult, with(kState, {{"Sequence", std::nullopt}})}),
       contract(Code::itemFieldMissing, {F::sequence})},
      {"sequence zero", MobileAction::listStates, dataset({kResult, with(kState, {{"Sequence", "0"}})}),
       contract(Code::itemSequenceInvalid, {F::sequence})},
      {"sequence repeated", MobileAction::listStates,
       dataset({with(kResult, {{"ItemCount", "2"}}), kState, kState}), contract(Code::itemSequenceInvalid, {F::sequence})},
      {"item success false", MobileAction::listStates, dataset({kResult, with(kState, {{"Success", "false"}})}),
       contract(Code::itemSuccessInvalid, {F::success})},
      {"item code missing", MobileAction::listStates, dataset({kResult, with(kState, {{"Code", std::nullopt}})}),
       contract(Code::itemFieldMissing, {F::code})},
      {"item code blank", MobileAction::listStates, dataset({kResult, with(kState, {{"Code", " \n"}})}),
       contract(Code::itemFieldEmpty, {F::code})},
      {"state description empty", MobileAction::listStates, dataset({kResult, with(kState, {{"Description", ""}})}),
       contract(Code::itemFieldEmpty, {F::description})},
      {"state open malformed", MobileAction::listStates, dataset({kResult, with(kState, {{"IsOpen", "2"}})}),
       contract(Code::invalidBoolean, {F::isOpen})},
      {"company name missing", MobileAction::listCompanies,
       dataset({kResult, {{"RecordType", "COMPANY"}, {"Sequence", "1"}, {"Success", "1"}, {"Code", "OK"}, {"CompanyCode", "A"}}}),
       contract(Code::itemFieldMissing, {F::other})},
      {"operation code missing", MobileAction::listOperations,
       dataset({kResult, {{"RecordType", "OPERATION"}, {"Sequence", "1"}, {"Success", "1"}, {"Code", "OK"}, {"Description", "d"}}}),
       contract(Code::itemFieldMissing, {F::operationCode})},
      {"catalog type lower case", MobileAction::listGroupsAndFlows,
       dataset({kResult, {{"RecordType", "CATALOG"}, {"Sequence", "1"}, {"Success", "1"}, {"Code", "OK"},
                          {"CatalogType", "group"}, {"CatalogCode", "G"}, {"Description", "d"}}}),
       contract(Code::recordTypeInvalid, {F::catalogType})},
  });
}

// LastActivityAt, CompanyCode on success and LegacyExpiryRuleHours are required, and zero hours
// are an invalid number. Timestamps need a full date and time: 2023-02-29 is refused because 2023
// is not a leap year, and hour 24 is refused. An optional StartedAt is checked when present,
// refusing eight fraction digits or a bare date. All of these blame F::other.
TEST(DatasetParserTest, RefusesSessionValidation) {
  runRefusals({
      {"no last activity", MobileAction::validateSession, dataset({with(kValidation, {{"LastActivityAt", std::nullopt}})}),
       contract(Code::resultFieldMissing, {F::other})},
      {"no company on success", MobileAction::validateSession, dataset({with(kValidation, {{"CompanyCode", std::nullopt}})}),
       contract(Code::resultFieldMissing, {F::other})},
      {"hours zero", MobileAction::validateSession, dataset({with(kValidation, {{"LegacyExpiryRuleHours", "0"}})}),
       contract(Code::invalidNumber, {F::other})},
      {"hours missing", MobileAction::validateSession,
       dataset({with(kValidation, {{"LegacyExpiryRuleHours", std::nullopt}})}), contract(Code::resultFieldMissing, {F::other})},
      {"30 February", MobileAction::validateSession, dataset({with(kValidation, {{"LastActivityAt", "2023-02-29T00:00:00"}})}),
       contract(Code::invalidDate, {F::other})},
      {"hour 24", MobileAction::validateSession, dataset({with(kValidation, {{"StartedAt", "2024-01-01T24:00:00"}})}),
       contract(Code::invalidDate, {F::other})},
      {"eight fraction digits", MobileAction::validateSession,
       dataset({with(kValidation, {{"StartedAt", "2024-01-01T00:00:00.12345678"}})}), contract(Code::invalidDate, {F::other})},
      {"date only", MobileAction::validateSession, dataset({with(kValidation, {{"StartedAt", "2024-01-01"}})}),
       contract(Code::invalidDate, {F::other})},
  });
}

TEST(DatasetParserTest, RefusesLerPaging) {
  // Puts the result row before the item rows; items is taken by value, so the insert leaves the
  // caller's vector alone.
  const auto ler = [](const Fields& result, std::vector<Fields> items = {}) {
    items.insert(items.begin(), result);
    return dataset(items);
  };
  // Paging fields must be present and non-empty, and page or page size 0 is out of range even on a
  // failure answer. Page 1000001 with size 201 blames page and pageSize only, not the TotalRecords
  // of -1. One item against TotalRecords 0 is too many. With TotalRecords 2 and size 25, page 1
  // should hold 2 items, so a single item is short. Page 2 of size 1 holds only record 2, so an
  // item with Sequence 1 is off the page.
  runRefusals({
      {"page missing", MobileAction::listLerCodes, ler(with(kLerResult, {{"Page", std::nullopt}}), {kLer}),
       contract(Code::paginationFieldMissing, {F::page})},
      {"page size empty", MobileAction::listLerCodes, ler(with(kLerResult, {{"PageSize", ""}}), {kLer}),
       contract(Code::paginationFieldEmpty, {F::pageSize})},
      {"page size zero", MobileAction::listLerCodes, ler(with(kLerResult, {{"PageSize", "0"}, {"ItemCount", "0"}})),
       contract(Code::paginationRangeInvalid, {F::pageSize})},
      {"page size zero with items", MobileAction::listLerCodes,
       ler(with(kLerResult, {{"PageSize", "0"}, {"ItemCount", "1"}}), {kLer}),
       contract(Code::paginationRangeInvalid, {F::pageSize, F::itemCount})},
      {"every range broken", MobileAction::listLerCodes,
       ler(with(kLerResult, {{"Page", "1000001"}, {"PageSize", "201"}, {"TotalRecords", "-1"}, {"ItemCount", "0"}})),
       contract(Code::paginationRangeInvalid, {F::page, F::pageSize})},
      {"more items than records", MobileAction::listLerCodes, ler(with(kLerResult, {{"TotalRecords", "0"}}), {kLer}),
       contract(Code::paginationRangeInvalid, {F::itemCount})},
      {"ranges checked on failure", MobileAction::listLerCodes,
       ler(with(kLerResult, {{"Success", "false"}, {"ItemCount", "0"}, {"Page", "0"}})),
       contract(Code::paginationRangeInvalid, {F::page})},
      {"short page", MobileAction::listLerCodes, ler(with(kLerResult, {{"TotalRecords", "2"}}), {kLer}),
       contract(Code::pageItemCountMismatch, {F::itemCount})},
      {"sequence off the page", MobileAction::listLerCodes,
       ler(with(kLerResult, {{"Page", "2"}, {"PageSize", "1"}, {"TotalRecords", "2"}}), {kLer}),
       contract(Code::lerSequenceMismatch, {F::sequence})},
  });
}

TEST(DatasetParserTest, RefusesAuthorizedContexts) {
  // Same layout as the LER helper, but items has no default.
  const auto auth = [](const Fields& result, std::vector<Fields> items) {
    items.insert(items.begin(), result);
    return dataset(items);
  };
  // kAuthResult followed by one kContext altered by changes, where a nullopt value drops that
  // field.
  const auto withContext = [&](const Fields& changes) { return auth(kAuthResult, {with(kContext, changes)}); };
  // 256 characters are too many for Message; the cases below also refuse a 51-character Code and a
  // 101-character ProfileDescription.
  const std::string longMessage(256, 'm');
  // listAuthorized refuses attributes on the root, rows or fields, and any field outside its
  // contract, context fields on the result included. substr(9) drops the row's leading "<Empresa>"
  // so the tag with the attribute replaces it. Success needs Code OK, and a failure may not use
  // OK. A ContextId must be hyphenated, not all zeros and unique ignoring case. ProfileCode is
  // matched with case, and RoleCode must belong to the profile. Transporters need a FunctionCode
  // and producers may not be MANAGER. RequiresEntity must be true here, item Code must be OK, and
  // sequences may not skip.
  runRefusals({
      {"row attribute", MobileAction::listAuthorized,
       "<Message><Empresa a=\"1\">" + testing::row(kAuthResult).substr(9) + "</Message>",
       contract(Code::fieldStructureInvalid)},
      {"field attribute", MobileAction::listAuthorized,
       "<Message><Empresa><RecordType a=\"1\">RESULT</RecordType></Empresa></Message>",
       contract(Code::fieldStructureInvalid)},
      {"unknown field", MobileAction::listAuthorized, withContext({{"CompanyCode", "A"}}),
       contract(Code::fieldStructureInvalid, {F::other})},
      {"root attribute", MobileAction::listAuthorized,
       "<Message a=\"1\">" + testing::row(kAuthResult) + testing::row(kContext) + "</Message>",
       contract(Code::fieldStructureInvalid)},
      {"message missing", MobileAction::listAuthorized, auth(with(kAuthResult, {{"Message", std::nullopt}}), {kContext}),
       contract(Code::resultFieldMissing, {F::message})},
      {"message too long", MobileAction::listAuthorized, auth(with(kAuthResult, {{"Message", longMessage}}), {kContext}),
       contract(Code::fieldStructureInvalid)},
      {"code too long", MobileAction::listAuthorized,
       auth(with(kAuthResult, {{"Success", "false"}, {"Code", std::string(51, 'C')}, {"ItemCount", "0"}}), {}),
       contract(Code::fieldStructureInvalid)},
      {"result sequence absent", MobileAction::listAuthorized,
       auth(with(kAuthResult, {{"Sequence", std::nullopt}}), {kContext}), contract(Code::resultSequenceInvalid)},
      {"success without OK", MobileAction::listAuthorized, auth(with(kAuthResult, {{"Code", "DONE"}}), {kContext}),
       contract(Code::resultFieldEmpty)},
      {"unknown refusal code", MobileAction::listAuthorized,
       auth(with(kAuthResult, {{"Success", "false"}, {"Code", "OK"}, {"ItemCount", "0"}}), {}),
       contract(Code::resultFieldEmpty)},
      {"context fields on result", MobileAction::listAuthorized,
       auth(with(kAuthResult, {{"RoleCode", "P"}}), {kContext}), contract(Code::fieldStructureInvalid)},
      {"context id missing", MobileAction::listAuthorized, withContext({{"ContextId", std::nullopt}}),
       contract(Code::itemFieldMissing, {F::other})},
      {"context id malformed", MobileAction::listAuthorized, withContext({{"ContextId", "5a1b2c3d00004000800000000000000a"}}),
       contract(Code::itemFieldEmpty)},
      {"context id zero", MobileAction::listAuthorized, withContext({{"ContextId", "00000000-0000-0000-0000-000000000000"}}),
       contract(Code::itemFieldEmpty)},
      {"context id repeated in other case", MobileAction::listAuthorized,
       auth(with(kAuthResult, {{"ItemCount", "2"}}),
            {kContext, with(kContext, {{"Sequence", "2"}, {"ContextId", "5A1B2C3D-0000-4000-8000-00000000000A"}})}),
       contract(Code::itemFieldEmpty)},
      {"profile unknown", MobileAction::listAuthorized, withContext({{"ProfileCode", "Producer"}}),
       contract(Code::recordTypeInvalid)},
      {"transporter without function", MobileAction::listAuthorized,
       withContext({{"ProfileCode", "TRANSPORTER"}, {"RoleCode", "T"}}), contract(Code::fieldStructureInvalid, {F::functionCode})},
      {"producer manager", MobileAction::listAuthorized, withContext({{"FunctionCode", "MANAGER"}}),
       contract(Code::fieldStructureInvalid, {F::functionCode})},
      {"description missing", MobileAction::listAuthorized, withContext({{"ProfileDescription", std::nullopt}}),
       contract(Code::itemFieldMissing, {F::other})},
      {"description too long", MobileAction::listAuthorized, withContext({{"ProfileDescription", std::string(101, 'd')}}),
       contract(Code::fieldStructureInvalid)},
      {"role of another profile", MobileAction::listAuthorized, withContext({{"RoleCode", "D"}}),
       contract(Code::fieldStructureInvalid)},
      {"entity not required", MobileAction::listAuthorized, withContext({{"RequiresEntity", "false"}}),
       contract(Code::fieldStructureInvalid)},
      {"entity malformed", MobileAction::listAuthorized, withContext({{"RequiresEntity", "sim"}}),
       contract(Code::invalidBoolean, {F::other})},
      {"item code not OK", MobileAction::listAuthorized, withContext({{"Code", "WARN"}}),
       contract(Code::fieldStructureInvalid)},
      {"entity name given", MobileAction::listAuthorized, withContext({{"EntityDisplayName", "X"}}),
       contract(Code::fieldStructureInvalid)},
      {"sequences with a gap", MobileAction::listAuthorized,
       auth(with(kAuthResult, {{"ItemCount", "2"}}),
            {kContext, with(kContext, {{"Sequence", "3"}, {"ContextId", "5a1b2c3d-0000-4000-8000-00000000000b"}})}),
       contract(Code::itemSequenceInvalid)},
  });
}

// The exception text follows the error kind: truncated XML gives the unreadable-XML message and a
// wrong root gives the contract message.
TEST(DatasetParserTest, ExceptionDescriptions) {
  try {
    parse("<Message>", MobileAction::listStates);
    FAIL();
  } catch (const DatasetParseException& e) {
    EXPECT_STREQ(e.what(), "Não foi possível interpretar o XML recebido.");
  }
  try {
    parse("<Root/>", MobileAction::listStates);
    FAIL();
  } catch (const DatasetParseException& e) {
    EXPECT_STREQ(e.what(), "A resposta não corresponde ao contrato esperado.");
  }
}

// Each fixture, with its own action, goes to expectRobust together with a callback that parses any
// text it is given under that action.
TEST(DatasetParserTest, MalformedInputNeverEscapesAsAnotherError) {
  for (const auto& [file, action] : std::vector<std::pair<const char*, MobileAction>>{
           {"list_authorized.xml", MobileAction::listAuthorized},
           {"list_ler_codes_page3.xml", MobileAction::listLerCodes},
           {"validate_session.xml", MobileAction::validateSession}}) {
    testing::expectRobust(testing::readFixture(std::string("core/xml/fixtures/") + file),
                          [action](const std::string& text) { parse(text, action); });
  }
}

}  // namespace
}  // namespace vdl
