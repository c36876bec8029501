/*
 * Reads the current local time through GLib and copies its date and time fields into a
 * LocalDateTime, with zero in the final field.
 */
#include "features/guides/printed_at.h"

#include <glib.h>

#include <memory>

namespace vdl {

LocalDateTime localNow() {
  // The unique_ptr unrefs the GDateTime on every path out.
  const std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> now(g_date_time_new_now_local(), &g_date_time_unref);
  return LocalDateTime{g_date_time_get_year(now.get()),   g_date_time_get_month(now.get()),
                       g_date_time_get_day_of_month(now.get()), g_date_time_get_hour(now.get()),
                       g_date_time_get_minute(now.get()), g_date_time_get_second(now.get()), 0};
}

}  // namespace vdl
