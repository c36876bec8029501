#pragma once
// A signal connection that ends with its owner: disconnects when destroyed or
// replaced, so a handler that captures `this` never outlives the object.
//
//   tk::ScopedConnection _changed = widget.signal_hide().connect([this] { ... });

#include <sigc++/connection.h>

#include <utility>

namespace vdl::tk {

class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(sigc::connection connection) : _connection(std::move(connection)) {}  // NOLINT: implicit by design
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ScopedConnection(ScopedConnection&& other) noexcept : _connection(std::exchange(other._connection, {})) {}
  ScopedConnection& operator=(ScopedConnection&& other) noexcept {
    if (this != &other) {
      _connection.disconnect();
      _connection = std::exchange(other._connection, {});
    }
    return *this;
  }
  ~ScopedConnection() { _connection.disconnect(); }

  void disconnect() { _connection.disconnect(); }
  bool connected() const { return _connection.connected(); }

 private:
  sigc::connection _connection;
};

}  // namespace vdl::tk
