#pragma once
// Splits a fuzzer input into a leading selector byte and the remaining text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/common/mobile_action.h"

namespace vdl::fuzz {

struct Input {
  std::uint8_t selector = 0;
  std::string_view text;
};

inline Input split(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  return {data[0], std::string_view(reinterpret_cast<const char*>(data + 1), size - 1)};
}

inline MobileAction actionOf(std::uint8_t selector) {
  return kMobileActions[selector % kMobileActions.size()];
}

}  // namespace vdl::fuzz
