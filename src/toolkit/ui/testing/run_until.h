#pragma once
// Pumping the GLib main loop in tests, without any display. GTK-free header.
//
//   ASSERT_TRUE(vdl::tk::testing::runUntil([&] { return controller.status() == Status::success; }));
//
// The limit is a safety net against a hanging test, not a timing check: keep it
// generous and assert only on the condition.

#include <chrono>
#include <functional>

namespace vdl::tk::testing {

inline constexpr std::chrono::milliseconds kDefaultWaitLimit{30000};

// Runs the default main context until `condition` holds (checked before each
// iteration) or `limit` passes. Returns whether the condition holds.
bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = kDefaultWaitLimit);

// Dispatches everything that is ready now, without waiting.
void runPending();

// Runs the loop for about `duration` (lets timers and redraws happen).
void runFor(std::chrono::milliseconds duration);

// Runs the loop until every spawned task has ended, then dispatches what is
// ready: the work an action started is over, so a check that it did nothing
// (no navigation, no message, no request) needs no guessed pause. Returns false
// when some task is still running after `limit`: a task that waits for the user
// (for a pushed page to close) never ends; wait for what the action shows then.
bool runUntilSettled(std::chrono::milliseconds limit = kDefaultWaitLimit);

}  // namespace vdl::tk::testing
