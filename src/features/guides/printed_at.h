#pragma once
// The moment a guide is printed or exported, as the local wall-clock time of
// this computer (the receipt and the printed page show it). GTK-free.

#include "model/common/local_date_time.h"

namespace vdl {

LocalDateTime localNow();

}  // namespace vdl
