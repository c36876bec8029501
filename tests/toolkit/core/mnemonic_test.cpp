#include "toolkit/core/mnemonic.h"

#include <gtest/gtest.h>

namespace vdl::tk {
namespace {

TEST(MnemonicTest, MarksTheFirstLetterOrDigitAndKeepsUnderscoresLiteral) {
  const struct {
    const char* text;
    const char* marked;
  } cases[] = {
      {"Guardar", "_Guardar"},
      {"«Ação»", "«_Ação»"},            // a letter after punctuation, in UTF-8
      {"Één", "_Één"},                  // a non-ASCII first letter
      {"snake_case", "_snake__case"},   // underscores of the text stay visible
      {"80 mm", "_80 mm"},
      {"— …", "— …"},                   // nothing to mark
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(withMnemonic(c.text), c.marked) << c.text;
}

}  // namespace
}  // namespace vdl::tk
