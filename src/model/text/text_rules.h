#pragma once
// Text ground rules shared by every protocol check: strict UTF-8, lengths in
// UTF-16 code units and in code points, the XML character test, trimming, the
// refusal of document type / entity declarations and the size limits.
//
// Usage:
//   if (!vdl::text::withinLimit(text, vdl::text::kDocumentLimit)) refuse();
//   if (vdl::text::containsDeclaration(text)) refuse();
//   auto value = vdl::text::trim(raw);          // std::string_view into raw
//   if (vdl::text::codePointLength(value) > 255) refuse();
//   if (vdl::text::utf16Length(message) > 255) refuse();
//
// All texts are UTF-8 std::string / std::string_view. The length functions are
// exact for valid UTF-8; on malformed input they are only an estimate (a
// stray byte counts as one unit, a byte F5-FF as two).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vdl::text {

// Limit of a job text, in UTF-16 code units and in UTF-8 bytes alike.
inline constexpr std::size_t kJobLimit = 65536;
// Limit of a SOAP answer and of a dataset, in UTF-16 code units and in UTF-8 bytes alike.
inline constexpr std::size_t kDocumentLimit = 2097152;

// True when the bytes form well-formed UTF-8: shortest forms only, no encoded
// surrogates, nothing above U+10FFFF, no truncated sequence.
bool isValidUtf8(std::string_view bytes);

// Strict decoding into code points; none when the bytes are not valid UTF-8.
std::optional<std::u32string> decodeUtf8(std::string_view bytes);

// Appends the UTF-8 form of one code point (which must be a Unicode scalar value).
void appendUtf8(std::string& out, char32_t codePoint);

// Number of UTF-16 code units of the text (code points above U+FFFF count two).
std::size_t utf16Length(std::string_view text);

// Number of Unicode code points of the text.
std::size_t codePointLength(std::string_view text);

// True when the text is within `limit` both in UTF-8 bytes and in UTF-16 code units.
bool withinLimit(std::string_view text, std::size_t limit);

// XML 1.0 Char: U+0009, U+000A, U+000D, U+0020-U+D7FF, U+E000-U+FFFD, U+10000-U+10FFFF.
bool isXmlChar(char32_t codePoint);

// True when the text is valid UTF-8 and every code point is an XML character.
bool isXmlText(std::string_view text);

// True for the characters removed by trim: Unicode White_Space and U+FEFF.
bool isTrimmedSpace(char32_t codePoint);

// The text without leading and trailing white space (see isTrimmedSpace).
std::string_view trim(std::string_view text);

// True when the text is empty after trimming.
bool isBlank(std::string_view text);

// True when the text contains "<!", optional white space and then "DOCTYPE" or
// "ENTITY" in any letter case, anywhere. White space is the regular-expression
// class \s: U+0009-U+000D, U+0020, U+00A0, U+1680, U+2000-U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000 and U+FEFF.
bool containsDeclaration(std::string_view text);

// ASCII-only helpers used by the field syntaxes.
bool isAsciiDigits(std::string_view text);  // one or more of 0-9
std::string asciiLower(std::string_view text);

// True when the text is a UUID in 8-4-4-4-12 hexadecimal form (either letter
// case) other than the all-zero UUID. The text is not trimmed.
bool isNonZeroUuid(std::string_view text);

// Parses "^-?[0-9]+$" within the signed 64-bit range; none otherwise.
std::optional<long long> parseInteger(std::string_view text);

}  // namespace vdl::text
