#pragma once
// How the guide screens write dates: always the wall-clock value received,
// never converted to another time zone.

#include <string>
#include <string_view>

#include "model/common/local_date_time.h"

namespace vdl {

// "2024-03-05 07:08:09": the ISO text with a blank for "T" and no fraction.
std::string guideListDateTime(const LocalDateTime& value);
// "05/03/2024 07:08:09".
std::string guideDetailDateTime(const LocalDateTime& value);
// A stored filter date "2024-03-05" as "05/03/2024".
std::string filterDateForDisplay(std::string_view isoDate);

}  // namespace vdl
