/*
 * Tests Task coroutines and the GLib-backed awaitables. Tasks are lazy and only run when awaited,
 * spawned or driven by runUntilComplete, which runs the main loop until the task finishes and
 * returns its value or rethrows its exception. delay and Deadline take a GCancellable, and gioCall
 * turns a GIO async start and finish pair into one co_await.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "toolkit/core/awaitables.h"
#include "toolkit/core/task.h"

namespace vdl::tk {
namespace {

using namespace std::chrono_literals;

// Suspends on a timer, so the value only arrives through the main loop.
Task<int> valueAfter(std::chrono::milliseconds wait, int value) {
  co_await delay(wait);
  co_return value;
}

Task<int> failingAfterIdle() {
  co_await nextIdle();
  // Throws after a real suspension, so the exception must travel back through the awaiting task
  // and not just the first call.
  throw std::runtime_error("boom");
}

Task<int> sum() {
  // Awaits run one after another: the 5 ms task finishes before the 1 ms one starts, and the sum
  // is 2 + 3 = 5.
  const int a = co_await valueAfter(5ms, 2);
  const int b = co_await valueAfter(1ms, 3);
  co_return a + b;
}

TEST(Task, ChainsAwaitedValuesInOrder) { EXPECT_EQ(runUntilComplete(sum()), 5); }

TEST(Task, RethrowsToTheAwaiter) {
  auto catching = []() -> Task<std::string> {
    try {
      co_await failingAfterIdle();
    } catch (const std::runtime_error& e) {
      co_return e.what();
    }
    co_return "not thrown";
  };
  EXPECT_EQ(runUntilComplete(catching()), "boom");
  // Without an awaiter to catch it, runUntilComplete rethrows the exception to its caller.
  EXPECT_THROW(runUntilComplete(failingAfterIdle()), std::runtime_error);
}

TEST(Task, LazyTaskNeverStartedRunsNothing) {
  bool ran = false;
  {
    auto body = [](bool& flag) -> Task<void> {
      flag = true;
      co_return;
    };
    // The task is created and then destroyed without ever being awaited, so its body never sets
    // the flag.
    auto task = body(ran);
  }
  EXPECT_FALSE(ran);
}

TEST(Task, SpawnedFailureReachesTheHandler) {
  bool handled = false;
  // spawn runs the task detached; its exception goes to the handler instead of being thrown.
  spawn([]() -> Task<void> { co_await failingAfterIdle(); }(), [&](std::exception_ptr) { handled = true; });
  // Running the loop for 5 ms gives the spawned task's idle callback time to run and fail.
  runUntilComplete([]() -> Task<void> {
    co_await delay(5ms);
  }());
  EXPECT_TRUE(handled);
}

TEST(Awaitables, DelayReportsCancellation) {
  Cancellable cancellable;
  // Awaiting delay with a cancellable yields false when cancelled and true when the full wait
  // passed.
  auto waiting = [](GCancellable* c) -> Task<bool> { co_return co_await delay(10s, c); };
  auto cancelling = [](const Cancellable& c) -> Task<void> {
    co_await delay(5ms);
    c.cancel();
  };
  // The spawned task cancels after 5 ms, well inside the 10 s wait, so the first wait ends early
  // with false.
  spawn(cancelling(cancellable));
  EXPECT_FALSE(runUntilComplete(waiting(cancellable.get())));
  // Already cancelled: resumes at once with false.
  EXPECT_FALSE(runUntilComplete(waiting(cancellable.get())));
  // Without a cancellable the delay completes and reports true.
  EXPECT_TRUE(runUntilComplete([]() -> Task<bool> { co_return co_await delay(1ms); }()));
}

TEST(Awaitables, DeadlineCancelsOnlyWhenItRunsOut) {
  Cancellable first;
  {
    // Deadline cancels the given cancellable once its time runs out; the 30 ms wait outlasts 5 ms.
    Deadline deadline(5ms, first.get());
    runUntilComplete([]() -> Task<void> { co_await delay(30ms); }());
    EXPECT_TRUE(deadline.expired());
    EXPECT_TRUE(first.isCancelled());
  }
  Cancellable second;
  {
    // This deadline is destroyed before its 20 ms pass; the 40 ms wait below shows it then never
    // cancels.
    Deadline deadline(20ms, second.get());
    EXPECT_FALSE(deadline.expired());
  }
  runUntilComplete([]() -> Task<void> { co_await delay(40ms); }());
  EXPECT_FALSE(second.isCancelled());
}

TEST(Awaitables, GioCallDeliversTheCompletion) {
  auto readFile = []() -> Task<std::string> {
    GObjectPtr<GFile> file = GObjectPtr<GFile>::adopt(g_file_new_for_path("/proc/self/status"));
    // gioCall passes a callback and user data to the async start; the coroutine resumes with the
    // source object and GAsyncResult that the matching _finish call needs.
    GioCompletion done = co_await gioCall([&](GAsyncReadyCallback cb, gpointer data) {
      g_file_load_contents_async(file.get(), nullptr, cb, data);
    });
    GCharPtr contents;
    GErrorPtr error;
    // contents.out() and error.out() receive buffers the wrappers then own; failure turns into
    // std::runtime_error with the GError message.
    if (!g_file_load_contents_finish(G_FILE(done.source.get()), done.result.get(), contents.out(), nullptr,
                                     nullptr, error.out())) {
      throw std::runtime_error(error.message());
    }
    co_return contents.str().substr(0, 5);
  };
  EXPECT_EQ(runUntilComplete(readFile()), "Name:");
}

}  // namespace
}  // namespace vdl::tk
