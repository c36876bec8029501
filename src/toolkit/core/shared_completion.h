#pragma once
// The end of an operation that was started eagerly and that several coroutines
// may wait for: the settings' pending-write chain and the preference store's
// write queue. Waiting after the end resumes at once; a failure is rethrown to
// every waiter.
//
//   auto done = std::make_shared<SharedCompletion>();
//   tk::spawn(work(done));             // calls done->succeed() or done->fail(...)
//   co_await done->wait();                 // rethrows the failure
//   co_await done->settled();              // never throws

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "toolkit/core/task.h"

namespace vdl::tk {

class SharedCompletion {
 public:
  SharedCompletion() = default;
  SharedCompletion(const SharedCompletion&) = delete;
  SharedCompletion& operator=(const SharedCompletion&) = delete;

  // A completion that has already ended successfully.
  static std::shared_ptr<SharedCompletion> completed() {
    auto done = std::make_shared<SharedCompletion>();
    done->succeed();
    return done;
  }

  bool done() const { return _done; }

  void succeed() { finish(nullptr); }
  void fail(std::exception_ptr error) { finish(std::move(error)); }

  // Resumes when the operation has ended; rethrows its failure.
  static Task<void> wait(std::shared_ptr<SharedCompletion> self) {
    co_await Awaiter{self.get()};
    if (self->_error) std::rethrow_exception(self->_error);
  }
  // Resumes when the operation has ended, successfully or not.
  static Task<void> settled(std::shared_ptr<SharedCompletion> self) { co_await Awaiter{self.get()}; }

 private:
  struct Awaiter {
    SharedCompletion* owner;
    bool await_ready() const noexcept { return owner->_done; }
    void await_suspend(std::coroutine_handle<> handle) { owner->_waiters.push_back(handle); }
    void await_resume() const noexcept {}
  };

  void finish(std::exception_ptr error) {
    if (_done) return;
    _done = true;
    _error = std::move(error);
    // A resumed waiter may add waiters or drop its reference: resume from a copy.
    const auto waiters = std::exchange(_waiters, {});
    for (const auto handle : waiters) handle.resume();
  }

  bool _done = false;
  std::exception_ptr _error;
  std::vector<std::coroutine_handle<>> _waiters;
};

}  // namespace vdl::tk
