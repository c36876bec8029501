#pragma once
// The baseline for the guide list figures: one `listGuides` envelope sent with
// nothing but libsoup (a fresh session per request, like the application's
// exchange, trusting the sandbox's CA), and the bare libxml2 parse of its answer.

#include <string>

#include "model/session/memory_session_store.h"

namespace vdl::bench {

// The envelope the guide list sends for `page` of the selected context, with a
// fresh ComId each call.
std::string guidePageEnvelope(const MemorySessionStore& store, std::int64_t page);

// Posts `envelope` to `url` synchronously and returns the answer body; exits
// the program on a transport failure or a status other than 200.
std::string postBare(const std::string& url, const std::string& caFile, const std::string& envelope);

// Parses `answer` into a libxml2 document and frees it; false when not well-formed.
bool parseBare(const std::string& answer);

}  // namespace vdl::bench
