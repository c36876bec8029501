/*
 * Produces random version-4 UUID strings from the kernel's getrandom source.
 */
#include "secure_random.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace vdl::sandbox {

std::string randomUuid() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  // getrandom can return fewer bytes than asked for, so the loop keeps going until all 16 are
  // filled. A signal interruption is retried; any other error throws.
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the secure random source is unavailable");
    }
    filled += static_cast<std::size_t>(got);
  }
  // Sets the version nibble to 4 and the top variant bits to 10. Example: byte 6 of 0xAB becomes
  // 0x4B, and byte 8 of 0xFF becomes 0xBF.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A hyphen is placed before bytes 4, 6, 8 and 10, which gives 36 characters in 8-4-4-4-12
    // groups.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 0x0F]);
  }
  return out;
}

}  // namespace vdl::sandbox
