#pragma once
// Reads the head of an HTTP/1.1 request (request line and headers) with a
// plain scan and bounded sizes, so that no input can make it recurse, grow
// without limit or wait for a body it will refuse anyway.

#include <cstddef>
#include <optional>
#include <string_view>

#include "http_message.h"

namespace vdl::sandbox {

inline constexpr std::size_t kHeadLimit = 16 * 1024;  // bytes up to the blank line
inline constexpr std::size_t kHeaderCountLimit = 100;

struct HeadOutcome {
  enum class Kind {
    incomplete,  // no blank line yet, still within the limits
    complete,    // `request` holds method, target and headers; `bodyLength` bytes follow
    refused,     // answer `status` and close
  };
  Kind kind = Kind::incomplete;
  HttpRequest request;
  std::size_t headLength = 0;  // bytes of the head, blank line included
  std::size_t bodyLength = 0;
  unsigned status = 0;
};

// `received` holds everything read so far; `bodyLimit` is the largest body accepted.
HeadOutcome readRequestHead(std::string_view received, std::size_t bodyLimit);

}  // namespace vdl::sandbox
