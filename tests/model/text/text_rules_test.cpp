/*
 * Tests the byte-level text helpers in vdl::text. They cover strict UTF-8 validation and decoding,
 * encoding back, counts of UTF-16 units and code points, and size limits. They also cover XML
 * character rules, Unicode-aware trimming, detection of markup declarations, integer parsing and
 * UUID checks. Many inputs are built at lengths of 8, 16 or hundreds of bytes, so that the
 * helpers' multi-byte steps meet each fault at different offsets and at block edges.
 */
#include "model/text/text_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace vdl::text {
namespace {

// Bytes are kept in a std::string so a case can hold an embedded nul.
struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
};

TEST(TextRulesTest, StrictUtf8RefusesEveryMalformedForm) {
  const Utf8Case cases[] = {
      {"ascii", "abc", true},
      {"empty", "", true},
      {"two bytes", "\xC3\xA9", true},
      {"three bytes", "\xE2\x82\xAC", true},
      {"four bytes", "\xF0\x9F\x98\x80", true},
      {"max scalar", "\xF4\x8F\xBF\xBF", true},
      {"embedded nul", std::string("a\0b", 3), true},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three", "\xE0\x80\xAF", false},
      {"overlong four", "\xF0\x80\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above max", "\xF4\x90\x80\x80", false},
      {"lone continuation", "\x80", false},
      {"truncated", "\xE2\x82", false},
      {"bad continuation", "\xE2\x28\xA1", false},
      {"invalid lead", "\xFF", false},
      // Longer texts, so that eight-byte steps meet the faults at every alignment.
      {"ascii run then two bytes", std::string(16, 'a') + "\xC3\xA9" + std::string(16, 'a'), true},
      {"ascii run then truncated", std::string(16, 'a') + "\xE2\x82", false},
      {"overlong inside a run", std::string(13, 'a') + "\xC0\xAF" + std::string(9, 'b'), false},
      {"lone continuation after a run", std::string(8, 'a') + "\x80" + std::string(8, 'a'), false},
      // Runs longer than a block of several words, and faults among dense accents.
      {"long ascii then accents", std::string(300, 'a') + [] {
         std::string t;
         for (int i = 0; i < 50; ++i) t += "\xC3\xA9";
         return t;
       }() + std::string(100, 'a'), true},
      {"overlong after a long run", std::string(200, 'a') + "\xC0\xAF" + std::string(70, 'a'), false},
      {"truncated among accents", [] {
         std::string t;
         for (int i = 0; i < 40; ++i) t += "\xC3\xA9";
         return t;
       }() + "\xC3" + std::string(40, 'a'), false},
  };
  for (const auto& c : cases) {
    // isValidUtf8 and decodeUtf8 must agree on every case.
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.name;
    EXPECT_EQ(decodeUtf8(c.bytes).has_value(), c.valid) << c.name;
  }
  // One-, two- and four-byte forms decode to three code points in order.
  EXPECT_EQ(*decodeUtf8("a\xC3\xA9\xF0\x9F\x98\x80"), (std::u32string{U'a', 0xE9, 0x1F600}));
}

TEST(TextRulesTest, EncodesCodePointsBackToUtf8) {
  std::string out;
  // appendUtf8 appends each code point after what out already holds, as one to four bytes.
  for (char32_t cp : {char32_t{0x41}, char32_t{0xE9}, char32_t{0x20AC}, char32_t{0x1F600}})
    appendUtf8(out, cp);
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(TextRulesTest, CountsUtf16UnitsAndCodePoints) {
  struct Case {
    std::string text;
    std::size_t units;
    std::size_t points;
  };
  // A four-byte sequence counts as 2 UTF-16 units but 1 code point, while shorter forms count 1
  // and 1. For example, "a" plus a four-byte sequence plus "b" gives 1+2+1 = 4 units and 3 points.
  const Case cases[] = {
      {"", 0, 0},
      {"abc", 3, 3},
      {"\xC3\xA9", 1, 1},
      {"\xE2\x82\xAC", 1, 1},
      {"\xF0\x9F\x98\x80", 2, 1},
      {"a\xF0\x9F\x98\x80" "b", 4, 3},
      // Longer texts: four-byte and two-byte forms across eight-byte steps.
      {"abcdefg\xF0\x9F\x98\x80" "abcdefgh", 17, 16},
      {[] {
         std::string t;
         // Each repeat is a four-byte sequence, "a" and a two-byte sequence, giving 2+1+1 = 4
         // units and 3 points. Ten repeats give 40 and 30.
         for (int i = 0; i < 10; ++i) t += "\xF0\x9F\x98\x80" "a\xC3\xA9";
         return t;
       }(),
       40, 30},
      // Long enough for whole blocks and for counts kept in byte lanes.
      {[] {
         std::string t;
         for (int i = 0; i < 1000; ++i) t += "\xC3\xA9";
         // 1000 two-byte sequences plus 3000 ASCII letters make 4000 under both counts.
         return t + std::string(3000, 'a');
       }(),
       4000, 4000},
      {[] {
         std::string t = std::string(70, 'a');
         for (int i = 0; i < 300; ++i) t += "\xF0\x9F\x98\x80";
         // 70 letters plus 300 four-byte sequences make 70+600 = 670 units but only 70+300 = 370
         // points.
         return t;
       }(),
       670, 370},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16Length(c.text), c.units) << c.text;
    EXPECT_EQ(codePointLength(c.text), c.points) << c.text;
  }
}

TEST(TextRulesTest, LimitCountsBytesAndUnits) {
  // A text exactly at the limit passes, and one byte more fails.
  EXPECT_TRUE(withinLimit(std::string(kDocumentLimit, 'a'), kDocumentLimit));
  EXPECT_FALSE(withinLimit(std::string(kDocumentLimit + 1, 'a'), kDocumentLimit));
  // 2 bytes but 1 unit per character: the byte count decides.
  std::string accents;
  // kJobLimit/2+1 two-byte sequences take at least kJobLimit+1 bytes, while their unit count stays
  // about half the limit.
  for (std::size_t i = 0; i < kJobLimit / 2 + 1; ++i) accents += "\xC3\xA9";
  EXPECT_FALSE(withinLimit(accents, kJobLimit));
}

TEST(TextRulesTest, XmlCharacterBoundaries) {
  // The cases mark the edges of the XML 1.0 Char ranges: tab, LF and CR, then 0x20 to 0xD7FF,
  // 0xE000 to 0xFFFD, and 0x10000 to 0x10FFFF.
  const std::pair<char32_t, bool> cases[] = {
      {0x00, false},    {0x01, false},    {0x08, false},    {0x09, true},     {0x0A, true},
      {0x0B, false},    {0x0D, true},     {0x1F, false},    {0x20, true},     {0xD7FF, true},
      {0xD800, false},  {0xDFFF, false},  {0xE000, true},   {0xFFFD, true},   {0xFFFE, false},
      {0xFFFF, false},  {0x10000, true},  {0x10FFFF, true}, {0x110000, false},
  };
  for (const auto& [cp, ok] : cases) EXPECT_EQ(isXmlChar(cp), ok) << std::hex << static_cast<unsigned long>(cp);
  // isXmlText needs valid UTF-8 and an allowed code point at every position.
  EXPECT_TRUE(isXmlText("ok \xF0\x9F\x98\x80\t\r\n"));
  EXPECT_FALSE(isXmlText("bad \x01"));
  EXPECT_FALSE(isXmlText("\xED\xA0\x80"));  // an encoded surrogate is not even UTF-8
  EXPECT_FALSE(isXmlText("\xEF\xBF\xBE"));  // U+FFFE
}

TEST(TextRulesTest, TrimRemovesUnicodeWhiteSpaceOnly) {
  // Only white space at the two ends is removed, ASCII or not. White space inside the text stays,
  // and a zero width space is not white space.
  const std::pair<std::string, std::string> cases[] = {
      {"  abc  ", "abc"},
      {"\t\r\n abc\n", "abc"},
      {"\xC2\xA0" "abc\xE3\x80\x80", "abc"},    // no-break space, ideographic space
      {"\xEF\xBB\xBF" "abc", "abc"},            // byte order mark
      {"a b", "a b"},
      {"   ", ""},
      {"", ""},
      {"\xE2\x80\x8B" "abc", "\xE2\x80\x8B" "abc"},  // zero width space is not white space
      {"abc\xC3\xA9 ", "abc\xC3\xA9"},
      // Long runs of padding, taken eight spaces at a time.
      {std::string(20, ' ') + "abc" + std::string(19, ' '), "abc"},
      {std::string(16, ' ') + "\xC2\xA0" + std::string(16, ' ') + "x" + std::string(24, ' ') + "\xE3\x80\x80",
       "x"},
      {"ab" + std::string(16, ' ') + "c", "ab" + std::string(16, ' ') + "c"},
      {"x" + std::string(16, ' '), "x"},
      {std::string(16, ' ') + "x", "x"},
      {std::string(32, ' '), ""},
      // Padding longer than the chunks compared at once, ending off their edges.
      {std::string(600, ' ') + "x" + std::string(601, ' '), "x"},
      {std::string(300, ' ') + "\xC2\xA0" + std::string(300, ' ') + "y z" + std::string(513, ' '), "y z"},
      {"a" + std::string(1000, ' ') + "b", "a" + std::string(1000, ' ') + "b"},
      {std::string(1000, ' '), ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(trim(in), out) << in;
  // isBlank holds when trimming leaves nothing.
  EXPECT_TRUE(isBlank(" \n\t"));
  EXPECT_FALSE(isBlank(" x "));
}

TEST(TextRulesTest, DeclarationRefusalMatchesAnyCaseAndWhiteSpace) {
  // A text is refused when "<!" is followed by optional white space, non-ASCII included, then
  // DOCTYPE or ENTITY in any letter case. This holds anywhere in the text, even inside CDATA.
  // Comments, bare CDATA markers and a truncated keyword are not refused.
  const std::pair<std::string, bool> cases[] = {
      {"<!DOCTYPE x>", true},
      {"<!doctype x>", true},
      {"<!DocType x>", true},
      {"<! \t\r\nDOCTYPE x>", true},
      {"<!\xC2\xA0" "ENTITY x>", true},
      {"<a><![CDATA[<!ENTITY]]></a>", true},
      {"text <!entity", true},
      {"<!-- DOCTYPE -->", false},
      {"<![CDATA[x]]>", false},
      {"<! -DOCTYPE", false},
      {"DOCTYPE", false},
      {"<!DOCTYP", false},
      {"<", false},
      {"<!", false},
  };
  for (const auto& [text, refused] : cases) EXPECT_EQ(containsDeclaration(text), refused) << text;
}

TEST(TextRulesTest, IntegerSyntaxAndRange) {
  // Syntax is an optional leading minus and then ASCII digits only. Leading zeros and "-0" are
  // allowed, a plus sign or padding is not, and values outside the long long range give nullopt.
  const std::pair<std::string, std::optional<long long>> cases[] = {
      {"0", 0},
      {"00", 0},
      {"-0", 0},
      {"42", 42},
      {"-42", -42},
      {"9223372036854775807", 9223372036854775807LL},
      {"-9223372036854775808", -9223372036854775807LL - 1},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"+1", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"1a", std::nullopt},
      {" 1", std::nullopt},
      {"\xD9\xA1", std::nullopt},  // Arabic-Indic one: ASCII digits only
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parseInteger(text), value) << text;
}

TEST(TextRulesTest, NonZeroUuid) {
  // The accepted form is 8-4-4-4-12 hex digits with dashes in any letter case, with no braces,
  // padding or missing digit, and not all zero.
  const std::pair<std::string, bool> cases[] = {
      {"0f8fad5b-d9cb-469f-a165-70867728950e", true},
      {"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
      {"00000000-0000-0000-0000-000000000000", false},
      {"0f8fad5bd9cb469fa16570867728950e", false},
      {"0f8fad5b-d9cb-469f-a165-70867728950", false},
      {"0f8fad5b-d9cb-469f-a165-70867728950g", false},
      {" 0f8fad5b-d9cb-469f-a165-70867728950e", false},
      {"{0f8fad5b-d9cb-469f-a165-70867728950}", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(isNonZeroUuid(text), ok) << text;
}

}  // namespace
}  // namespace vdl::text
