#pragma once
// Holds answers until the control request releases them, so that a test sees a
// request in flight for exactly as long as it needs, with no guessed delay.

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace vdl::sandbox {

class AnswerGate {
 public:
  // Calls SEND when the gate opens; at once when it is open already.
  void whenOpen(std::function<void()> send) {
    if (_open) {
      send();
      return;
    }
    _waiting.push_back(std::move(send));
  }

  std::size_t waiting() const { return _waiting.size(); }

  // Sends every answer held behind the gate, oldest first.
  void open() {
    _open = true;
    for (auto& send : std::exchange(_waiting, {})) send();
  }

 private:
  bool _open = false;
  std::vector<std::function<void()>> _waiting;
};

}  // namespace vdl::sandbox
