/*
 * Keeps id-tagged listener callbacks and calls them. notifyListeners runs a snapshot of them and
 * honours removals and destruction during the round. ListenerSubscription removes its listener on
 * reset, but only while the target's lifetime has not ended.
 */
#include "toolkit/core/listenable.h"

#include <algorithm>
#include <utility>

namespace vdl::tk {

// The lifetime ends first, so a notify round further down the stack and any subscription both see
// the destruction.
Listenable::~Listenable() { _lifetime.end(); }

Listenable::ListenerId Listenable::addListener(std::function<void()> listener) {
  // Ids come from a per-object counter, so each added listener gets a new one.
  const ListenerId id = _nextId++;
  // The callback sits in a shared_ptr so the snapshot shares it, and a listener removed during a
  // round stays alive while it runs.
  _listeners.push_back({id, std::make_shared<std::function<void()>>(std::move(listener))});
  return id;
}

void Listenable::removeListener(ListenerId id) {
  std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
}

void Listenable::notifyListeners() {
  // Working from a copy means listeners added during the round first run on the next one, and
  // changes to _listeners cannot upset the loop.
  const std::vector<Entry> round = _listeners;
  // A listener may destroy this object; stop as soon as that happens.
  const Lifetime::Watch watch = _lifetime.watch();
  for (const Entry& entry : round) {
    // Checked before each callback, so _listeners is never read after the object is gone.
    if (watch.ended()) return;
    // A listener removed earlier in this round is skipped.
    const bool stillRegistered = std::any_of(_listeners.begin(), _listeners.end(),
                                             [&](const Entry& e) { return e.id == entry.id; });
    if (stillRegistered) (*entry.callback)();
  }
}

void ChangeNotifier::dispose() {
  _disposed = true;
  clearListeners();
}

ListenerSubscription::ListenerSubscription(Listenable& target, std::function<void()> listener)
    : _target(&target), _targetLifetime(target.lifetime()), _id(target.addListener(std::move(listener))) {}

ListenerSubscription::ListenerSubscription(ListenerSubscription&& other) noexcept
    : _target(std::exchange(other._target, nullptr)),
      _targetLifetime(std::move(other._targetLifetime)),
      _id(std::exchange(other._id, 0)) {}

ListenerSubscription& ListenerSubscription::operator=(ListenerSubscription&& other) noexcept {
  if (this != &other) {
    reset();
    _target = std::exchange(other._target, nullptr);
    _targetLifetime = std::move(other._targetLifetime);
    _id = std::exchange(other._id, 0);
  }
  return *this;
}

ListenerSubscription::~ListenerSubscription() { reset(); }

void ListenerSubscription::reset() {
  // Removal is skipped once the target has ended, so no call goes to an object that no longer
  // exists.
  if (_target && !_targetLifetime.ended()) _target->removeListener(_id);
  _target = nullptr;
  // An empty watch reports ended, so the moved-from or reset subscription does nothing more.
  _targetLifetime = {};
  _id = 0;
}

}  // namespace vdl::tk
