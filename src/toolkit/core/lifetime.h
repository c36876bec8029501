#pragma once
// Tells a coroutine, after a wait, whether the object it started from still
// exists. The object owns a Lifetime; the coroutine copies a Watch before it
// waits and checks ended() before it touches the object again.
//
//   const auto watch = page->lifetime();
//   const auto result = co_await controller->submit(...);
//   if (watch.ended()) co_return;  // the page is gone or has left
//   page->show(result);

#include <memory>

namespace vdl::tk {

class Lifetime {
 public:
  class Watch {
   public:
    // A watch of no lifetime has always ended.
    Watch() = default;
    bool ended() const {
      const auto state = _state.lock();
      return !state || !*state;
    }

   private:
    friend class Lifetime;
    explicit Watch(std::weak_ptr<const bool> state) : _state(std::move(state)) {}
    std::weak_ptr<const bool> _state;
  };

  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  // Watches see the end when the owner is destroyed, or earlier through end().
  ~Lifetime() = default;

  Watch watch() const { return Watch(_state); }
  // Ends the lifetime before its owner is destroyed: from the start of the
  // owner's destructor, or when the owner stops being usable (a page leaving).
  void end() { *_state = false; }
  bool ended() const { return !*_state; }

 private:
  std::shared_ptr<bool> _state = std::make_shared<bool>(true);
};

}  // namespace vdl::tk
