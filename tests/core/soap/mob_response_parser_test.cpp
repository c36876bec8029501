/*
 * Drives MobResponseParser over SOAP answers for listStates and checks both the outcome and what
 * it writes into an AuthDiagnostic trace: stage, category, code, a summary of element structure
 * and the dataset parser's diagnostic. An answer must stay within a size limit, be well-formed
 * without DTD content and follow SOAP 1.1 envelope and body rules. It must also hold one
 * MobResponse with one MobResult in the service namespace, whose dataset may be element content,
 * escaped text or CDATA. The dataset then goes to a DatasetParserContract, the default one or a
 * stub given to the constructor. The last test runs SoapMobTransport::receiveCaptured, which
 * applies HTTP status, size and UTF-8 rules around the parser.
 */
#include "core/soap/mob_response_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "core/soap/mob_exception.h"
#include "core/soap/soap_mob_transport.h"
#include "core/soap/soap_namespaces.h"
#include "core/xml/xml_document.h"

namespace vdl {
namespace {

using Stage = AuthDiagnosticStage;
using Category = AuthDiagnosticCategory;
using Code = AuthDiagnosticCode;
using N = MobStructureName;

// A RESULT header row announcing one item, followed by that one STATE row; as plain text it
// declares no namespace.
const std::string kStates =
    "<Message><Empresa><RecordType>RESULT</RecordType><Success>true</Success><Code>OK</Code>"
    "<ItemCount>1</ItemCount></Empresa><Empresa><RecordType>STATE</RecordType><Sequence>1</Sequence>"
    "<Success>true</Success><Code>OK</Code><StateCode>EM</StateCode><Description>Emitida</Description>"
    "<IsOpen>1</IsOpen><IsFinal>0</IsFinal></Empresa></Message>";
// substr(8) drops the leading "<Message" and puts it back with xmlns="". This keeps the dataset in
// no namespace when it is embedded as elements under MobResult, whose default namespace is the
// service one.
const std::string kStatesElement = "<Message xmlns=\"\"" + kStates.substr(8);
// The 12 characters "<ItemCount>1" become "<ItemCount>2", so the header announces two rows while
// only one follows and the default dataset parser refuses it.
const std::string kWrongCount = [] {
  std::string text = kStates;
  text.replace(text.find("<ItemCount>1"), 12, "<ItemCount>2");
  return text;
}();

// beforeBody and afterBody insert siblings around Body, for headers and stray nodes in the
// envelope.
std::string envelope(const std::string& body, const std::string& beforeBody = "", const std::string& afterBody = "") {
  return "<soap:Envelope xmlns:soap=\"" + std::string(soap::kEnvelopeNamespace) + "\">" + beforeBody +
         "<soap:Body>" + body + "</soap:Body>" + afterBody + "</soap:Envelope>";
}

// MobResult inherits the service namespace from MobResponse's default declaration.
std::string response(const std::string& result) {
  return "<MobResponse xmlns=\"" + std::string(soap::kServiceNamespace) + "\"><MobResult>" + result +
         "</MobResult></MobResponse>";
}

// A SOAP 1.1 fault, used on its own and beside a response.
const std::string kFault = "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>x</faultstring></soap:Fault>";

// Even an accepted answer has an expected stage, category and code, because the trace records
// success too.
struct Expected {
  std::optional<MobFailureKind> kind;  // none: accepted
  Stage stage;
  Category category;
  Code code;
};

struct Case {
  const char* name;
  std::string body;
  Expected expected;
  std::vector<MobStructurePath> structure = {};  // checked when not empty
};

// Success is recorded at the dataset parser stage, the last one an answer reaches.
Expected accepted() { return {std::nullopt, Stage::datasetParser, Category::success, Code::mobDatasetOk}; }
// Structural SOAP failures default to mobSoapStructure; cases pass a more specific code where one
// applies.
Expected soapContract(Code code = Code::mobSoapStructure) {
  return {MobFailureKind::contract, Stage::mobSoapParser, Category::contract, code};
}
Expected datasetContract(Code code = Code::mobDatasetContract) {
  return {MobFailureKind::contract, Stage::datasetParser, Category::contract, code};
}

// trace is filled whether parse returns or throws, so callers inspect it in both cases; only
// MobException is turned into a kind.
std::optional<MobFailureKind> parseInto(const MobResponseParser& parser, const std::string& body, AuthDiagnostic& trace,
                                        MobileAction action = MobileAction::listStates) {
  try {
    parser.parse(body, action, trace);
    return std::nullopt;
  } catch (const MobException& error) {
    return error.kind();
  }
}

void expectTrace(const AuthDiagnostic& trace, const Expected& expected, const std::string& name) {
  EXPECT_EQ(trace.stage(), expected.stage) << name;
  EXPECT_EQ(trace.category(), expected.category) << name;
  EXPECT_EQ(trace.code(), expected.code) << name;
}

TEST(MobResponseParserTest, ChecksTheSoapStructureAndRecordsEveryFailure) {
  const std::string mob = response(kStatesElement);
  // Lets cases write responses by hand, with prefixes or unusual children.
  const std::string ns = soap::kServiceNamespace;
  // kStates as elements without xmlns="" inherits the service namespace and is refused by the
  // dataset parser, while its escaped form is read as a separate document in no namespace. A
  // result holding only whitespace and a comment counts as missing. Text after an escaped root is
  // an XML error, whereas a second escaped root is a contract failure.
  const std::vector<Case> cases = {
      {"dataset as element content", envelope(mob), accepted(), {{N::body, N::mobResponse}}},
      {"dataset as escaped text", envelope(response(xml::escapeText(kStates))), accepted()},
      {"escaped dataset with XML declaration",
       envelope(response(xml::escapeText("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + kStates))), accepted()},
      {"escaped dataset in CDATA, padded", envelope(response(" <![CDATA[" + kStates + "]]>\n")), accepted()},
      {"dataset under a prefixed response",
       envelope("<m:MobResponse xmlns:m=\"" + ns + "\"><m:MobResult>" + kStates + "</m:MobResult></m:MobResponse>"),
       accepted()},
      {"header before the body", envelope(mob, "<soap:Header><x/></soap:Header>"), accepted()},
      {"header after the body", envelope(mob, "", "<soap:Header/>"), accepted()},
      {"other envelope prefix",
       "<s:Envelope xmlns:s=\"" + std::string(soap::kEnvelopeNamespace) + "\">\n <s:Body>" + mob + "</s:Body>\n</s:Envelope>",
       accepted()},
      {"SOAP fault", envelope(kFault), {MobFailureKind::soapFault, Stage::mobSoapParser, Category::soapFault, Code::mobSoapFault},
       {{N::body, N::fault}, {N::body, N::fault}}},
      {"not well-formed", envelope(mob).substr(10), {MobFailureKind::xml, Stage::mobSoapParser, Category::xml, Code::mobSoapXml}},
      {"empty answer", "", {MobFailureKind::xml, Stage::mobSoapParser, Category::xml, Code::mobSoapXml}},
      {"document type", "<!DOCTYPE x>" + envelope(mob), soapContract(Code::mobDtd)},
      {"entity declaration in a comment", envelope(mob) + "<!--<!entity-->", soapContract(Code::mobDtd)},
      {"two headers", envelope(mob, "<soap:Header/><soap:Header/>"), soapContract()},
      {"extra envelope child", envelope(mob, "<soap:Extra/>"), soapContract()},
      {"text in the envelope", envelope(mob, "text"), soapContract()},
      {"two bodies", envelope(mob, "<soap:Body/>"), soapContract()},
      {"root not an envelope", "<Envelope>" + mob + "</Envelope>", soapContract()},
      {"SOAP 1.2 envelope",
       "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body>" + mob + "</e:Body></e:Envelope>",
       soapContract()},
      {"no body", "<soap:Envelope xmlns:soap=\"" + std::string(soap::kEnvelopeNamespace) + "\"/>", soapContract()},
      {"empty body", envelope(""), soapContract(), {{N::body}}},
      {"fault beside a response", envelope(kFault + mob), soapContract()},
      {"text in the body", envelope("x" + mob), soapContract()},
      {"response in no namespace", envelope("<MobResponse><MobResult>" + kStates + "</MobResult></MobResponse>"),
       soapContract()},
      {"text in the response",
       envelope("<MobResponse xmlns=\"" + ns + "\">x<MobResult>" + kStatesElement + "</MobResult></MobResponse>"),
       soapContract()},
      {"response without result", envelope("<MobResponse xmlns=\"" + ns + "\"/>"), soapContract(Code::mobResultMissing)},
      {"response with another child",
       envelope("<MobResponse xmlns=\"" + ns + "\"><AccessResult/></MobResponse>"), soapContract(Code::mobResultMissing),
       {{N::body, N::mobResponse}}},
      {"two results",
       envelope("<MobResponse xmlns=\"" + ns + "\"><MobResult/><MobResult/></MobResponse>"),
       soapContract(Code::mobResultMissing)},
      {"empty result", envelope(response("")), soapContract(Code::mobResultMissing)},
      {"blank result", envelope(response(" \n<!-- nothing --> ")), soapContract(Code::mobResultMissing)},
      {"two dataset roots as elements", envelope(response(kStatesElement + kStatesElement)),
       soapContract(Code::mobResultStructure)},
      {"element beside text", envelope(response("x" + kStatesElement)), soapContract(Code::mobResultStructure)},
      {"element form inheriting the service namespace", envelope(response(kStates)), datasetContract()},
      {"dataset root named otherwise", envelope(response(xml::escapeText("<Dataset/>"))), datasetContract()},
      {"prefixed dataset root", envelope(response(xml::escapeText("<p:Message xmlns:p=\"urn:p\"/>"))), datasetContract()},
      {"namespaced row",
       envelope(response(xml::escapeText("<Message><Empresa xmlns=\"urn:x\"/></Message>"))), datasetContract()},
      {"escaped dataset not well-formed", envelope(response(xml::escapeText("<Message><Empresa></Message>"))),
       {MobFailureKind::xml, Stage::datasetParser, Category::xml, Code::mobDatasetXml}},
      {"escaped dataset with several roots", envelope(response(xml::escapeText(kStates + "<!-- - -->\n" + kStates))),
       datasetContract()},
      {"escaped dataset with text after its root", envelope(response(xml::escapeText(kStates + "x"))),
       {MobFailureKind::xml, Stage::datasetParser, Category::xml, Code::mobDatasetXml}},
      {"answer with a second top-level element", envelope(mob) + "\n<Envelope/>", soapContract()},
      {"escaped dataset with document type", envelope(response(xml::escapeText("<!DOCTYPE Message>" + kStates))),
       datasetContract(Code::mobDtd)},
      {"dataset parser refusal", envelope(response(xml::escapeText(kWrongCount))), datasetContract()},
  };
  // One parser serves every case, while each case gets a fresh trace so no earlier result leaks
  // into its checks.
  const MobResponseParser parser;
  for (const auto& c : cases) {
    AuthDiagnostic trace;
    EXPECT_EQ(parseInto(parser, c.body, trace), c.expected.kind) << c.name;
    expectTrace(trace, c.expected, c.name);
    // Structure is compared only where a case lists paths.
    if (!c.structure.empty()) {
      EXPECT_EQ(trace.mobStructure(), c.structure) << c.name;
    }
  }
}

TEST(MobResponseParserTest, ReturnsTheParsedDatasetAndWorksWithoutTrace) {
  // The overload without a trace still returns the parsed states and still throws on a fault.
  const ParsedDataset dataset = MobResponseParser().parse(envelope(response(kStatesElement)), MobileAction::listStates);
  ASSERT_EQ(dataset.states().size(), 1u);
  EXPECT_TRUE(dataset.result().success());
  EXPECT_THROW(MobResponseParser().parse(envelope(kFault), MobileAction::listStates), MobException);
}

TEST(MobResponseParserTest, KeepsTheDatasetParsersDiagnostic) {
  AuthDiagnostic trace;
  // Escaped kWrongCount reaches the default dataset parser, which reports the mismatch on the
  // ItemCount field.
  parseInto(MobResponseParser(), envelope(response(xml::escapeText(kWrongCount))), trace);
  ASSERT_TRUE(trace.datasetDiagnostic().has_value());
  EXPECT_EQ(trace.datasetDiagnostic()->code(), DatasetDiagnosticCode::itemCountMismatch);
  EXPECT_EQ(trace.datasetDiagnostic()->fields(), std::vector<DatasetField>{DatasetField::itemCount});
  // A later success leaves no stale diagnostic behind.
  parseInto(MobResponseParser(), envelope(response(kStatesElement)), trace);
  EXPECT_FALSE(trace.datasetDiagnostic().has_value());
}

// Dataset parser stub that runs the injected callback; its return is reached only when the
// callback does not throw.
class ThrowingParser : public DatasetParserContract {
 public:
  explicit ThrowingParser(std::function<void()> fail) : _fail(std::move(fail)) {}
  ParsedDataset parse(std::string_view, MobileAction) const override {
    _fail();
    return ParsedDataset(ActionResult(true, "OK", std::nullopt));
  }

 private:
  std::function<void()> _fail;
};

TEST(MobResponseParserTest, MapsOtherDatasetParserFailures) {
  struct ParserCase {
    const char* name;
    std::function<void()> fail;
    Expected expected;
  };
  // A DatasetParseException of kind xml maps to an xml failure even without a diagnostic, and any
  // other exception, here std::logic_error, maps to unexpected.
  const std::vector<ParserCase> cases = {
      {"xml error without diagnostic", [] { throw DatasetParseException(DatasetParseError::xml, std::nullopt); },
       {MobFailureKind::xml, Stage::datasetParser, Category::xml, Code::mobDatasetXml}},
      {"unforeseen failure", [] { throw std::logic_error("bug"); },
       {MobFailureKind::unexpected, Stage::datasetParser, Category::unexpected, Code::mobUnexpected}},
  };
  for (const auto& c : cases) {
    AuthDiagnostic trace;
    // The stub replaces the default dataset parser through the constructor, so the SOAP checks
    // around it still run.
    const MobResponseParser parser(std::make_shared<ThrowingParser>(c.fail));
    EXPECT_EQ(parseInto(parser, envelope(response(kStatesElement)), trace), c.expected.kind) << c.name;
    expectTrace(trace, c.expected, c.name);
    // Neither failure leaves a dataset diagnostic in the trace.
    EXPECT_FALSE(trace.datasetDiagnostic().has_value()) << c.name;
  }
}

TEST(MobResponseParserTest, HandsTheDatasetOverWithoutTheEmptyNamespaceDeclarations) {
  std::string seen;
  // Captures the exact text handed to the dataset parser; it holds a reference, and seen outlives
  // the parse call.
  class Recorder : public DatasetParserContract {
   public:
    explicit Recorder(std::string& seen) : _seen(seen) {}
    ParsedDataset parse(std::string_view text, MobileAction) const override {
      _seen = std::string(text);
      return ParsedDataset(ActionResult(true, "OK", std::nullopt));
    }
    std::string& _seen;
  };
  MobResponseParser(std::make_shared<Recorder>(seen))
      .parse(envelope(response("<Message xmlns=\"\" a=\"1\"><Empresa xmlns=\"\"><Code>é &amp; ç</Code></Empresa>"
                               "</Message>")),
             MobileAction::listStates);
  // Only the empty xmlns declarations are stripped; the other attribute, the escaped ampersand and
  // the non-ASCII characters pass through unchanged.
  EXPECT_EQ(seen, "<Message a=\"1\"><Empresa><Code>é &amp; ç</Code></Empresa></Message>");
}

TEST(MobResponseParserTest, RefusesAnswersAboveTwoMebibytes) {
  const std::string padded = envelope(response(kStatesElement));
  // Pads with spaces after the envelope to exactly 2097152 bytes, which is accepted; one byte more
  // is refused.
  const std::string atLimit = padded + std::string(2097152 - padded.size(), ' ');
  AuthDiagnostic trace;
  EXPECT_EQ(parseInto(MobResponseParser(), atLimit, trace), std::nullopt);
  EXPECT_EQ(parseInto(MobResponseParser(), atLimit + " ", trace), MobFailureKind::contract);
  // The parser's own limit is reported at the SOAP parser stage, whereas the transport reports the
  // same code at its own stage.
  expectTrace(trace, soapContract(Code::mobResponseLimit), "above the limit");
}

TEST(MobResponseParserTest, SummarisesAtMostTwoChildrenPerElementDownToFourNames) {
  // Body > MobResponse > {A > B, C, D}: D is beyond the first two children; the
  // trace keeps the first two names of each path.
  AuthDiagnostic trace;
  parseInto(MobResponseParser(),
            envelope("<MobResponse xmlns=\"" + std::string(soap::kServiceNamespace) +
                     "\"><MobResult><Message><x/></Message></MobResult><C/><D/></MobResponse>"),
            trace);
  // A MobResult with sibling elements gets the same code as a response that has no MobResult at
  // all.
  EXPECT_EQ(trace.code(), Code::mobResultMissing);
  EXPECT_EQ(trace.mobStructure(),
            (std::vector<MobStructurePath>{{N::body, N::mobResponse}, {N::body, N::mobResponse}}));
}

// The transport's rules on an answer already read (status, size, UTF-8).
TEST(SoapMobTransportRulesTest, AppliesTheStatusSizeAndEncodingRules) {
  struct RuleCase {
    const char* name;
    int status;
    std::string body;
    Expected expected;
  };
  const std::string valid = envelope(response(kStatesElement));
  // Non-2xx answers that are not a SOAP fault become this http failure at the transport stage.
  const auto http = Expected{MobFailureKind::http, Stage::mobTransport, Category::http, Code::mobHttp};
  // Statuses 200 and 299 let the dataset through, while 199 and 302 do not. A fault keeps its
  // soapFault kind even under 500, but a valid or refused dataset under 500 becomes http. Invalid
  // UTF-8 and oversized bodies are refused at the transport stage.
  const std::vector<RuleCase> cases = {
      {"200 valid", 200, valid, accepted()},
      {"299 valid", 299, valid, accepted()},
      {"200 fault", 200, envelope(kFault), {MobFailureKind::soapFault, Stage::mobSoapParser, Category::soapFault, Code::mobSoapFault}},
      {"500 fault", 500, envelope(kFault), {MobFailureKind::soapFault, Stage::mobSoapParser, Category::soapFault, Code::mobSoapFault}},
      {"500 valid dataset", 500, valid, http},
      {"500 empty", 500, "", http},
      {"500 refused dataset", 500, envelope(response(xml::escapeText(kWrongCount))), http},
      {"302", 302, "", http},
      {"199", 199, valid, http},
      {"malformed UTF-8", 200, valid + "\xc3\x28", {MobFailureKind::xml, Stage::mobTransport, Category::xml, Code::mobSoapXml}},
      {"above 2 MiB", 200, std::string(2097153, ' '),
       {MobFailureKind::contract, Stage::mobTransport, Category::contract, Code::mobResponseLimit}},
  };
  const MobResponseParser parser;
  for (const auto& c : cases) {
    AuthDiagnostic trace;
    std::optional<MobFailureKind> kind;
    try {
      // receiveCaptured applies the transport rules to a status and body already read and writes
      // into the same trace as the parser.
      SoapMobTransport::receiveCaptured(parser, c.status, c.body, MobileAction::listStates, trace);
    } catch (const MobException& error) {
      kind = error.kind();
    }
    EXPECT_EQ(kind, c.expected.kind) << c.name;
    expectTrace(trace, c.expected, c.name);
    // Every case, failed or not, records the given status and exactly one dispatch.
    EXPECT_EQ(trace.httpStatus(), c.status) << c.name;
    EXPECT_EQ(trace.mobDispatches(), 1) << c.name;
  }
}

}  // namespace
}  // namespace vdl
