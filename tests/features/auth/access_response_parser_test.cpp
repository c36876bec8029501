/*
 * Drives AccessResponseParser with whole answer strings and checks both the outcome and the
 * AuthDiagnostic trace it fills in. One table-driven test lists every input the parser must
 * refuse, each with the exception kind and the exact trace category and code. The refusals run
 * from size and DTD checks through SOAP structure, AccessResult shape and payload parsing to the
 * payload's own contract. Other tests show that the payload may arrive escaped, as elements, in
 * CDATA or under other prefixes and still give the same two contexts. They also show that an
 * answer of exactly 2 MiB is still read and that a refusal payload is a normal result.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/soap/soap_namespaces.h"
#include "features/auth/access_protocol_exception.h"
#include "features/auth/access_response_fixtures.h"
#include "features/auth/access_response_parser.h"

namespace vdl {
namespace {

using Stage = AuthDiagnosticStage;
using Category = AuthDiagnosticCategory;
using Code = AuthDiagnosticCode;
using test::accessAnswer;
using test::accessEnvelope;
using test::accessResponse;

// Copied into a std::string so it can be concatenated with + in the table below.
const std::string kService = soap::kServiceNamespace;
// One company E1 with session A: the well-formed payload that each refusal wraps in a broken
// layer.
const std::string kPayload = test::oneCompanyPayload();

// One refusal row. name labels failures, body is the raw answer, kind is the expected exception
// kind, and category and code are the expected trace entry.
struct Refusal {
  const char* name;
  std::string body;
  AuthFailureKind kind;
  Category category;
  Code code;
};

TEST(AccessResponseParserTest, EveryRefusalRecordsItsExactTraceEntry) {
  // 2097152 bytes is 2 MiB. Appended to any answer, it puts the total above the limit in the first
  // row, while AnswerOfExactlyTheLimitIsRead pads to exactly this size.
  const std::string padding(2097152, ' ');
  // Rows run from outer to inner: size and DTD checks on the raw text, well-formedness, Envelope
  // and Body, AccessResponse, AccessResult, the payload parsed a second time, then the payload's
  // own contract. The DTD rows show the check ignores case, tolerates blanks after <!, and still
  // applies inside a comment.
  const Refusal refusals[] = {
      {"text above 2 MiB", accessAnswer(kPayload) + padding, AuthFailureKind::contract, Category::contract,
       Code::accessResponseLimit},
      {"doctype", "<!DOCTYPE x>" + accessAnswer(kPayload), AuthFailureKind::contract, Category::contract,
       Code::accessDtd},
      {"lower-case doctype", "<!doctype x>" + accessAnswer(kPayload), AuthFailureKind::contract, Category::contract,
       Code::accessDtd},
      {"spaced entity", accessAnswer(kPayload) + "<!--<!  ENTITY e 'x'>-->", AuthFailureKind::contract,
       Category::contract, Code::accessDtd},
      {"not well formed", accessAnswer(kPayload).substr(0, 60), AuthFailureKind::xml, Category::xml, Code::accessXml},
      {"empty body", "", AuthFailureKind::xml, Category::xml, Code::accessXml},
      {"root not Envelope", "<Envelope/>", AuthFailureKind::contract, Category::contract, Code::accessSoapStructure},
      {"Envelope in the wrong namespace",
       "<soap:Envelope xmlns:soap=\"urn:other\"><soap:Body>" + accessResponse(xml::escapeText(kPayload)) +
           "</soap:Body></soap:Envelope>",
       AuthFailureKind::contract, Category::contract, Code::accessSoapStructure},
      {"no Body", "<soap:Envelope xmlns:soap=\"" + std::string(soap::kEnvelopeNamespace) + "\"><soap:Header/></soap:Envelope>",
       AuthFailureKind::contract, Category::contract, Code::accessSoapStructure},
      {"two Body elements",
       accessEnvelope(accessResponse(xml::escapeText(kPayload)), "<soap:Body/>"), AuthFailureKind::contract,
       Category::contract, Code::accessSoapStructure},
      {"Fault alone", test::soapFault(), AuthFailureKind::soapFault, Category::soapFault, Code::accessSoapFault},
      {"Fault beside AccessResponse",
       accessEnvelope(accessResponse(xml::escapeText(kPayload)) + "<soap:Fault/>"), AuthFailureKind::soapFault,
       Category::soapFault, Code::accessSoapFault},
      {"empty Body", accessEnvelope(""), AuthFailureKind::contract, Category::contract, Code::accessSoapStructure},
      {"two responses",
       accessEnvelope(accessResponse(xml::escapeText(kPayload)) + accessResponse(xml::escapeText(kPayload))),
       AuthFailureKind::contract, Category::contract, Code::accessSoapStructure},
      {"AccessResponse without namespace",
       accessEnvelope("<AccessResponse><AccessResult>" + xml::escapeText(kPayload) + "</AccessResult></AccessResponse>"),
       AuthFailureKind::contract, Category::contract, Code::accessSoapStructure},
      {"AccessResult in another namespace",
       accessEnvelope("<AccessResponse xmlns=\"" + kService + "\"><AccessResult xmlns=\"urn:other\">" +
                      xml::escapeText(kPayload) + "</AccessResult></AccessResponse>"),
       AuthFailureKind::contract, Category::contract, Code::accessResultStructure},
      {"no AccessResult", accessEnvelope("<AccessResponse xmlns=\"" + kService + "\"/>"), AuthFailureKind::contract,
       Category::contract, Code::accessResultStructure},
      {"two AccessResult elements",
       accessEnvelope("<AccessResponse xmlns=\"" + kService + "\"><AccessResult/><AccessResult/></AccessResponse>"),
       AuthFailureKind::contract, Category::contract, Code::accessResultStructure},
      {"empty AccessResult", accessEnvelope(accessResponse("")), AuthFailureKind::contract, Category::contract,
       Code::accessResultStructure},
      {"blank AccessResult", accessEnvelope(accessResponse(" \n\t ")), AuthFailureKind::contract,
       Category::contract, Code::accessResultStructure},
      {"escaped payload with two roots", accessEnvelope(accessResponse(xml::escapeText(kPayload + kPayload))),
       AuthFailureKind::xml, Category::xml, Code::accessXml},
      {"escaped payload not well formed", accessEnvelope(accessResponse("&lt;Message&gt;")), AuthFailureKind::xml,
       Category::xml, Code::accessXml},
      {"escaped payload with a doctype",
       accessEnvelope(accessResponse(xml::escapeText("<!DOCTYPE Message>" + kPayload))), AuthFailureKind::contract,
       Category::contract, Code::accessDtd},
      {"two payload elements", accessEnvelope(accessResponse(kPayload + kPayload)), AuthFailureKind::contract,
       Category::contract, Code::accessResultStructure},
      {"payload element beside text", accessEnvelope(accessResponse("x" + kPayload)), AuthFailureKind::contract,
       Category::contract, Code::accessResultStructure},
      {"payload breaks its contract", accessAnswer("<Message xmlns=\"\"><Other/></Message>"),
       AuthFailureKind::contract, Category::contract, Code::accessLegacyContract},
      {"payload in a foreign namespace", accessAnswer("<Message xmlns=\"urn:other\">" +
                                                      test::accessSession("E1", test::kSessionA) + "</Message>"),
       AuthFailureKind::contract, Category::contract, Code::accessLegacyContract},
  };
  // Each body gets a fresh trace, so one row's entry cannot carry into the next.
  for (const Refusal& refusal : refusals) {
    AuthDiagnostic trace;
    try {
      // Every row must throw. Returning, even with an unsuccessful result, counts as acceptance.
      AccessResponseParser().parse(refusal.body, trace);
      ADD_FAILURE() << refusal.name << ": accepted";
    } catch (const AccessProtocolException& error) {
      EXPECT_EQ(error.kind(), refusal.kind) << refusal.name;
      // The exception message is the fixed text of its kind, so nothing from the body reaches
      // what().
      EXPECT_EQ(error.what(), std::string(message(refusal.kind))) << refusal.name;
    }
    // These checks run after the try, so the trace entry is checked for every row whether or not
    // the expected exception arrived.
    EXPECT_EQ(trace.stage(), Stage::accessParser) << refusal.name;
    EXPECT_EQ(trace.category(), refusal.category) << refusal.name;
    EXPECT_EQ(trace.code(), refusal.code) << refusal.name;
  }
}

// Every accepted payload form must give the same two contexts and a success entry in the trace.
TEST(AccessResponseParserTest, PayloadAsEscapedTextOrElementGivesTheSameResult) {
  const std::string elementPayload = "<Message xmlns=\"\">" + test::accessSession("E1", test::kSessionA) +
                                     test::accessSession("E2", test::kSessionB) + "</Message>";
  // Each body carries E1 with session A and E2 with session B; only the wrapping differs.
  for (const std::string& body : {
           accessAnswer(test::twoCompaniesPayload(), true),
           accessAnswer(test::twoCompaniesPayload(), false),
           // Payload with its own declaration, surrounded by blanks, and a CDATA section.
           accessEnvelope(accessResponse("\n  " + xml::escapeText("<?xml version=\"1.0\"?>" + elementPayload) +
                                         "  \n")),
           accessEnvelope(accessResponse("<![CDATA[" + elementPayload + "]]>")),
           // A header beside the body, other prefixes, blanks between elements.
           "<e:Envelope xmlns:e=\"" + std::string(soap::kEnvelopeNamespace) + "\"><e:Header><x/></e:Header>\n" +
               "<e:Body>\n<r:AccessResponse xmlns:r=\"" + kService + "\"><r:AccessResult>" +
               xml::escapeText(elementPayload) + "</r:AccessResult></r:AccessResponse></e:Body></e:Envelope>",
       }) {
    AuthDiagnostic trace;
    // The contexts follow the payload's Session order: index 0 is E1 and index 1 holds session B.
    const AccessResult result = AccessResponseParser().parse(body, trace);
    ASSERT_TRUE(result.success()) << body;
    ASSERT_EQ(result.contexts().size(), 2u);
    EXPECT_EQ(result.contexts()[0]->company(), "E1");
    EXPECT_EQ(result.contexts()[1]->sessionId(), test::kSessionB);
    EXPECT_EQ(trace.stage(), Stage::accessParser);
    EXPECT_EQ(trace.category(), Category::success);
    EXPECT_EQ(trace.code(), Code::accessOk);
  }
}

TEST(AccessResponseParserTest, AnswerOfExactlyTheLimitIsRead) {
  std::string body = accessAnswer(kPayload);
  // Pads with spaces after the document so the total is exactly 2097152 bytes. Whitespace after
  // the root element is still well-formed XML, so only the size limit is tested here.
  body += std::string(2097152 - body.size(), ' ');
  AuthDiagnostic trace;
  EXPECT_TRUE(AccessResponseParser().parse(body, trace).success());
}

TEST(AccessResponseParserTest, RefusalIsANormalResultRecordedAsBusiness) {
  AuthDiagnostic trace;
  // A refusal payload gives success() false without throwing, unlike every row of the refusal
  // table.
  const AccessResult result = AccessResponseParser().parse(accessAnswer(test::refusalPayload()), trace);
  EXPECT_FALSE(result.success());
  EXPECT_TRUE(result.contexts().empty());
  EXPECT_EQ(result.failureKind(), AuthFailureKind::credentialsRejected);
  EXPECT_EQ(trace.stage(), Stage::accessParser);
  // Category business marks a refused sign-in apart from structural problems, which are recorded
  // as contract, xml or soapFault.
  EXPECT_EQ(trace.category(), Category::business);
  EXPECT_EQ(trace.code(), Code::accessRejected);
}

}  // namespace
}  // namespace vdl
