#pragma once
// Pending<T>: the outcome of an operation that has already started (a pushed
// route's result, a back action's answer). Await it once, or drop it: the
// operation goes on either way. GTK-free header.
//
//   std::any result = co_await navigator.pushNamed("/settings");
//   navigator.pushReplacementNamed("/");          // not awaited: fine
//
// The awaiting coroutine resumes on a later main-loop turn, never inside the
// code that produced the value.

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

#include "toolkit/core/task.h"

namespace vdl::tk {

namespace detail {

void resumeOnIdle(std::coroutine_handle<> handle);

// A value delivered once to at most one awaiting coroutine.
template <typename T>
class OneShot {
 public:
  bool completed() const { return _value.has_value(); }

  // The first value wins; later ones are ignored. The waiter resumes on a
  // later main-loop turn, or right here when `resumeNow` (only from a main-loop
  // callback of one's own, where nothing else is half-done).
  void complete(T value, bool resumeNow = false) {
    if (_value) return;
    _value.emplace(std::move(value));
    if (!_waiter) return;
    auto waiter = std::exchange(_waiter, {});
    if (resumeNow) {
      waiter.resume();
    } else {
      resumeOnIdle(waiter);
    }
  }

  void setWaiter(std::coroutine_handle<> waiter) { _waiter = waiter; }
  T take() { return std::move(*_value); }

 private:
  std::optional<T> _value;
  std::coroutine_handle<> _waiter;
};

}  // namespace detail

template <typename T>
class Pending {
 public:
  explicit Pending(std::shared_ptr<detail::OneShot<T>> shot) : _shot(std::move(shot)) {}

  bool ready() const { return _shot->completed(); }

  auto operator co_await() const noexcept {
    struct Awaiter {
      std::shared_ptr<detail::OneShot<T>> shot;
      bool await_ready() const noexcept { return shot->completed(); }
      void await_suspend(std::coroutine_handle<> handle) noexcept { shot->setWaiter(handle); }
      T await_resume() { return shot->take(); }
    };
    return Awaiter{_shot};
  }

  // The same outcome as a Task.
  Task<T> task() const { return awaitShot(_shot); }

 private:
  // Static with the shot as a parameter: the task starts later, when this
  // Pending may be gone, and its frame keeps its own copy.
  static Task<T> awaitShot(std::shared_ptr<detail::OneShot<T>> shot) { co_return co_await Pending(std::move(shot)); }

  std::shared_ptr<detail::OneShot<T>> _shot;
};

}  // namespace vdl::tk
