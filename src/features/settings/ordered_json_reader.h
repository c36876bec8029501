#pragma once
// Reads a JSON text into an ordered_json in time linear in its size. The
// library's own parser looks every member name up in the object built so far,
// which for an ordered object is a linear search: an object of n members costs
// n² comparisons (seconds for a 1 MiB file of small members). This reader keeps
// a hash index of each open object's names instead.

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace vdl {

// The value of `text`, or nothing when it is not one well-formed JSON value.
// Members keep their order; of a name given twice the last value wins, in the
// place of the first (as with nlohmann::ordered_json::parse). Recursive in the
// nesting depth: guard deep texts with jsonNestingWithin first.
std::optional<nlohmann::ordered_json> readOrderedJson(std::string_view text);

}  // namespace vdl
