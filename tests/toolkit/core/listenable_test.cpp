/*
 * Tests ChangeNotifier and ListenerSubscription when listeners change the list, or destroy the
 * notifier, during a round of notifyListeners, and when a subscription outlives its notifier.
 * dispose is checked to drop every listener and leave the notifier marked disposed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "toolkit/core/listenable.h"

namespace vdl::tk {
namespace {

TEST(Listenable, NotifiesTheListenersOfTheRoundOnly) {
  ChangeNotifier notifier;
  std::vector<int> calls;
  // Starts as 0 and is set once the second listener is added; the first listener only reads it
  // when notified, when it already holds the real id.
  Listenable::ListenerId second = 0;
  notifier.addListener([&] {
    calls.push_back(1);
    notifier.removeListener(second);
    notifier.addListener([&] { calls.push_back(3); });
  });
  second = notifier.addListener([&] { calls.push_back(2); });
  // In the first round the second listener has been removed and is skipped, and the listener added
  // during the round waits for the next one, so only 1 runs; the next round then calls 1 and 3.
  notifier.notifyListeners();
  EXPECT_EQ(calls, (std::vector<int>{1}));
  calls.clear();
  notifier.notifyListeners();
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

TEST(Listenable, SubscriptionOutlivingItsTargetIsHarmless) {
  int calls = 0;
  ListenerSubscription subscription;
  {
    auto notifier = std::make_unique<ChangeNotifier>();
    subscription = ListenerSubscription(*notifier, [&] { ++calls; });
    notifier->notifyListeners();
  }
  // The notifier is already gone here; resetting the subscription must leave it alone, and no
  // further call is counted.
  subscription.reset();
  EXPECT_EQ(calls, 1);
}

TEST(Listenable, ListenerMayDestroyTheNotifier) {
  auto notifier = std::make_unique<ChangeNotifier>();
  int later = 0;
  // Once the notifier is destroyed inside a round, the listeners still queued in that round are
  // not called.
  notifier->addListener([&] { notifier.reset(); });
  notifier->addListener([&] { ++later; });
  notifier->notifyListeners();
  EXPECT_EQ(later, 0);
}

TEST(Listenable, DisposeDropsListeners) {
  ChangeNotifier notifier;
  int calls = 0;
  notifier.addListener([&] { ++calls; });
  notifier.dispose();
  // Notifying after dispose calls nothing.
  notifier.notifyListeners();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(notifier.isDisposed());
}

}  // namespace
}  // namespace vdl::tk
