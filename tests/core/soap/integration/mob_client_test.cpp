// MobClient over real HTTPS on loopback: the whole sequence from the selected
// company access to the parsed dataset, and the client's own refusals.

#include "core/soap/mob_client.h"

#include <gtest/gtest.h>

#include "build_config.h"
#include "core/soap/soap_namespaces.h"
#include "core/xml/xml_document.h"
#include "features/auth/access_configuration.h"
#include "support/scripted_https_server.h"
#include "toolkit/core/task.h"

namespace vdl {
namespace {

using Stage = AuthDiagnosticStage;
using Category = AuthDiagnosticCategory;
using Code = AuthDiagnosticCode;
using test::ScriptedHttpsServer;

// The session stored with the selected access; the first test checks that it is sent as the first
// child of the Mob element.
const std::string kSession = "9B2C1E7A-0D4F-4C1E-8A55-1F0E2D3C4B5A";

// Wraps a dataset as escaped XML text inside MobResult of a SOAP MobResponse, so the dataset
// travels as a string, not as child elements.
std::string answer(const std::string& dataset) {
  return "<soap:Envelope xmlns:soap=\"" + std::string(soap::kEnvelopeNamespace) + "\"><soap:Body><MobResponse xmlns=\"" +
         soap::kServiceNamespace + "\"><MobResult>" + xml::escapeText(dataset) +
         "</MobResult></MobResponse></soap:Body></soap:Envelope>";
}

// A dataset with only its RESULT record, holding the chosen success flag and code and no items.
std::string resultOnly(bool success, const std::string& code) {
  return "<Message><Empresa><RecordType>RESULT</RecordType><Sequence>0</Sequence><Success>" + std::string(success ? "true" : "false") +
         "</Success><Code>" + code + "</Code><Message>m</Message><ItemCount>0</ItemCount></Empresa></Message>";
}

// Gives the same ComId on every call, so a test can hand MobClient a chosen identifier.
class FixedComIds : public SecureComIdGenerator {
 public:
  explicit FixedComIds(std::string id) : _id(std::move(id)) {}
  std::string next() const override { return _id; }

 private:
  std::string _id;
};

class MobClientTest : public testing::Test {
 protected:
  // Every test starts with one company access selected, holding kSession; tests that need no
  // selection clear the store first.
  MobClientTest() {
    store.select(std::make_shared<const AccessContext>("500123", "Empresa", std::nullopt, std::nullopt, kSession, 7,
                                                       "ana"));
  }

  // Builds a new MobClient for each call over the shared store and a transport trusting the
  // build's extra CA. On success it returns nullopt and sets dataset; a MobException gives its
  // kind. dataset is not reset, so a failed call leaves any earlier dataset in place.
  std::optional<MobFailureKind> call(MobileAction action, MobCallParameters parameters = {},
                                     std::shared_ptr<const SecureComIdGenerator> ids = nullptr) {
    MobClient client(store,
                     SoapMobTransport(AccessConfiguration(server.url(), build::kExtraCaFile), MobResponseParser()),
                     ids ? ids : std::make_shared<SecureComIdGenerator>());
    try {
      // Any exception other than MobException leaves this function and fails the test.
      dataset.emplace(tk::runUntilComplete(client.call(action, parameters, trace)));
      return std::nullopt;
    } catch (const MobException& error) {
      return error.kind();
    }
  }

  void expectRecord(Stage stage, Category category, Code code) {
    EXPECT_EQ(trace->stage(), stage);
    EXPECT_EQ(trace->category(), category);
    EXPECT_EQ(trace->code(), code);
  }

  ScriptedHttpsServer server;
  MemorySessionStore store;
  std::shared_ptr<AuthDiagnostic> trace = std::make_shared<AuthDiagnostic>();
  std::optional<ParsedDataset> dataset;
};

TEST_F(MobClientTest, SendsTheJobWithTheSelectedSessionAndReturnsTheDataset) {
  server.reply({.body = answer(
                    "<Message><Empresa><RecordType>RESULT</RecordType><Success>true</Success><Code>OK</Code>"
                    "<ItemCount>0</ItemCount><Page>1</Page><PageSize>25</PageSize><TotalRecords>0</TotalRecords>"
                    "</Empresa></Message>")});
  // The search " 17 " goes out as "17", so the job sends it trimmed.
  EXPECT_EQ(call(MobileAction::listLerCodes, {.page = 1, .pageSize = 25, .search = " 17 "}), std::nullopt);
  ASSERT_TRUE(dataset.has_value());
  EXPECT_EQ(trace->code(), Code::mobDatasetOk);

  // The request is parsed with a 1 << 20 byte limit. The path is envelope, then its first child,
  // then that child's first child, the Mob element, which holds the session first and the job
  // wrapper second.
  const xml::Document sent = xml::parse(server.requests().at(0).body, 1 << 20);
  const xmlNode* mob = xml::childElements(xml::childElements(sent.root()).at(0)).at(0);
  EXPECT_EQ(xml::textContent(xml::childElements(mob).at(0)), kSession);
  const xmlNode* job = xml::childElements(xml::childElements(mob).at(1)).at(0);
  const std::string comId = *xml::attribute(job, "ComId");
  // A canonical identifier is 36 characters in groups of 8-4-4-4-12, so index 14 (8 + 1 + 4 + 1)
  // is the version digit, which must be 4.
  EXPECT_EQ(comId.size(), 36u);
  EXPECT_EQ(comId[14], '4');
  std::vector<std::string> fields;
  for (const xmlNode* field : xml::childElements(job)) fields.push_back(xml::textContent(field));
  // The job's fields in order: the action name, the search, the page and the page size.
  EXPECT_EQ(fields, (std::vector<std::string>{"Vdl.Catalog.ListLerCodes", "17", "1", "25"}));
}

TEST_F(MobClientTest, AnUnsuccessfulResultIsABusinessFailureExceptForAuthorizedContexts) {
  server.reply({.body = answer(resultOnly(false, "SESSION_EXPIRED"))});
  EXPECT_EQ(call(MobileAction::listStates), MobFailureKind::business);
  expectRecord(Stage::sessionValidation, Category::business, Code::mobBusinessFailure);

  // A fresh trace keeps the second call's record apart from the first one's.
  trace = std::make_shared<AuthDiagnostic>();
  EXPECT_EQ(call(MobileAction::listAuthorized), std::nullopt);
  ASSERT_TRUE(dataset.has_value());
  EXPECT_EQ(dataset->result().code(), "SESSION_EXPIRED");
  // For listAuthorized the same unsuccessful RESULT comes back as a dataset instead of an
  // exception.
  EXPECT_FALSE(dataset->result().success());
}

TEST_F(MobClientTest, RefusesBeforeAnyTrafficWhenNothingUsableIsThere) {
  // No company selected.
  store.clear();
  EXPECT_EQ(call(MobileAction::listStates), MobFailureKind::sessionMissing);
  expectRecord(Stage::sessionValidation, Category::context, Code::mobContextMissing);
  // No request reaches the server: the missing selection is refused before any connection.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(MobClientTest, RefusesMalformedComIdsAndInvalidParameters) {
  // Each identifier is rejected: one is not in identifier form, one has version digit 1, one has
  // version 4 but a fourth group starting with 7, and one is empty.
  for (const std::string id : {"not-a-uuid", "3f2504e0-4f89-11d3-9a0c-0305e82c3301",
                               "3f2504e0-4f89-41d3-7a0c-0305e82c3301", ""}) {
    trace = std::make_shared<AuthDiagnostic>();
    EXPECT_EQ(call(MobileAction::listStates, {}, std::make_shared<FixedComIds>(id)), MobFailureKind::contract) << id;
    expectRecord(Stage::sessionValidation, Category::contract, Code::mobUnexpected);
  }
  // Upper-case hexadecimal is a valid version 4 identifier.
  server.reply({.body = answer(resultOnly(true, "OK"))});
  EXPECT_EQ(call(MobileAction::listStates, {}, std::make_shared<FixedComIds>("3F2504E0-4F89-41D3-BA0C-0305E82C3301")),
            std::nullopt);

  trace = std::make_shared<AuthDiagnostic>();
  // A page without the other paging fields is refused under the unexpected category, unlike the
  // contract category of the ComId refusals.
  EXPECT_EQ(call(MobileAction::listStates, {.page = 1}), MobFailureKind::contract);
  expectRecord(Stage::sessionValidation, Category::unexpected, Code::mobUnexpected);
  // Only the call with the upper-case identifier reached the server.
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace vdl
