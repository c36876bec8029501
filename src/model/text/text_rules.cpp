#include "model/text/text_rules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vdl::text {
namespace {

// Decodes one code point at `pos`, advancing it. Returns none for a malformed
// sequence (pos then points past the offending lead byte).
std::optional<char32_t> decodeOne(std::string_view s, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return std::nullopt;
  }
  if (pos + length > s.size()) {
    ++pos;
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char c = byte(pos + i);
    if ((c & 0xC0) != 0x80) {
      ++pos;
      return std::nullopt;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return std::nullopt;
  }
  pos += length;
  return cp;
}

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t wordAt(std::string_view s, std::size_t pos) {
  std::uint64_t x;
  std::memcpy(&x, s.data() + pos, 8);
  return x;
}

// Number of bytes whose high bit is set in `flags` (only bits 7, 15, ... may be
// set). A multiplication instead of popcount, which without a target flag is a
// library call.
std::size_t countFlaggedBytes(std::uint64_t flags) {
  return static_cast<std::size_t>(((flags >> 7) * 0x0101010101010101ULL) >> 56);
}

// Texts up to 2 MiB are scanned in blocks of eight words: long runs of ASCII
// (and of padding blanks) then cost one test per 64 bytes.
constexpr std::size_t kBlock = 64;

// The words of the block at `pos`, each XORed with `pattern` and ORed
// together: zero when all its bytes repeat the pattern's byte.
std::uint64_t blockDifference(std::string_view s, std::size_t pos, std::uint64_t pattern) {
  std::uint64_t difference = 0;
  for (std::size_t w = pos; w < pos + kBlock; w += 8) difference |= wordAt(s, w) ^ pattern;
  return difference;
}

bool isAsciiBlock(std::string_view s, std::size_t pos) { return (blockDifference(s, pos, 0) & kHighBits) == 0; }

constexpr std::uint64_t kSpaces = 0x2020202020202020ULL;

// Long runs of blanks are compared against this many spaces at once, by the
// C library's vectorised memcmp.
constexpr std::size_t kSpaceChunk = 256;
constexpr auto kSpaceChunkText = [] {
  std::array<char, kSpaceChunk> spaces{};
  spaces.fill(' ');
  return spaces;
}();
const char* spaceChunk() { return kSpaceChunkText.data(); }

// Length of the run of ASCII spaces at the start of `s`, in whole words, for
// the common padding.
std::size_t leadingSpaceRun(std::string_view s) {
  std::size_t i = 0;
  while (i + kSpaceChunk <= s.size() && std::memcmp(s.data() + i, spaceChunk(), kSpaceChunk) == 0) i += kSpaceChunk;
  while (i + kBlock <= s.size() && blockDifference(s, i, kSpaces) == 0) i += kBlock;
  while (i + 8 <= s.size() && wordAt(s, i) == kSpaces) i += 8;
  return i;
}

std::size_t trailingSpaceRun(std::string_view s) {
  std::size_t i = 0;
  while (i + kSpaceChunk <= s.size() &&
         std::memcmp(s.data() + s.size() - i - kSpaceChunk, spaceChunk(), kSpaceChunk) == 0)
    i += kSpaceChunk;
  while (i + kBlock <= s.size() && blockDifference(s, s.size() - i - kBlock, kSpaces) == 0) i += kBlock;
  while (i + 8 <= s.size() && wordAt(s, s.size() - i - 8) == kSpaces) i += 8;
  return i;
}

// True when the word holds four whole two-byte sequences (a C2-DF lead, then a
// continuation byte), as a run of accented Latin letters does. Bytes are read
// as 16-bit lanes, lead byte low, so only where words are little-endian.
bool isFourTwoByteSequences(std::uint64_t x) {
  if constexpr (std::endian::native != std::endian::little) return false;
  constexpr std::uint64_t kLeadMask = 0x00E000E000E000E0ULL;  // 110xxxxx
  constexpr std::uint64_t kLeads = 0x00C000C000C000C0ULL;
  constexpr std::uint64_t kContinuationMask = 0xC000C000C000C000ULL;  // 10xxxxxx
  constexpr std::uint64_t kContinuations = 0x8000800080008000ULL;
  // Bits 1-4 of a lead are zero only in C0 and C1, which start overlong forms;
  // adding 7FFF carries into bit 15 of a lane exactly when they are not.
  constexpr std::uint64_t kLeadValueBits = 0x001E001E001E001EULL;
  constexpr std::uint64_t kLaneTops = 0x8000800080008000ULL;
  return (x & kLeadMask) == kLeads && (x & kContinuationMask) == kContinuations &&
         (((x & kLeadValueBits) + 0x7FFF7FFF7FFF7FFFULL) & kLaneTops) == kLaneTops;
}

// Continuation bytes (10xxxxxx) and lead bytes of four-byte sequences
// (11110xxx and above) of one word, added to the counts.
void countUtf16Adjustments(std::uint64_t x, std::size_t& continuation, std::size_t& fourByteLeads) {
  if ((x & kHighBits) == 0) return;
  continuation += countFlaggedBytes(x & ~(x << 1) & kHighBits);
  fourByteLeads += countFlaggedBytes(x & (x << 1) & (x << 2) & (x << 3) & kHighBits);
}

// The \s class of regular expressions (white space and line terminators).
bool isRegexSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool matchesWordIgnoringCase(std::string_view s, std::size_t pos, std::string_view upperWord) {
  if (pos + upperWord.size() > s.size()) return false;
  for (std::size_t i = 0; i < upperWord.size(); ++i) {
    char c = s[pos + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upperWord[i]) return false;
  }
  return true;
}

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  const std::size_t size = bytes.size();
  std::size_t pos = 0;
  while (pos < size) {
    if (pos + kBlock <= size && isAsciiBlock(bytes, pos)) {
      pos += kBlock;
      continue;
    }
    if (pos + 8 <= size && (wordAt(bytes, pos) & kHighBits) == 0) {
      pos += 8;  // eight ASCII bytes
      continue;
    }
    while (pos + 8 <= size && isFourTwoByteSequences(wordAt(bytes, pos))) pos += 8;
    // Byte by byte up to the end of this word before trying whole blocks
    // again, so that text dense in accents does not test a block per letter.
    const std::size_t wordEnd = std::min(pos + 8, size);
    while (pos < wordEnd) {
      const auto lead = static_cast<unsigned char>(bytes[pos]);
      if (lead < 0x80) {
        ++pos;
      } else if (lead >= 0xC2 && lead <= 0xDF && pos + 1 < size && isContinuation(bytes[pos + 1])) {
        // Two-byte sequences (accented Latin letters) are most of what is not
        // ASCII; C2-DF leads admit no overlong form and no surrogate.
        pos += 2;
      } else if (!decodeOne(bytes, pos)) {
        return false;
      }
    }
  }
  return true;
}

std::optional<std::u32string> decodeUtf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto cp = decodeOne(bytes, pos);
    if (!cp) return std::nullopt;
    out.push_back(*cp);
  }
  return out;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::size_t codePointLength(std::string_view text) {
  // Every byte but a continuation byte starts a code point; eight at a time.
  std::size_t continuation = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    const std::uint64_t x = wordAt(text, i);
    continuation += countFlaggedBytes(x & ~(x << 1) & kHighBits);
  }
  for (; i < text.size(); ++i) continuation += isContinuation(text[i]) ? 1 : 0;
  return text.size() - continuation;
}

std::size_t utf16Length(std::string_view text) {
  // Every byte that is not a continuation byte starts a unit; a lead byte of
  // F0 or above starts a surrogate pair. Counted a block at a time: long
  // texts are mostly ASCII.
  std::size_t continuation = 0;
  std::size_t fourByteLeads = 0;
  std::size_t i = 0;
  for (; i + kBlock <= text.size(); i += kBlock) {
    if (isAsciiBlock(text, i)) continue;
    for (std::size_t w = i; w < i + kBlock; w += 8) countUtf16Adjustments(wordAt(text, w), continuation, fourByteLeads);
  }
  for (; i + 8 <= text.size(); i += 8) countUtf16Adjustments(wordAt(text, i), continuation, fourByteLeads);
  for (; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    continuation += (b & 0xC0) == 0x80;
    fourByteLeads += b >= 0xF0;
  }
  return text.size() - continuation + fourByteLeads;
}

bool withinLimit(std::string_view text, std::size_t limit) {
  // Every UTF-16 unit needs at least one UTF-8 byte, so the byte bound implies
  // the unit bound; the unit count is still checked so the rule reads as stated.
  return text.size() <= limit && utf16Length(text) <= limit;
}

bool isXmlChar(char32_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool isXmlText(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto cp = decodeOne(text, pos);
    if (!cp || !isXmlChar(*cp)) return false;
  }
  return true;
}

bool isTrimmedSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

std::string_view trim(std::string_view text) {
  // ASCII is decided on the byte; only other bytes go through decoding.
  const auto asciiSpace = [](unsigned char b) { return b == 0x20 || (b >= 0x09 && b <= 0x0D); };
  std::size_t begin = leadingSpaceRun(text);
  while (begin < text.size()) {
    const auto b = static_cast<unsigned char>(text[begin]);
    if (b < 0x80) {
      if (!asciiSpace(b)) break;
      ++begin;
      continue;
    }
    std::size_t next = begin;
    const auto cp = decodeOne(text, next);
    if (!cp || !isTrimmedSpace(*cp)) break;
    begin = next;
  }
  std::size_t end = text.size() - trailingSpaceRun(text.substr(begin));
  while (end > begin) {
    const auto b = static_cast<unsigned char>(text[end - 1]);
    if (b < 0x80) {
      if (!asciiSpace(b)) break;
      --end;
      continue;
    }
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    while (start > begin && isContinuation(text[start]) && end - start < 4) --start;
    std::size_t next = start;
    const auto cp = decodeOne(text, next);
    if (!cp || next != end || !isTrimmedSpace(*cp)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool isBlank(std::string_view text) { return trim(text).empty(); }

bool containsDeclaration(std::string_view text) {
  for (std::size_t pos = text.find("<!"); pos != std::string_view::npos;
       pos = text.find("<!", pos + 2)) {
    std::size_t i = pos + 2;
    while (i < text.size()) {
      std::size_t next = i;
      const auto cp = decodeOne(text, next);
      if (!cp || !isRegexSpace(*cp)) break;
      i = next;
    }
    if (matchesWordIgnoringCase(text, i, "DOCTYPE") || matchesWordIgnoringCase(text, i, "ENTITY"))
      return true;
  }
  return false;
}

bool isAsciiDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool isNonZeroUuid(std::string_view text) {
  static constexpr std::size_t kGroups[] = {8, 4, 4, 4, 12};
  if (text.size() != 36) return false;
  std::size_t pos = 0;
  bool allZero = true;
  for (std::size_t g = 0; g < 5; ++g) {
    if (g > 0) {
      if (text[pos] != '-') return false;
      ++pos;
    }
    for (std::size_t i = 0; i < kGroups[g]; ++i, ++pos) {
      if (!isHex(text[pos])) return false;
      allZero = allZero && text[pos] == '0';
    }
  }
  return !allZero;
}

std::optional<long long> parseInteger(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  if (!isAsciiDigits(digits)) return std::nullopt;
  // Accumulate towards the negative side, which holds one more value.
  long long value = 0;
  constexpr long long kMin = std::numeric_limits<long long>::min();
  for (const char c : digits) {
    const int d = c - '0';
    if (value < (kMin + d) / 10) return std::nullopt;
    value = value * 10 - d;
  }
  if (negative) return value;
  if (value == kMin) return std::nullopt;
  return -value;
}

}  // namespace vdl::text
