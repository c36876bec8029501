/*
 * Exercises the XML layer: a parse that refuses oversized, declaration-bearing or malformed input
 * with a ParseError kind; name and namespace helpers over parsed nodes; text gathering;
 * document-order traversal; and serialisation, deep copy and escaping. Most tests parse with
 * text::kDocumentLimit. failureOf uses a small explicit limit so that the size boundary can be
 * reached with short strings.
 */
#include "core/xml/xml_document.h"

#include <gtest/gtest.h>

#include "model/text/text_rules.h"

namespace vdl::xml {
namespace {

// Returns the kind of the ParseError thrown. If the text parses, the test is already marked failed
// and syntax is returned only so the caller's comparison can go on.
ParseFailure failureOf(const std::string& text, std::size_t limit = 1000) {
  try {
    parse(text, limit);
  } catch (const ParseError& e) {
    return e.kind();
  }
  ADD_FAILURE() << "parsed: " << text;
  return ParseFailure::syntax;
}

TEST(XmlDocumentTest, RefusesBeforeParsing) {
  // Against a limit of 1000, the first case is 3 + 995 + 4 = 1002 bytes and is too large. The size
  // check comes before the declaration check, as the DOCTYPE case with 600 bad bytes shows. 300
  // bad bytes stay under the estimate and fall through to syntax.
  const std::pair<std::string, ParseFailure> cases[] = {
      {"<a>" + std::string(995, 'x') + "</a>", ParseFailure::tooLarge},
      {"<!DOCTYPE a><a/>", ParseFailure::declaration},
      // Declarations are refused even where XML would call them well-formed text.
      {"<a><![CDATA[<!ENTITY x>]]></a>", ParseFailure::declaration},
      {"<a>", ParseFailure::syntax},
      {"<a/><b/>", ParseFailure::syntax},
      {"", ParseFailure::syntax},
      {"text", ParseFailure::syntax},
      {"<a>&undeclared;</a>", ParseFailure::syntax},
      {std::string("<a>\0</a>", 8), ParseFailure::syntax},
      {"<a>\x01</a>", ParseFailure::syntax},
      {"<p:a/>", ParseFailure::syntax},  // undeclared prefix
      // Within the byte limit, but malformed UTF-8 whose UTF-16 count (an
      // estimate) is above it: too large, whatever else is wrong with it.
      {"<a>" + std::string(600, '\xF5') + "</a>", ParseFailure::tooLarge},
      {"<!DOCTYPE a><a>" + std::string(600, '\xF5') + "</a>", ParseFailure::tooLarge},
      {"<a>" + std::string(300, '\xF5') + "</a>", ParseFailure::syntax},
  };
  for (const auto& [text, kind] : cases) EXPECT_EQ(failureOf(text), kind) << text;
  // 3 + 993 + 4 = 1000 bytes passes, so the limit is inclusive.
  EXPECT_NO_THROW(parse("<a>" + std::string(993, 'x') + "</a>", 1000));
  std::string astral;  // 4 bytes, 2 UTF-16 units each
  // 248 × 4 = 992 bytes, 999 with the tags, just under the byte limit. The same text is only 7 +
  // 496 = 503 UTF-16 units.
  for (int i = 0; i < 248; ++i) astral += "\xF0\x9F\x98\x80";
  EXPECT_NO_THROW(parse("<a>" + astral + "</a>", 1000));
}

// True only when a complete second element follows the first root, with nothing but whitespace,
// comments and processing instructions around them. Stray text, an entity, CDATA, an unclosed or
// unresolvable second root, or an unclosed first root each give false.
TEST(XmlDocumentTest, TellsSeveralRootsFromOtherSyntaxErrors) {
  // A first root large enough that the parser has dropped the start of its input.
  const std::string large = "<a>" + std::string(300000, 'x') + "</a>";
  const std::pair<std::string, bool> cases[] = {
      {"<a/><b/>", true},
      {"<?xml version=\"1.0\"?>\n<a>x</a> <!--c--> <b><c/></b><?pi x?>\n<d/>", true},
      {large + "\n<b/>", true},
      {"<a/>", false},
      {"<a/> <!--c-->", false},
      {"<a/>junk", false},
      {"<a/><b>", false},
      {"<a/><b/>x", false},
      {"<a/>&amp;<b/>", false},
      {"<a/><![CDATA[x]]><b/>", false},
      {"<a/><p:b/>", false},  // undeclared prefix in the second root
      {"<a><b/><a/>", false},
      {large + "x<b/>", false},
  };
  for (const auto& [text, several] : cases)
    EXPECT_EQ(hasSeveralRootElements(text), several) << text.substr(0, 60);
}

TEST(XmlDocumentTest, ReadsTextAsUtf8WhateverTheDeclarationSays) {
  // The declared encoding is ignored, and the two bytes come back unchanged as one UTF-8
  // character.
  const Document doc = parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>",
                             text::kDocumentLimit);
  EXPECT_EQ(textContent(doc.root()), "\xC3\xA9");
}

// Attributes are looked up by qualified name, so "x" alone does not find p:x. Namespace
// declarations are listed in source order, with the default namespace under an empty prefix.
// xmlns="" undeclares the inherited default, and counts as an attribute for hasAttributes.
TEST(XmlDocumentTest, ResolvesNamesAndNamespaces) {
  const Document doc = parse(
      "<p:a xmlns:p=\"urn:p\" xmlns=\"urn:d\" p:x=\"1\" y=\"2\"><b/><c xmlns=\"\"/></p:a>",
      text::kDocumentLimit);
  const xmlNode* root = doc.root();
  EXPECT_EQ(localName(root), "a");
  EXPECT_EQ(prefix(root), "p");
  EXPECT_EQ(qualifiedName(root), "p:a");
  EXPECT_EQ(namespaceUri(root), "urn:p");
  const auto attrs = attributes(root);
  ASSERT_EQ(attrs.size(), 2u);
  EXPECT_EQ(attrs[0].prefix, "p");
  EXPECT_EQ(attrs[0].namespaceUri, "urn:p");
  EXPECT_EQ(attrs[1].localName, "y");
  EXPECT_EQ(attribute(root, "p:x"), "1");
  EXPECT_EQ(attribute(root, "x"), std::nullopt);
  const auto decls = namespaceDeclarations(root);
  ASSERT_EQ(decls.size(), 2u);
  EXPECT_EQ(decls[0].prefix, "p");
  EXPECT_EQ(decls[1].prefix, "");
  EXPECT_EQ(decls[1].uri, "urn:d");

  const auto children = childElements(root);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(namespaceUri(children[0]), "urn:d");  // inherited default namespace
  EXPECT_EQ(namespaceUri(children[1]), "");
  ASSERT_EQ(namespaceDeclarations(children[1]).size(), 1u);
  EXPECT_EQ(namespaceDeclarations(children[1])[0].uri, "");
  EXPECT_TRUE(hasAttributes(children[1]));  // a namespace declaration counts
  EXPECT_FALSE(hasAttributes(children[0]));
}

TEST(XmlDocumentTest, TextContentJoinsTextAndCdataAndSkipsComments) {
  const Document doc = parse("<a> x<![CDATA[<y>]]><!--c--><?pi z?><b>w</b>&amp; </a>",
                             text::kDocumentLimit);
  // Text and CDATA are joined in order and entities are decoded. Text inside descendant elements
  // is included, and comments and processing instructions add nothing.
  EXPECT_EQ(textContent(doc.root()), " x<y>w& ");
  EXPECT_TRUE(hasMixedText(doc.root()));
  EXPECT_TRUE(hasChildElement(doc.root()));
  const Document blank = parse("<a>\n  <b/> <![CDATA[ ]]></a>", text::kDocumentLimit);
  // Whitespace beside an element does not count as mixed text, and neither does a CDATA section
  // holding only a blank.
  EXPECT_FALSE(hasMixedText(blank.root()));
}

TEST(XmlDocumentTest, KeepsTopLevelCommentsAndInstructions) {
  const Document doc = parse("<?xml version=\"1.0\"?><!--c--><a/><?pi x?>", text::kDocumentLimit);
  const auto top = doc.topLevelNodes();
  // The XML declaration is not a node, so only the comment, the root and the instruction remain,
  // in source order.
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0]->type, XML_COMMENT_NODE);
  EXPECT_EQ(top[1], doc.root());
  EXPECT_EQ(top[2]->type, XML_PI_NODE);
}

TEST(XmlDocumentTest, VisitsEveryElementInDocumentOrder) {
  const Document doc = parse("<a><b><c/>t</b><!--x--><d><e/></d></a>", text::kDocumentLimit);
  std::string names;
  // Pre-order over elements only, starting with the node given, so text and comments are skipped.
  forEachElement(doc.root(), [&](const xmlNode* n) { names += localName(n); });
  EXPECT_EQ(names, "abcde");
  std::string inner;
  // Started on a child, the walk stays inside that subtree and does not go on to its siblings.
  forEachElement(childElements(doc.root())[0], [&](const xmlNode* n) { inner += localName(n); });
  EXPECT_EQ(inner, "bc");
}

TEST(XmlDocumentTest, SerialisesCompactlyAndCopiesWithNamespaces) {
  const Document doc = parse(
      "<s:a xmlns:s=\"urn:s\" xmlns=\"urn:d\">\n<m:Message xmlns:m=\"urn:m\"><s:b>1 &amp; 2</s:b>"
      "<c xmlns=\"\"/></m:Message></s:a>",
      text::kDocumentLimit);
  const xmlNode* message = childElements(doc.root())[0];
  // The copy comes from an element nested under a parent that declares s and a default namespace.
  // The copy has to carry those declarations to stand alone.
  const Document copy = deepCopy(message);
  const std::string text = serialize(copy.root());
  // The copy declares the prefixes it uses, so it parses on its own.
  EXPECT_NE(text.find("xmlns:s=\"urn:s\""), std::string::npos) << text;
  EXPECT_NE(text.find("<s:b>1 &amp; 2</s:b>"), std::string::npos) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  const Document again = parse(text, text::kDocumentLimit);
  EXPECT_EQ(namespaceUri(childElements(again.root())[0]), "urn:s");

  Document stripped = deepCopy(parse("<Message xmlns=\"\" a=\"1\"><b xmlns=\"\"/></Message>",
                                     text::kDocumentLimit)
                                   .root());
  // Each element is passed on its own, and the expected output has both xmlns="" removed while the
  // ordinary attribute a stays.
  removeOwnEmptyDefaultNamespaceDeclarations(stripped.root());
  removeOwnEmptyDefaultNamespaceDeclarations(const_cast<xmlNode*>(childElements(stripped.root())[0]));
  EXPECT_EQ(serialize(stripped.root()), "<Message a=\"1\"><b/></Message>");
}

TEST(XmlDocumentTest, EscapingRoundTrips) {
  const std::string value = "a<b>&\"c\"\t\r\nd";
  // The round trip holds only if tab, CR and LF in the attribute, and CR in the text, are written
  // as character references. XML would otherwise turn them into spaces or fold the line ends.
  const std::string doc = "<a x=\"" + escapeAttribute(value) + "\">" + escapeText(value) + "</a>";
  const Document parsed = parse(doc, text::kDocumentLimit);
  EXPECT_EQ(attribute(parsed.root(), "x"), value);
  EXPECT_EQ(textContent(parsed.root()), value);
}

TEST(XmlDocumentTest, DeepNestingFailsCleanly) {
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  for (int i = 0; i < 5000; ++i) deep += "</a>";
  // 5000 nested elements must end in a ParseError of kind syntax, not a crash or tooLarge.
  EXPECT_EQ(failureOf(deep, text::kDocumentLimit), ParseFailure::syntax);
}

}  // namespace
}  // namespace vdl::xml
