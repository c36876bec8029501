/*
 * Exercises MobEnvelopeBuilder::shared().build(job, session), which wraps a job XML string in a
 * compact SOAP envelope. In that envelope a Mob element in the service namespace carries the
 * session and then the job. Jobs come from MobileJobBuilder or are written by hand, and each built
 * envelope is parsed back with the xml helpers to see where every element lands. The session is
 * checked before the job, so a bad session yields sessionMissing even for text that is not a job.
 * After that the job is validated again, and anything that differs from what the builder produces
 * is refused as contract.
 */
#include "core/soap/mob_envelope_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "core/soap/mob_exception.h"
#include "core/soap/soap_namespaces.h"
#include "model/text/text_rules.h"
#include "core/xml/mobile_job_builder.h"
#include "core/xml/xml_document.h"

namespace vdl {
namespace {

// A well-formed session; tests pad or alter it to probe the session check.
const std::string kSession = "9b2c1e7a-0d4f-4c1e-8a55-1f0e2d3c4b5a";
const std::string kContext = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

// nullopt means build returned an envelope; exceptions other than MobException are not caught here
// and fail the test as errors.
std::optional<MobFailureKind> failureOf(const std::string& job, const std::string& session = kSession) {
  try {
    MobEnvelopeBuilder::shared().build(job, session);
    return std::nullopt;
  } catch (const MobException& error) {
    return error.kind();
  }
}

TEST(MobEnvelopeBuilderTest, WrapsTheJobCompactlyWithTheSessionAsGiven) {
  const std::string job = MobileJobBuilder::shared().build(
      MobileAction::listGuides, "c-1", {.contextId = kContext, .stateCode = "A", .page = 2});
  // The session is embedded exactly as given, spaces included, even though validation tolerates
  // surrounding whitespace.
  const std::string session = " " + kSession + " ";
  // The job root gains xmlns="" so its fields do not inherit the service namespace declared on
  // Mob. The rest of the job, here page 2 with the default PageSize 25, is copied with no
  // whitespace between elements.
  EXPECT_EQ(MobEnvelopeBuilder::shared().build(job, session),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
            "envelope/\"><soap:Body><Mob xmlns=\"" + std::string(soap::kServiceNamespace) +
                "\"><Session> " + kSession + " </Session><job><xml ComId=\"c-1\" xmlns=\"\"><Action>Vdl.Guide.List"
                "</Action><ContextId>" + kContext + "</ContextId><StateCode>A</StateCode><Page>2</Page><PageSize>25"
                "</PageSize></xml></job></Mob></soap:Body></soap:Envelope>");
}

TEST(MobEnvelopeBuilderTest, EveryBuiltJobSurvivesReValidationAndLandsOutsideTheServiceNamespace) {
  // Each action gets the parameters it needs: a context for the guide actions and a search full of
  // markup characters for the LER codes, so escaping is tested wherever text is written.
  for (const MobileAction action : kMobileActions) {
    MobileJobParameters parameters;
    if (action == MobileAction::listGuides) parameters = {.contextId = kContext, .dateFrom = "2024-01-01"};
    if (action == MobileAction::getGuide) parameters = {.contextId = kContext, .guideId = 42};
    if (action == MobileAction::listLerCodes) parameters = {.search = " 17 & <x> "};
    // The ComId holds markup characters and a tab. A literal tab in an attribute would become a
    // space on parsing, so getting the tab back shows it was written as a character reference.
    const std::string job = MobileJobBuilder::shared().build(action, "com<&>\"\t", parameters);
    const std::string envelope = MobEnvelopeBuilder::shared().build(job, kSession);

    const xml::Document document = xml::parse(envelope, text::kDocumentLimit);
    // Envelope, then its first child Body, then Body's first child Mob.
    const xmlNode* mob = xml::childElements(xml::childElements(document.root()).at(0)).at(0);
    EXPECT_EQ(xml::namespaceUri(mob), soap::kServiceNamespace);
    // Index 1 because Session is Mob's first child element.
    const xmlNode* jobElement = xml::childElements(mob).at(1);
    EXPECT_EQ(xml::namespaceUri(jobElement), soap::kServiceNamespace);
    const xmlNode* root = xml::childElements(jobElement).at(0);
    // Empty URI: the job root is in no namespace, thanks to its xmlns="".
    EXPECT_EQ(xml::namespaceUri(root), "");
    EXPECT_EQ(xml::attribute(root, "ComId"), "com<&>\"\t") << wireName(action);
    // Every field of the job must also be in no namespace.
    for (const xmlNode* field : xml::childElements(root)) EXPECT_EQ(xml::namespaceUri(field), "");
    // What went out is again a valid job.
    EXPECT_EQ(xml::textContent(xml::childElements(root).at(0)), wireName(action));
  }
}

TEST(MobEnvelopeBuilderTest, RefusesUnusableSessionsBeforeLookingAtTheJob) {
  // Each of these sessions is refused. The job text is not a job at all, so getting sessionMissing
  // rather than contract shows the session is checked first.
  for (const std::string session : {"", "   ", "00000000-0000-0000-0000-000000000000",
                                    "9b2c1e7a0d4f4c1e8a551f0e2d3c4b5a", "9b2c1e7a-0d4f-4c1e-8a55-1f0e2d3c4b5g"}) {
    EXPECT_EQ(failureOf("not a job", session), MobFailureKind::sessionMissing) << session;
  }
  // Surrounding tabs and newlines are accepted, and the minimal Session.Validate job passes the
  // second validation.
  EXPECT_EQ(failureOf("<xml ComId=\"c\"><Action>Vdl.Session.Validate</Action></xml>", "\t" + kSession + "\n"),
            std::nullopt);
}

TEST(MobEnvelopeBuilderTest, ReValidationRefusesEveryStructuralDeviationAsContract) {
  const std::string ler = "<Action>Vdl.Catalog.ListLerCodes</Action>";
  const std::string guide = "<Action>Vdl.Guide.List</Action><ContextId>" + kContext + "</ContextId>";
  // Wraps fields in a root carrying only the required ComId attribute.
  const auto wrap = [](const std::string& inner) { return "<xml ComId=\"c\">" + inner + "</xml>"; };
  struct Case {
    const char* name;
    std::string job;
    bool accepted;
  };
  // Whitespace between elements, CDATA inside a field and an empty Search are accepted. Any node
  // outside fields is refused: a declaration, comment, processing instruction, DOCTYPE, or entity
  // text even inside a comment. So is every deviation in names, attributes, order, counts or
  // values, including a PageSize of 201 that the builder itself refuses.
  const std::vector<Case> cases = {
      {"whitespace between elements", "<xml ComId=\"c\">\n  " + ler + "\n  <Page>1</Page> <PageSize>2</PageSize>\n</xml>",
       true},
      {"CDATA field", wrap("<Action><![CDATA[Vdl.Session.Validate]]></Action>"), true},
      {"split text and CDATA", wrap("<Action>Vdl.Session.<![CDATA[Validate]]></Action>"), true},
      {"empty search", wrap(ler + "<Search/><Page>1</Page><PageSize>2</PageSize>"), true},
      {"XML declaration", "<?xml version=\"1.0\"?>" + wrap("<Action>Vdl.Session.Validate</Action>"), false},
      {"comment before root", "<!-- c -->" + wrap("<Action>Vdl.Session.Validate</Action>"), false},
      {"processing instruction after root", wrap("<Action>Vdl.Session.Validate</Action>") + "<?pi x?>", false},
      {"comment inside root", wrap("<!-- c --><Action>Vdl.Session.Validate</Action>"), false},
      {"text inside root", wrap("x<Action>Vdl.Session.Validate</Action>"), false},
      {"CDATA inside root", wrap("<![CDATA[ ]]><Action>Vdl.Session.Validate</Action>"), false},
      {"document type", "<!DOCTYPE xml>" + wrap("<Action>Vdl.Session.Validate</Action>"), false},
      {"entity declaration anywhere", wrap("<Action>Vdl.Session.Validate</Action>") + "<!-- <! ENTITY -->", false},
      {"not well-formed", "<xml ComId=\"c\"><Action>Vdl.Session.Validate</xml>", false},
      {"root named otherwise", "<job ComId=\"c\"><Action>Vdl.Session.Validate</Action></job>", false},
      {"root in a namespace", "<xml xmlns=\"urn:x\" ComId=\"c\"><Action>Vdl.Session.Validate</Action></xml>", false},
      {"root with empty xmlns", "<xml ComId=\"c\" xmlns=\"\"><Action>Vdl.Session.Validate</Action></xml>", false},
      {"root second attribute", "<xml ComId=\"c\" Id=\"1\"><Action>Vdl.Session.Validate</Action></xml>", false},
      {"root without ComId", "<xml Id=\"c\"><Action>Vdl.Session.Validate</Action></xml>", false},
      {"blank ComId", "<xml ComId=\" \"><Action>Vdl.Session.Validate</Action></xml>", false},
      {"no children", wrap(""), false},
      {"first child not Action", wrap("<Page>1</Page>" + ler), false},
      {"Action with attribute", wrap("<Action a=\"1\">Vdl.Session.Validate</Action>"), false},
      {"prefixed field", wrap("<p:Action xmlns:p=\"urn:p\">Vdl.Session.Validate</p:Action>"), false},
      {"nested element", wrap("<Action>Vdl.Session.Validate<b/></Action>"), false},
      {"comment in field", wrap("<Action>Vdl.Session.Validate<!-- c --></Action>"), false},
      {"unknown action", wrap("<Action>Vdl.Guide.Delete</Action>"), false},
      {"action padded", wrap("<Action> Vdl.Session.Validate</Action>"), false},
      {"extra element", wrap("<Action>Vdl.Session.Validate</Action><Page>1</Page>"), false},
      {"search after page", wrap(ler + "<Page>1</Page><Search>a</Search><PageSize>2</PageSize>"), false},
      {"ler without page", wrap(ler + "<PageSize>2</PageSize>"), false},
      {"two searches", wrap(ler + "<Search>a</Search><Search>b</Search><Page>1</Page><PageSize>2</PageSize>"), false},
      {"date to before date from",
       wrap(guide + "<DateTo>2024-05-02</DateTo><DateFrom>2024-05-01</DateFrom><Page>1</Page><PageSize>2</PageSize>"),
       false},
      {"page not an integer", wrap(ler + "<Page>one</Page><PageSize>2</PageSize>"), false},
      {"page padded", wrap(ler + "<Page> 1</Page><PageSize>2</PageSize>"), false},
      {"page out of 64-bit range", wrap(ler + "<Page>99999999999999999999</Page><PageSize>2</PageSize>"), false},
      {"values refused by the builder", wrap(ler + "<Page>1</Page><PageSize>201</PageSize>"), false},
      {"reversed dates in order", wrap(guide + "<DateFrom>2024-05-02</DateFrom><DateTo>2024-05-01</DateTo><Page>1"
                                               "</Page><PageSize>2</PageSize>"),
       false},
      {"above 64 KiB", wrap("<Action>Vdl.Session.Validate</Action>" + std::string(65536, ' ')), false},
      {"within 64 KiB",
       wrap("<Action>Vdl.Session.Validate</Action>" + std::string(65536 - wrap("").size() - 37, ' ')), true},
  };
  // The padded cases bracket the 64 KiB limit. wrap("") is 21 bytes and the Action element 37, so
  // 65536 - 21 - 37 = 65478 spaces make a job of exactly 65536 bytes, which is accepted. Padding
  // with 65536 spaces pushes the job above the limit and is refused.
  for (const auto& c : cases) {
    // A refusal must be exactly contract; any other kind fails the case.
    EXPECT_EQ(failureOf(c.job), c.accepted ? std::nullopt : std::optional(MobFailureKind::contract)) << c.name;
  }
}

}  // namespace
}  // namespace vdl
