#pragma once
// Mnemonics for labels shown in any language: the first letter or digit of
// the text is the one underlined, so that every translation has one without a
// marker in each catalogue. Two controls of a page sharing a letter take turns
// on repeated presses, as GTK does. GTK-free.
//
//   label.set_text_with_mnemonic(vdl::tk::withMnemonic("Guardar"));  // "_Guardar"

#include <string>
#include <string_view>

namespace vdl::tk {

// TEXT with its underscores doubled and one placed before its first letter or
// digit (none when it has no such character).
std::string withMnemonic(std::string_view text);

}  // namespace vdl::tk
