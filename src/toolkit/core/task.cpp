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

// Spawned tasks that have not ended yet; main-loop only, like the tasks.
std::size_t runningTasks = 0;

// Counts the task from its start to its end, however it ends.
struct RunningTask {
  RunningTask() { ++runningTasks; }
  ~RunningTask() { --runningTasks; }
  RunningTask(const RunningTask&) = delete;
  RunningTask& operator=(const RunningTask&) = delete;
};

Detached runDetached(Task<void> task, SpawnErrorHandler onError) {
  const RunningTask running;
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

std::size_t spawnedTasksRunning() { return runningTasks; }

namespace detail {
void runLoopUntil(const bool& done) {
  GMainContext* context = g_main_context_default();
  while (!done) g_main_context_iteration(context, TRUE);
}
}  // namespace detail

}  // namespace vdl::tk
