/*
 * Tests that AuthSession trims surrounding white space and keeps its id's letter case. Every text
 * that isValid refuses makes the constructor throw FormatError with one fixed message: all zero,
 * undashed, empty, blank, one digit too long, or non-hex.
 */
#include "model/session/auth_session.h"

#include <gtest/gtest.h>

#include "model/common/format_error.h"

namespace vdl {
namespace {

TEST(AuthSessionTest, TrimsAndKeepsLetterCase) {
  EXPECT_EQ(AuthSession("  0F8FAD5B-D9CB-469F-A165-70867728950E\n").id(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
  const char* refused[] = {"00000000-0000-0000-0000-000000000000", "0f8fad5bd9cb469fa16570867728950e",
                           "", "   ", "0f8fad5b-d9cb-469f-a165-70867728950e0", "g f8fad5b-d9cb-469f-a165-7086772895"};
  for (const char* text : refused) {
    try {
      AuthSession session(text);
      // This line runs only when the constructor accepted a text it should refuse.
      ADD_FAILURE() << text;
    } catch (const FormatError& e) {
      EXPECT_STREQ(e.what(), "Identificador de sessão inválido.");
    }
    EXPECT_FALSE(AuthSession::isValid(text));
  }
}

}  // namespace
}  // namespace vdl
