#pragma once
// The baseline for the page-load figures: the envelope a page sends (a guide
// list page, a guide's detail, a page of the LER catalog) posted with nothing
// but libsoup (a fresh session per request, like the application's exchange,
// trusting the sandbox's CA), and the bare libxml2 parse of its answer.

#include <string>

#include "model/session/memory_session_store.h"

namespace vdl::bench {

// The envelope the guide list sends for `page` of the selected context, with a
// fresh ComId each call.
std::string guidePageEnvelope(const MemorySessionStore& store, std::int64_t page);
// The envelope the detail page sends for `guideId` in the selected context.
std::string guideDetailEnvelope(const MemorySessionStore& store, std::int64_t guideId);
// The envelope the LER catalog sends for `page` of the codes matching `search`.
std::string lerPageEnvelope(const MemorySessionStore& store, const std::string& search, std::int64_t page);

// Posts `envelope` to `url` synchronously and returns the answer body; exits
// the program on a transport failure or a status other than 200.
std::string postBare(const std::string& url, const std::string& caFile, const std::string& envelope);

// Parses `answer` into a libxml2 document and frees it; false when not well-formed.
bool parseBare(const std::string& answer);

}  // namespace vdl::bench
