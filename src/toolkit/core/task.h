#pragma once
// Task<T>: a lazily started C++20 coroutine for asynchronous work on the GLib
// main loop. `co_await task` starts it and resumes the caller with its value, or
// rethrows its exception. spawn() starts a Task<void> detached; runUntilComplete()
// drives one task to its end on a private loop (command-line tools and tests).

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace vdl::tk {

template <typename T>
class Task;

namespace detail {

struct TaskPromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <typename Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> self) noexcept {
      const auto next = self.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() const noexcept {}
  };

  std::suspend_always initial_suspend() const noexcept { return {}; }
  FinalAwaiter final_suspend() const noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <typename T>
struct TaskPromise : TaskPromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() noexcept;
  template <typename U>
  void return_value(U&& result) {
    value.emplace(std::forward<U>(result));
  }
  T take() {
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
  Task<void> get_return_object() noexcept;
  void return_void() const noexcept {}
  void take() const {
    if (error) std::rethrow_exception(error);
  }
};

}  // namespace detail

template <typename T = void>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle handle) : _handle(handle) {}
  Task(Task&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      destroy();
      _handle = std::exchange(other._handle, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { destroy(); }

  bool valid() const { return static_cast<bool>(_handle); }

  auto operator co_await() && noexcept {
    struct Awaiter {
      Handle handle;
      bool await_ready() const noexcept { return !handle || handle.done(); }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<> caller) noexcept {
        handle.promise().continuation = caller;
        return handle;
      }
      T await_resume() { return handle.promise().take(); }
    };
    return Awaiter{_handle};
  }

 private:
  void destroy() {
    if (_handle) std::exchange(_handle, {}).destroy();
  }
  Handle _handle;
};

namespace detail {
template <typename T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}
}  // namespace detail

// Called with the exception that ended a spawned task; the default logs a warning
// with the exception's type-independent text "unhandled failure in background task".
using SpawnErrorHandler = std::function<void(std::exception_ptr)>;

// Starts a task now and lets it run to its end on the main loop; the task frame
// frees itself when done. Exceptions go to onError (or a warning when none).
void spawn(Task<void> task, SpawnErrorHandler onError = {});
// How many spawned tasks have not ended yet: lets a caller wait until the work
// an action started is over, to check what it did (or did not do).
std::size_t spawnedTasksRunning();

namespace detail {
void runLoopUntil(const bool& done);
}

// Runs the default main context until the task is done; returns its value or
// rethrows its exception. Not for use inside a running loop callback.
template <typename T>
T runUntilComplete(Task<T> task) {
  bool done = false;
  std::optional<T> value;
  std::exception_ptr error;
  auto wrapper = [](Task<T> inner, bool& finished, std::optional<T>& out,
                    std::exception_ptr& failure) -> Task<void> {
    try {
      out.emplace(co_await std::move(inner));
    } catch (...) {
      failure = std::current_exception();
    }
    finished = true;
  };
  spawn(wrapper(std::move(task), done, value, error));
  detail::runLoopUntil(done);
  if (error) std::rethrow_exception(error);
  return std::move(*value);
}

template <>
inline void runUntilComplete<void>(Task<void> task) {
  bool done = false;
  std::exception_ptr error;
  auto wrapper = [](Task<void> inner, bool& finished, std::exception_ptr& failure) -> Task<void> {
    try {
      co_await std::move(inner);
    } catch (...) {
      failure = std::current_exception();
    }
    finished = true;
  };
  spawn(wrapper(std::move(task), done, error));
  detail::runLoopUntil(done);
  if (error) std::rethrow_exception(error);
}

}  // namespace vdl::tk
