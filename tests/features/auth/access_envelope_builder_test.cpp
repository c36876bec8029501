/*
 * Checks the request that AccessEnvelopeBuilder produces for the Access call. One test pins the
 * exact single-line document for plain inputs. The other parses the output back with the xml
 * helpers to show that markup characters, blanks, non-ASCII text and empty strings reach Username,
 * Password and CelularId unchanged. build takes the cellular id, password and username in that
 * order, while the document lists them as Username, Password, CelularId, so both tests also check
 * the argument order.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/soap/soap_namespaces.h"
#include "core/xml/xml_document.h"
#include "features/auth/access_envelope_builder.h"

namespace vdl {
namespace {

TEST(AccessEnvelopeBuilderTest, WritesTheRequestDocumentOnOneLine) {
  // release() hands over the built text as a std::string. The arguments go in as cellular id,
  // password, username.
  const std::string request = AccessEnvelopeBuilder().build("device-1", "secret", "ana").release();
  EXPECT_EQ(request,
            std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>") +
                "<soap:Envelope xmlns:soap=\"" + soap::kEnvelopeNamespace + "\"><soap:Body>" +
                "<Access xmlns=\"" + soap::kServiceNamespace + "\">" +
                "<Username>ana</Username><Password>secret</Password><CelularId>device-1</CelularId>"
            "</Access></soap:Body></soap:Envelope>");
}

TEST(AccessEnvelopeBuilderTest, EscapesAndKeepsEveryTextAsGiven) {
  struct Case {
    const char* username;
    const char* password;
    const char* cellularId;
  };
  // The cases cover characters that must be escaped, a CDATA terminator with quotes, leading and
  // trailing blanks, whitespace only, multibyte characters including one outside the BMP, and all
  // fields empty.
  for (const Case& c : {Case{"ana", "a<b&c", "dev"}, Case{"<ana&>", "]]>\"'", " dev "},
                        Case{" ana ", "  ", "çé€𝄞"}, Case{"", "", ""}}) {
    const std::string request = AccessEnvelopeBuilder().build(c.cellularId, c.password, c.username).release();
    // The document holds no newline for any input, so the one-line form is not limited to plain
    // values.
    EXPECT_EQ(request.find('\n'), std::string::npos);
    // 65536 is the size limit passed to the parser; every case is far below it.
    const xml::Document document = xml::parse(request, 65536);
    const xmlNode* envelope = document.root();
    EXPECT_EQ(xml::localName(envelope), "Envelope");
    EXPECT_EQ(xml::namespaceUri(envelope), soap::kEnvelopeNamespace);
    const auto body = xml::childElements(envelope);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(xml::qualifiedName(body[0]), "soap:Body");
    const auto access = xml::childElements(body[0]);
    ASSERT_EQ(access.size(), 1u);
    EXPECT_EQ(xml::localName(access[0]), "Access");
    EXPECT_EQ(xml::namespaceUri(access[0]), soap::kServiceNamespace);
    const auto fields = xml::childElements(access[0]);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(xml::qualifiedName(fields[0]), "Username");
    EXPECT_EQ(xml::qualifiedName(fields[1]), "Password");
    EXPECT_EQ(xml::qualifiedName(fields[2]), "CelularId");
    // Comparing parsed text content checks that escaping round-trips: "a<b&c" comes back as
    // written and " ana " keeps its blanks.
    EXPECT_EQ(xml::textContent(fields[0]), c.username);
    EXPECT_EQ(xml::textContent(fields[1]), c.password);
    EXPECT_EQ(xml::textContent(fields[2]), c.cellularId);
  }
  // Beyond the round trip, the raw text must hold the password with entity references for < and &,
  // not in a CDATA section.
  const std::string request = AccessEnvelopeBuilder().build("d", "a<b&c", "u").release();
  EXPECT_NE(request.find("<Password>a&lt;b&amp;c</Password>"), std::string::npos);
}

}  // namespace
}  // namespace vdl
