#pragma once
// Request identifiers (ComId): random RFC 4122 version 4 UUIDs in lower case,
// drawn from the kernel's secure random source (getrandom).

#include <array>
#include <cstdint>
#include <string>

namespace vdl {

class SecureComIdGenerator {
 public:
  virtual ~SecureComIdGenerator() = default;

  // A new ComId, "xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx". Throws
  // std::runtime_error when the random source fails.
  virtual std::string next() const;

  // The ComId text of 16 random bytes (version and variant bits are set here).
  static std::string format(std::array<std::uint8_t, 16> bytes);
};

}  // namespace vdl
