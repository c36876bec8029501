#pragma once
// Session identifiers come from the kernel's secure random source: they are the
// only credential of every later request, so they must not be guessable.

#include <string>

namespace vdl::sandbox {

// A random RFC 4122 version-4 UUID in lower case, 8-4-4-4-12.
std::string randomUuid();

}  // namespace vdl::sandbox
