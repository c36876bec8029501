/*
 * Builds one ICU transliterator when the folder is constructed, and runs every fold through it:
 * the text is decoded from UTF-8, decomposed, stripped of nonspacing marks, lower-cased,
 * recomposed and encoded back to UTF-8.
 */
#include "text_folding.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <stdexcept>

namespace vdl::sandbox {

TextFolder::TextFolder() {
  UErrorCode status = U_ZERO_ERROR;
  // The order of the rules matters: NFD first splits "Á" into "A" plus a combining accent, so the
  // mark removal can drop the accent before NFC recomposes what is left.
  _transliterator.reset(icu::Transliterator::createInstance(
      "NFD; [:Nonspacing Mark:] Remove; Lower; NFC", UTRANS_FORWARD, status));
  if (U_FAILURE(status) || !_transliterator) {
    throw std::runtime_error(std::string("ICU cannot fold text: ") + u_errorName(status));
  }
}

TextFolder::~TextFolder() = default;

std::string TextFolder::fold(std::string_view text) const {
  icu::UnicodeString value = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  _transliterator->transliterate(value);
  std::string out;
  value.toUTF8String(out);
  return out;
}

}  // namespace vdl::sandbox
