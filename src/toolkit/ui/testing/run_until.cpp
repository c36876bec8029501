#include "toolkit/ui/testing/run_until.h"

#include <glib.h>

#include <algorithm>

#include "toolkit/core/task.h"

namespace vdl::tk::testing {

namespace {

// Wakes a blocking loop iteration regularly so the condition is checked even
// when nothing else happens.
class Ticker {
 public:
  Ticker() : _id(g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr)) {}
  ~Ticker() { g_source_remove(_id); }
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

 private:
  guint _id;
};

}  // namespace

bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(limit.count()) * 1000;
  Ticker ticker;
  while (!condition()) {
    if (g_get_monotonic_time() >= deadline) return condition();
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

void runPending() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

bool runUntilSettled(std::chrono::milliseconds limit) {
  const gint64 end = g_get_monotonic_time() + static_cast<gint64>(limit.count()) * 1000;
  for (;;) {
    const auto left = std::chrono::milliseconds(std::max<gint64>(0, (end - g_get_monotonic_time()) / 1000));
    if (!runUntil([] { return spawnedTasksRunning() == 0; }, left)) return false;
    // What was ready may start another task; then wait for that one too.
    runPending();
    if (spawnedTasksRunning() == 0) return true;
  }
}

void runFor(std::chrono::milliseconds duration) {
  const gint64 end = g_get_monotonic_time() + static_cast<gint64>(duration.count()) * 1000;
  runUntil([end] { return g_get_monotonic_time() >= end; }, duration + std::chrono::milliseconds(1000));
}

}  // namespace vdl::tk::testing
