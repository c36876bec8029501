/*
 * Formats a wall-clock value as zone-less ISO 8601 text through snprintf into a fixed buffer.
 */
#include "model/common/local_date_time.h"

#include <cstdio>

namespace vdl {

std::string LocalDateTime::toIsoString() const {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour,
                minute, second);
  std::string out(buffer);
  // Example: nanosecond 500000000 prints ".500000000" and the loop strips it to ".5"; since the
  // value is nonzero, a nonzero digit always stops the loop before the dot.
  if (nanosecond != 0) {
    std::snprintf(buffer, sizeof buffer, ".%09u", static_cast<unsigned>(nanosecond));
    std::string fraction(buffer);
    while (fraction.back() == '0') fraction.pop_back();
    out += fraction;
  }
  return out;
}

}  // namespace vdl
