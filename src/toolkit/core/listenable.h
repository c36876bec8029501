#pragma once
// Listener registration for controllers and stores: anything that changes and
// wants pages to rebuild derives from ChangeNotifier and calls notifyListeners().

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/core/lifetime.h"

namespace vdl::tk {

class Listenable {
 public:
  using ListenerId = std::uint64_t;

  Listenable() = default;
  Listenable(const Listenable&) = delete;
  Listenable& operator=(const Listenable&) = delete;
  virtual ~Listenable();

  ListenerId addListener(std::function<void()> listener);
  // Removing an unknown or already removed id does nothing.
  void removeListener(ListenerId id);

  // Lets subscriptions tell whether this object still exists.
  Lifetime::Watch lifetime() const { return _lifetime.watch(); }

 protected:
  // Calls the listeners registered when the call starts; a listener removed by an
  // earlier one in the same round is not called, one added during it waits for the next.
  void notifyListeners();
  void clearListeners() { _listeners.clear(); }

 private:
  struct Entry {
    ListenerId id;
    std::shared_ptr<std::function<void()>> callback;
  };
  std::vector<Entry> _listeners;
  ListenerId _nextId = 1;
  Lifetime _lifetime;
};

// A notifier that its owner drives; dispose() drops every listener and marks it
// unusable so late callbacks can check isDisposed().
class ChangeNotifier : public Listenable {
 public:
  using Listenable::notifyListeners;
  void dispose();
  bool isDisposed() const { return _disposed; }

 private:
  bool _disposed = false;
};

// Removes its listener when destroyed, unless the listenable is already gone.
class ListenerSubscription {
 public:
  ListenerSubscription() = default;
  ListenerSubscription(Listenable& target, std::function<void()> listener);
  ListenerSubscription(ListenerSubscription&& other) noexcept;
  ListenerSubscription& operator=(ListenerSubscription&& other) noexcept;
  ListenerSubscription(const ListenerSubscription&) = delete;
  ListenerSubscription& operator=(const ListenerSubscription&) = delete;
  ~ListenerSubscription();

  void reset();

 private:
  Listenable* _target = nullptr;
  Lifetime::Watch _targetLifetime;
  Listenable::ListenerId _id = 0;
};

}  // namespace vdl::tk
