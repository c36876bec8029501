#pragma once
// Rewrites of a correct answer body for the transport-level faults.

#include <cstddef>
#include <string>

namespace vdl::sandbox {

// Largest answer the client reads; oversized bodies go just beyond it.
inline constexpr std::size_t kClientAnswerLimit = 2097152;

// The body followed by white space (still well-formed XML) up to beyond the limit.
std::string oversizedBody(std::string body);
// The first two-byte UTF-8 character re-encoded as Latin-1, as a service with
// a misconfigured encoding would send it.
std::string latin1Body(std::string body);
// A document type declaration (with an internal entity) right after the XML declaration.
std::string doctypeBody(std::string body);

}  // namespace vdl::sandbox
