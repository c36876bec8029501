// AccessResponseParser on any answer body: the first code that reads a
// server's reply to the sign-in.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "features/auth/access_protocol_exception.h"
#include "features/auth/access_response_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  vdl::AuthDiagnostic trace;
  try {
    (void)vdl::AccessResponseParser().parse(body, trace);
  } catch (const vdl::AccessProtocolException&) {
  }
  return 0;
}
