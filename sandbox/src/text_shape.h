#pragma once
// Fixed-shape checks by a plain scan (no regular expressions: their
// backtracking recurses per character of the input).

#include <cstddef>
#include <string_view>

namespace vdl::sandbox {

// Whether `text` has exactly the shape of `pattern`, where 'd' stands for a
// decimal digit, 'x' for a hexadecimal digit and any other character for itself.
bool hasShape(std::string_view text, std::string_view pattern);
// One to `maxDigits` decimal digits and nothing else.
bool isDigits(std::string_view text, std::size_t maxDigits);
// A UUID written 8-4-4-4-12 in hexadecimal digits of either case.
bool isUuid(std::string_view text);
// Whether `text` holds "<!" followed by optional white space and DOCTYPE or
// ENTITY (in any case): a document type or entity declaration.
bool holdsDeclaration(std::string_view text);

}  // namespace vdl::sandbox
