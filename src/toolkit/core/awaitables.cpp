/*
 * Resumes suspended coroutines from GLib main-loop sources. Deadline's timer callback receives a
 * pointer to its heap State and cancels the given cancellable when it fires. DelayAwaiter races a
 * timeout against a cancellable: whichever wins goes through finish, which removes the other
 * sources before resuming. GioCallAwaiter passes a static ready callback to the caller's starter
 * and stores the completion before resuming.
 */
#include "toolkit/core/awaitables.h"

namespace vdl::tk {

struct Deadline::State {
  GObjectPtr<GCancellable> cancellable;
  guint timer = 0;
  bool expired = false;
};

Deadline::Deadline(std::chrono::milliseconds limit, GCancellable* cancellable)
    : _state(std::make_unique<State>()) {
  _state->cancellable = GObjectPtr<GCancellable>::retain(cancellable);
  // A negative limit is clamped to zero, so the timer fires on the next main-loop pass; for
  // example, -5 ms becomes 0.
  const auto ms = limit.count() < 0 ? 0 : static_cast<guint>(limit.count());
  _state->timer = g_timeout_add(
      ms,
      [](gpointer data) -> gboolean {
        auto* state = static_cast<State*>(data);
        // The source removes itself by returning G_SOURCE_REMOVE; zeroing the id keeps the
        // destructor from removing it again.
        state->timer = 0;
        state->expired = true;
        g_cancellable_cancel(state->cancellable.get());
        return G_SOURCE_REMOVE;
      },
      _state.get());
}

Deadline::~Deadline() {
  // A pending timer must be removed here because its callback holds a raw pointer to State, which
  // is freed right after.
  if (_state->timer) g_source_remove(_state->timer);
}

bool Deadline::expired() const { return _state->expired; }

DelayAwaiter::DelayAwaiter(std::chrono::milliseconds duration, GCancellable* cancellable)
    : _duration(duration), _cancellable(GObjectPtr<GCancellable>::retain(cancellable)) {}

DelayAwaiter::~DelayAwaiter() {
  if (_timer) g_source_remove(_timer);
  if (_idle) g_source_remove(_idle);
  if (_cancelHandler) g_cancellable_disconnect(_cancellable.get(), _cancelHandler);
}

bool DelayAwaiter::await_ready() const {
  // A cancellable already cancelled skips suspension, and await_resume then yields the initial
  // false.
  return _cancellable && g_cancellable_is_cancelled(_cancellable.get());
}

void DelayAwaiter::await_suspend(std::coroutine_handle<> handle) {
  _handle = handle;
  const auto ms = _duration.count() < 0 ? 0 : static_cast<guint>(_duration.count());
  _timer = g_timeout_add(ms, &DelayAwaiter::onTimeout, this);
  if (_cancellable) {
    // The handler may run at once if the cancellable was cancelled meanwhile.
    _cancelHandler = g_cancellable_connect(_cancellable.get(), G_CALLBACK(&DelayAwaiter::onCancelled), this, nullptr);
  }
}

bool DelayAwaiter::await_resume() { return _elapsed; }

gboolean DelayAwaiter::onTimeout(gpointer self) {
  auto* awaiter = static_cast<DelayAwaiter*>(self);
  // Zeroing the id tells the idle handler and the destructor that the timer has already fired.
  awaiter->_timer = 0;
  awaiter->finish(true);
  return G_SOURCE_REMOVE;
}

void DelayAwaiter::onCancelled(GCancellable*, gpointer self) {
  // Cancellation callbacks must not disconnect themselves; resume from idle instead.
  auto* awaiter = static_cast<DelayAwaiter*>(self);
  // Cancellation schedules at most one idle resume, however many times this runs.
  if (awaiter->_idle) return;
  awaiter->_idle = g_idle_add(
      [](gpointer data) -> gboolean {
        auto* cancelled = static_cast<DelayAwaiter*>(data);
        cancelled->_idle = 0;
        // When the timer already fired and resumed with true, its id is 0 and this does nothing,
        // so the coroutine resumes only once.
        if (cancelled->_timer) {
          g_source_remove(cancelled->_timer);
          cancelled->_timer = 0;
          cancelled->finish(false);
        }
        return G_SOURCE_REMOVE;
      },
      awaiter);
}

void DelayAwaiter::finish(bool elapsed) {
  _elapsed = elapsed;
  // Drops an idle queued by a cancellation that arrived in the same turn the timeout fired. The
  // idle path zeroes _idle before calling finish, so it skips this step.
  if (_idle) g_source_remove(std::exchange(_idle, 0));
  if (_cancelHandler) {
    g_cancellable_disconnect(_cancellable.get(), std::exchange(_cancelHandler, 0));
  }
  // The handle is cleared before resuming, because the resumed coroutine may destroy this awaiter;
  // no member is touched afterwards.
  if (auto handle = std::exchange(_handle, {})) handle.resume();
}

void IdleAwaiter::await_suspend(std::coroutine_handle<> handle) {
  // The handle's address is the idle's only data, so the source needs nothing from the awaiter. No
  // source id is kept, so this idle cannot be removed.
  g_idle_add(
      [](gpointer data) -> gboolean {
        std::coroutine_handle<>::from_address(data).resume();
        return G_SOURCE_REMOVE;
      },
      handle.address());
}

void GioCallAwaiter::await_suspend(std::coroutine_handle<> handle) {
  _handle = handle;
  // The starter must arrange one call to onReady, with this awaiter as its user data; the awaiter
  // stays in the suspended frame until that call.
  _start(&GioCallAwaiter::onReady, this);
}

void GioCallAwaiter::onReady(GObject* source, GAsyncResult* result, gpointer self) {
  auto* awaiter = static_cast<GioCallAwaiter*>(self);
  // Takes its own references so the source and result outlive the callback, for the caller's
  // matching *_finish.
  awaiter->_completion.source = GObjectPtr<GObject>::retain(source);
  awaiter->_completion.result = GObjectPtr<GAsyncResult>::retain(result);
  awaiter->_handle.resume();
}

}  // namespace vdl::tk
