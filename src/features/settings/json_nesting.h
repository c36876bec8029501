#pragma once
// A guard run before JSON is parsed from stored data: the parser and the values
// it builds are recursive in places, so a text nested deeper than any file we
// write is refused up front, by a plain scan that keeps no stack.

#include <cstddef>
#include <string_view>

namespace vdl {

// Deepest nesting of objects and arrays our stored texts may have.
inline constexpr std::size_t kStoredJsonDepthLimit = 32;

// True when no object or array in `text` lies more than `limit` levels deep
// (brackets inside strings do not count). Says nothing about validity.
bool jsonNestingWithin(std::string_view text, std::size_t limit = kStoredJsonDepthLimit);

}  // namespace vdl
