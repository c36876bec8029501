#include "features/guides/receipt/escpos_text.h"

#include <glib.h>

#include <array>
#include <optional>

#include "model/text/text_rules.h"

namespace vdl {

namespace {

// WPC1252 bytes 0x80..0x9F; 0 marks the five the code page leaves unused.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::optional<char> directByte(char32_t c) {
  if (c < 0x20 || c == 0x7F) return ' ';  // never a printer command
  if (c < 0x7F) return static_cast<char>(c);
  if (c >= 0xA0 && c <= 0xFF) return static_cast<char>(static_cast<unsigned char>(c));
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] != 0 && kHighControls[i] == c) return static_cast<char>(static_cast<unsigned char>(0x80 + i));
  }
  if (c >= 0x80 && c < 0xA0) return ' ';  // C1 controls
  return std::nullopt;
}

// Letters that carry no accent to strip but have a plain form.
std::optional<char> plainLetter(char32_t c) {
  switch (c) {
    case 0x0141: return 'L';  // Ł
    case 0x0142: return 'l';  // ł
    case 0x0110: return 'D';  // Đ
    case 0x0111: return 'd';  // đ
    case 0x0131: return 'i';  // ı
    case 0x2212: return '-';  // minus sign
    case 0x2010: case 0x2011: return '-';
    case 0x00A0: case 0x2007: case 0x202F: return ' ';
    default: return std::nullopt;
  }
}

char fallback(char32_t c) {
  if (const auto plain = plainLetter(c)) return *plain;
  // The first character of the canonical decomposition: the base letter of an
  // accented one (ő → o, ș → s) when the code page holds it.
  gunichar decomposed[G_UNICHAR_MAX_DECOMPOSITION_LENGTH];
  const gsize length = g_unichar_fully_decompose(static_cast<gunichar>(c), FALSE, decomposed,
                                                 G_UNICHAR_MAX_DECOMPOSITION_LENGTH);
  if (length > 1 || (length == 1 && decomposed[0] != c)) {
    if (const auto base = directByte(decomposed[0]); base && *base != ' ') return *base;
  }
  return '?';
}

}  // namespace

std::string encodeWpc1252(std::string_view utf8) {
  const std::optional<std::u32string> decoded = text::decodeUtf8(utf8);
  if (!decoded) return std::string(utf8.size() > 0 ? 1 : 0, '?');
  std::string out;
  out.reserve(decoded->size());
  for (const char32_t c : *decoded) {
    const std::optional<char> byte = directByte(c);
    out += byte ? *byte : fallback(c);
  }
  return out;
}

std::vector<std::string> wrapColumns(std::string_view encoded, std::size_t width) {
  std::vector<std::string> lines;
  if (width == 0) return lines;
  std::string line;
  const auto flush = [&] {
    lines.push_back(line);
    line.clear();
  };
  std::size_t at = 0;
  while (at < encoded.size()) {
    if (encoded[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(encoded.find(' ', at), encoded.size());
    std::string_view word = encoded.substr(at, end - at);
    at = end;
    if (!line.empty() && line.size() + 1 + word.size() <= width) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) flush();
    // Only a word longer than a whole line is cut.
    while (word.size() > width) {
      line = word.substr(0, width);
      flush();
      word.remove_prefix(width);
    }
    line = word;
  }
  if (!line.empty() || lines.empty()) flush();
  return lines;
}

}  // namespace vdl
