#pragma once
// Awaitables that suspend a Task on the GLib main loop: timers, idle, GIO
// async calls, plus the cancellation owners that bound a whole exchange.
//
//   co_await delay(std::chrono::milliseconds(150));
//   auto done = co_await gioCall([&](GAsyncReadyCallback cb, gpointer data) {
//     g_socket_client_connect_to_host_async(client, host, port, cancellable, cb, data);
//   });
//   GErrorPtr error;
//   GSocketConnection* c = g_socket_client_connect_to_host_finish(
//       G_SOCKET_CLIENT(done.source.get()), done.result.get(), error.out());

#include <gio/gio.h>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

#include "toolkit/core/gobject_ptr.h"

namespace vdl::tk {

// Owns a GCancellable.
class Cancellable {
 public:
  Cancellable() : _cancellable(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {}
  GCancellable* get() const { return _cancellable.get(); }
  void cancel() const { g_cancellable_cancel(_cancellable.get()); }
  bool isCancelled() const { return g_cancellable_is_cancelled(_cancellable.get()); }

 private:
  GObjectPtr<GCancellable> _cancellable;
};

// One time limit over a whole exchange: when it runs out it cancels the given
// cancellable and remembers that the limit, not the caller, cancelled it.
// Destroying the deadline stops its timer.
class Deadline {
 public:
  Deadline(std::chrono::milliseconds limit, GCancellable* cancellable);
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  ~Deadline();

  bool expired() const;

 private:
  struct State;
  std::unique_ptr<State> _state;
};

// Suspends for the given time. Resumes with true when the time passed, false when
// the cancellable was cancelled first.
class DelayAwaiter {
 public:
  DelayAwaiter(std::chrono::milliseconds duration, GCancellable* cancellable);
  DelayAwaiter(const DelayAwaiter&) = delete;
  DelayAwaiter& operator=(const DelayAwaiter&) = delete;
  ~DelayAwaiter();

  bool await_ready() const;
  void await_suspend(std::coroutine_handle<> handle);
  bool await_resume();

 private:
  static gboolean onTimeout(gpointer self);
  static void onCancelled(GCancellable*, gpointer self);
  void finish(bool elapsed);

  std::chrono::milliseconds _duration;
  GObjectPtr<GCancellable> _cancellable;
  std::coroutine_handle<> _handle;
  guint _timer = 0;
  guint _idle = 0;
  gulong _cancelHandler = 0;
  bool _elapsed = false;
};

inline DelayAwaiter delay(std::chrono::milliseconds duration, GCancellable* cancellable = nullptr) {
  return DelayAwaiter(duration, cancellable);
}

// Resumes on the next idle turn of the main loop.
class IdleAwaiter {
 public:
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle);
  void await_resume() const noexcept {}
};

inline IdleAwaiter nextIdle() { return {}; }

// What a GIO async call hands to its ready callback.
struct GioCompletion {
  GObjectPtr<GObject> source;
  GObjectPtr<GAsyncResult> result;
};

// Starts a GIO *_async call through `start` and resumes with its completion; the
// caller then calls the matching *_finish.
class GioCallAwaiter {
 public:
  using Starter = std::function<void(GAsyncReadyCallback, gpointer)>;
  explicit GioCallAwaiter(Starter start) : _start(std::move(start)) {}

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle);
  GioCompletion await_resume() { return std::move(_completion); }

 private:
  static void onReady(GObject* source, GAsyncResult* result, gpointer self);
  Starter _start;
  std::coroutine_handle<> _handle;
  GioCompletion _completion;
};

inline GioCallAwaiter gioCall(GioCallAwaiter::Starter start) { return GioCallAwaiter(std::move(start)); }

}  // namespace vdl::tk
