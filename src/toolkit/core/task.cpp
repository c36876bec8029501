#include "toolkit/core/task.h"

#include <glib.h>

namespace vdl::tk {

namespace {

// A self-destroying coroutine that owns the spawned task until it ends.
struct Detached {
  struct promise_type {
    Detached get_return_object() const noexcept { return {}; }
    std::suspend_never initial_suspend() const noexcept { return {}; }
    std::suspend_never final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() const noexcept { std::terminate(); }
  };
};

Detached runDetached(Task<void> task, SpawnErrorHandler onError) {
  try {
    co_await std::move(task);
  } catch (...) {
    if (onError) {
      onError(std::current_exception());
    } else {
      // Exception texts may carry data from the service; keep the log generic.
      g_warning("unhandled failure in background task");
    }
  }
}

}  // namespace

void spawn(Task<void> task, SpawnErrorHandler onError) { runDetached(std::move(task), std::move(onError)); }

namespace detail {
void runLoopUntil(const bool& done) {
  GMainContext* context = g_main_context_default();
  while (!done) g_main_context_iteration(context, TRUE);
}
}  // namespace detail

}  // namespace vdl::tk
