/*
 * Checks that LegacyAccessResultInterpreter turns the root of a parsed Message payload into an
 * AccessResult. It gives one context per distinct Session and a refusal when the refusal marker is
 * present. Any payload that breaks the expected shape must throw an AccessProtocolException of
 * kind contract. Each test either builds XML text with small string helpers or reads a fixture,
 * parses it under text::kDocumentLimit and hands the root to a fresh interpreter. refused() turns
 * the expected exception into a boolean, so a whole table of payloads can be checked in one loop.
 */
#include "features/auth/legacy_access_result_interpreter.h"

#include <gtest/gtest.h>

#include "core/soap/soap_namespaces.h"
#include "model/text/text_rules.h"
#include "core/xml/dataset_test_support.h"
#include "core/xml/xml_document.h"
#include "features/auth/access_protocol_exception.h"

namespace vdl {
namespace {

constexpr const char* kId = "0f8fad5b-d9cb-469f-a165-70867728950e";
// These are the four children a Session needs; the tests add to them, remove from them or reorder
// them.
const std::string kFields = std::string("<Empresa>A</Empresa><Sessao>") + kId +
                            "</Sessao><Utilizador>ana</Utilizador><UserID>12</UserID>";

std::string session(const std::string& inner) { return "<Session>" + inner + "</Session>"; }

std::string message(const std::string& sessions, const std::string& attributes = "") {
  return "<Message" + attributes + ">" + sessions + "</Message>";
}

AccessResult interpret(const std::string& text) {
  const xml::Document document = xml::parse(text, text::kDocumentLimit);
  return LegacyAccessResultInterpreter().interpret(document.root());
}

// Returns true only when interpretation throws AccessProtocolException, and then that exception's
// kind must be contract. A normal return gives false, and any other exception leaves the test.
bool refused(const std::string& text) {
  try {
    interpret(text);
  } catch (const AccessProtocolException& e) {
    EXPECT_EQ(e.kind(), AuthFailureKind::contract) << text;
    return true;
  }
  return false;
}

TEST(LegacyAccessResultInterpreterTest, ReadsCompaniesInDocumentOrder) {
  const auto result = interpret(testing::readFixture("features/auth/fixtures/access_payload_two_companies.xml"));
  ASSERT_TRUE(result.success());
  EXPECT_EQ(result.failureKind(), std::nullopt);
  ASSERT_EQ(result.contexts().size(), 2u);
  const AccessContext& first = *result.contexts()[0];
  EXPECT_EQ(first.company(), "500123");
  EXPECT_EQ(first.sessionId(), "0F8FAD5B-D9CB-469F-A165-70867728950E");  // case kept
  EXPECT_EQ(first.userId(), 12);
  EXPECT_EQ(first.companyName(), "Alfa Reciclagem, Lda.");
  EXPECT_EQ(first.languageCode(), "pt-PT");
  EXPECT_EQ(first.language(), "Português");
  EXPECT_EQ(first.country(), "PT");
  EXPECT_EQ(first.level(), "2");
  const AccessContext& second = *result.contexts()[1];
  EXPECT_EQ(second.companyName(), "500456");  // blank Descricao shows the company key
  // A Session without Nivel leaves the level unset rather than empty.
  EXPECT_EQ(second.level(), std::nullopt);
}

TEST(LegacyAccessResultInterpreterTest, RefusalMarkerWinsOverEverything) {
  const auto result = interpret(testing::readFixture("features/auth/fixtures/access_payload_refused.xml"));
  // The refusal fixture returns a result with no contexts and a credentials-rejected kind; it does
  // not throw.
  EXPECT_FALSE(result.success());
  EXPECT_TRUE(result.contexts().empty());
  EXPECT_EQ(result.failureKind(), AuthFailureKind::credentialsRejected);
  // Even beside a malformed session.
  EXPECT_FALSE(interpret(message(session("<UserID>x</UserID>") + session("<Session>Nop</Session>"))).success());
}

TEST(LegacyAccessResultInterpreterTest, NamespacesOfTheRoot) {
  const std::string service = std::string(" xmlns=\"") + soap::kServiceNamespace + "\"";
  // Three forms are accepted: no namespace, the service namespace as the default, and the same
  // namespace through a prefix. Any other namespace on the root is a contract error, and so is a
  // child moved out of the root's namespace.
  EXPECT_TRUE(interpret(message(session(kFields))).success());
  EXPECT_TRUE(interpret(message(session(kFields), service)).success());
  EXPECT_TRUE(interpret("<s:Message xmlns:s=\"" + std::string(soap::kServiceNamespace) + "\"><s:Session>"
                        "<s:Empresa>A</s:Empresa><s:Sessao>" + kId + "</s:Sessao><s:Utilizador>u</s:Utilizador>"
                        "<s:UserID>1</s:UserID></s:Session></s:Message>").success());
  EXPECT_TRUE(refused(message(session(kFields), " xmlns=\"urn:other\"")));
  // A field outside the root's namespace.
  EXPECT_TRUE(refused("<Message xmlns=\"" + std::string(soap::kServiceNamespace) + "\"><Session>" + kFields +
                      "<Nivel xmlns=\"\">1</Nivel></Session></Message>"));
}

TEST(LegacyAccessResultInterpreterTest, AcceptedVariants) {
  // Tolerated: a nested Session that is empty or holds only whitespace, whitespace and comments
  // around the Session, unknown extra children, and whitespace around the UserID digits.
  const std::string accepted[] = {
      message(session(kFields + "<Session/>")),
      message(session(kFields + "<Session>  </Session>")),
      message("\n " + session(kFields) + " <!--c-->\n"),
      message(session(kFields + "<Extra>anything</Extra>")),
      message(session("<Empresa>A</Empresa><Sessao>" + std::string(kId) +
                      "</Sessao><Utilizador>ana</Utilizador><UserID>\n12 </UserID>")),
  };
  for (const auto& text : accepted) EXPECT_TRUE(interpret(text).success()) << text;
}

TEST(LegacyAccessResultInterpreterTest, RefusesBrokenPayloads) {
  const std::string withoutUserId = "<Empresa>A</Empresa><Sessao>" + std::string(kId) + "</Sessao><Utilizador>ana</Utilizador>";
  // Each payload breaks one rule. These are: a wrong root element, no Session, text or an unknown
  // element beside a Session, a nested Session holding the text Yes, and stray text among the
  // fields. For UserID: missing, zero, signed, not all digits, or one past the int64 maximum
  // (2^63). Then a session id without hyphens, a blank Empresa, a repeated Empresa, element
  // content in Nivel, and Nivel in a foreign namespace.
  const std::string cases[] = {
      "<Root>" + session(kFields) + "</Root>",
      message(""),
      message("text" + session(kFields)),
      message(session(kFields) + "<Other/>"),
      message(session(kFields + "<Session>Yes</Session>")),
      message(session(kFields + "x")),
      message(session(withoutUserId)),
      message(session(withoutUserId + "<UserID>0</UserID>")),
      message(session(withoutUserId + "<UserID>+12</UserID>")),
      message(session(withoutUserId + "<UserID>-12</UserID>")),
      message(session(withoutUserId + "<UserID>1a</UserID>")),
      message(session(withoutUserId + "<UserID>9223372036854775808</UserID>")),
      message(session("<Empresa>A</Empresa><Sessao>00000000-0000-0000-0000-000000000000</Sessao>"
                      "<Utilizador>ana</Utilizador><UserID>1</UserID>")),
      message(session("<Empresa>A</Empresa><Sessao>0f8fad5bd9cb469fa16570867728950e</Sessao>"
                      "<Utilizador>ana</Utilizador><UserID>1</UserID>")),
      message(session("<Empresa> </Empresa><Sessao>" + std::string(kId) + "</Sessao><Utilizador>ana</Utilizador><UserID>1</UserID>")),
      message(session(kFields + "<Empresa>A</Empresa>")),
      message(session(kFields + "<Nivel><b/></Nivel>")),
      message(session(kFields + "<Nivel xmlns=\"urn:x\">1</Nivel>")),
  };
  for (const auto& text : cases) EXPECT_TRUE(refused(text)) << text;
}

TEST(LegacyAccessResultInterpreterTest, DuplicateCompanies) {
  const std::string a = "<Empresa>A</Empresa>";
  const std::string s = std::string("<Sessao>") + kId + "</Sessao>";
  const std::string u = "<Utilizador>ana</Utilizador><UserID>1</UserID>";
  // The same children in another order: one context, the first one kept.
  const auto same = interpret(message(session(a + s + u + "<Nivel>1</Nivel>") + session("<Nivel>1</Nivel>" + u + s + a)));
  ASSERT_EQ(same.contexts().size(), 1u);
  // Two companies.
  EXPECT_EQ(interpret(message(session(a + s + u) + session("<Empresa>B</Empresa>" + s + u))).contexts().size(), 2u);
  // A second Session for the same company is refused if it differs in any way, even only in letter
  // case or surrounding spaces. It is neither merged nor kept as a separate context.
  const std::string differing[] = {
      session(a + s + u + "<Nivel>2</Nivel>"),                               // another level
      session(a + s + u + "<Nivel>1</Nivel><Extra/>"),                       // an extra child
      session(a + "<Sessao>0F8FAD5B-D9CB-469F-A165-70867728950E</Sessao>" + u + "<Nivel>1</Nivel>"),  // letter case
      session("<Empresa> A </Empresa>" + s + u + "<Nivel>1</Nivel>"),        // spaces around
  };
  for (const auto& second : differing)
    EXPECT_TRUE(refused(message(session(a + s + u + "<Nivel>1</Nivel>") + second))) << second;
}

TEST(LegacyAccessResultInterpreterTest, MalformedPayloadsNeverEscapeAsAnotherError) {
  const std::string text = testing::readFixture("features/auth/fixtures/access_payload_two_companies.xml");
  // Every second character is replaced by one of seven characters chosen by position, giving about
  // half the text's length in mutated payloads. Only a parse error or a contract exception may
  // come out; anything else escapes both catch clauses and fails the test. The outcome of a
  // mutation that still parses is not checked.
  for (std::size_t n = 0; n < text.size(); n += 2) {
    std::string mutated = text;
    mutated[n] = "<>/& x1"[n % 7];
    try {
      interpret(mutated);
    } catch (const xml::ParseError&) {
    } catch (const AccessProtocolException&) {
    }
  }
}

}  // namespace
}  // namespace vdl
