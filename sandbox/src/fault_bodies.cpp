/*
 * Rewrites a correct answer body into the broken forms some transport faults send: padded past the
 * client's read limit, with one character in Latin-1, or with a document type declaration. Each
 * function takes the body by value and returns it changed.
 */
#include "fault_bodies.h"

namespace vdl::sandbox {

std::string oversizedBody(std::string body) {
  const std::size_t target = kClientAnswerLimit + 4096;
  std::string padding;
  while (body.size() + padding.size() < target) padding += "\n                                                                ";
  body += padding;
  return body;
}

std::string latin1Body(std::string body) {
  // The loop stops while i + 1 is still inside the body, so there is always a second byte to test,
  // and only the first character with a 0xC2 or 0xC3 lead is rewritten.
  for (std::size_t i = 0; i + 1 < body.size(); ++i) {
    const auto lead = static_cast<unsigned char>(body[i]);
    const auto next = static_cast<unsigned char>(body[i + 1]);
    if ((lead == 0xC2 || lead == 0xC3) && (next & 0xC0) == 0x80) {
      // Those lead bytes encode code points below 0x100, which fit one Latin-1 byte: 0xC3 0xA9
      // gives (0x03 << 6) | 0x29 = 0xE9.
      body.replace(i, 2, 1, static_cast<char>(((lead & 0x1F) << 6) | (next & 0x3F)));
      return body;
    }
  }
  // No accented letter: a stray byte that can never start a UTF-8 sequence.
  const std::size_t at = body.find("?>");
  // Inserted right after the XML declaration, or at the very start when the body has none.
  body.insert(at == std::string::npos ? 0 : at + 2, 1, static_cast<char>(0xFF));
  return body;
}

std::string doctypeBody(std::string body) {
  const std::string declaration = "<!DOCTYPE soap:Envelope [<!ENTITY sandbox \"sandbox\">]>";
  const std::size_t at = body.find("?>");
  body.insert(at == std::string::npos ? 0 : at + 2, declaration);
  return body;
}

}  // namespace vdl::sandbox
