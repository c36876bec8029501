/*
 * Tests that SecureComIdGenerator writes 16 bytes as a lower-case version 4 UUID string and that
 * next() draws distinct identifiers in that form.
 */
#include "core/soap/secure_com_id_generator.h"

#include <gtest/gtest.h>

#include <set>

namespace vdl {
namespace {

TEST(SecureComIdGeneratorTest, SetsVersionAndVariantBitsAndWritesLowerCaseHex) {
  std::array<std::uint8_t, 16> zeros{};
  std::array<std::uint8_t, 16> ones{};
  ones.fill(0xFF);
  // Byte 6 gets high nibble 4 and byte 8 gets top bits 10, so zeros give 0x40 and 0x80 while
  // all-ones give 0x4F and 0xBF.
  EXPECT_EQ(SecureComIdGenerator::format(zeros), "00000000-0000-4000-8000-000000000000");
  EXPECT_EQ(SecureComIdGenerator::format(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  std::array<std::uint8_t, 16> counting{};
  for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint8_t>(i * 17);
  // Here i * 17 gives bytes 0x00, 0x11 up to 0xFF; byte 6, 0x66, becomes 0x46, and byte 8, 0x88,
  // already has top bits 10.
  EXPECT_EQ(SecureComIdGenerator::format(counting), "00112233-4455-4677-8899-aabbccddeeff");
}

// Index 14 holds the version nibble and index 19 the variant nibble; all 200 draws must differ.
TEST(SecureComIdGeneratorTest, DrawsDistinctWellFormedIdentifiers) {
  const SecureComIdGenerator generator;
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = generator.next();
    ASSERT_EQ(id.size(), 36u) << id;
    EXPECT_EQ(id[14], '4') << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    for (std::size_t at : {8u, 13u, 18u, 23u}) EXPECT_EQ(id[at], '-') << id;
    for (const char c : id) EXPECT_TRUE(c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace vdl
