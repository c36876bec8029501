#pragma once
// ASCII letter case for identifiers (UUIDs, user names) that the service
// compares without regard to case.

#include <algorithm>
#include <string>
#include <string_view>

namespace vdl::sandbox {

inline std::string asciiLower(std::string_view value) {
  std::string out(value);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
  return out;
}

}  // namespace vdl::sandbox
