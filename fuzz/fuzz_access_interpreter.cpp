// LegacyAccessResultInterpreter on the root element of any well-formed text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/text/text_rules.h"
#include "core/xml/xml_document.h"
#include "features/auth/access_protocol_exception.h"
#include "features/auth/legacy_access_result_interpreter.h"

// Each input is parsed as XML within the document limit, and the root of the parsed document is
// handed to the interpreter.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Views the raw bytes as text without copying them and without needing a terminating null.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    // ParseError and AccessProtocolException are the expected refusals, so both are swallowed; any
    // other exception leaves this function and ends the run.
    const vdl::xml::Document document = vdl::xml::parse(text, vdl::text::kDocumentLimit);
    (void)vdl::LegacyAccessResultInterpreter().interpret(document.root());
  } catch (const vdl::xml::ParseError&) {
  } catch (const vdl::AccessProtocolException&) {
  }
  return 0;
}
