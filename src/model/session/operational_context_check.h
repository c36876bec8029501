#pragma once
// Whether the store holds a usable operational context: the selected company's
// access carries the current session, and the chosen context is a supported,
// well-formed operational one. The route guards and the guide queries ask this
// before anything that needs a context.

namespace vdl {

class MemorySessionStore;

bool hasSelectedOperationalContext(const MemorySessionStore& store);

}  // namespace vdl
