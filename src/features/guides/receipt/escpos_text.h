#pragma once
// Text for a receipt printer: the printer is switched to code page WPC1252
// (ESC t 16), which holds every letter of Portuguese and of the other
// interface languages, and every text is encoded into it. A character the
// code page lacks becomes its plain letter (ł → l) or "?"; control characters
// from outside data become blanks, so a value can never send a command to the
// printer. GTK-free.
//
//   std::string bytes = encodeWpc1252("Ação");            // "A\xE7\xE3o"
//   auto lines = wrapColumns(bytes, 32);                   // words kept whole

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vdl {

// ESC t n selects the printer's character table; 16 is WPC1252 on ESC/POS printers.
inline constexpr char kEscPosCodePageWpc1252 = 16;

// UTF-8 in, one WPC1252 byte per character out (invalid UTF-8 gives "?").
std::string encodeWpc1252(std::string_view utf8);

// Encoded text in lines of at most `width` bytes: words are moved whole to the
// next line and only a word longer than a line is cut; runs of blanks count as one.
std::vector<std::string> wrapColumns(std::string_view encoded, std::size_t width);

}  // namespace vdl
