#pragma once
// Test peers for the receipt printer back end, the settings screen and the guide receipt.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <utility>

namespace vdl::testing {

// A printer on loopback: accepts one connection and records every byte until the
// client closes it. With `readAtOnce` false it takes nothing until startReading().
class LoopbackPrinter {
 public:
  explicit LoopbackPrinter(bool readAtOnce = true, int receiveBuffer = 0) {
    _listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A small receive window fills up quickly when nothing is read.
    if (receiveBuffer > 0) setsockopt(_listener, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(_listener, 1);
    socklen_t length = sizeof address;
    getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    if (readAtOnce) startReading();
    _thread = std::thread([this] {
      const int connection = accept(_listener, nullptr, nullptr);
      _accepted = true;
      _acceptedSignal.set_value();
      _mayRead.get_future().wait();
      char buffer[4096];
      ssize_t n;
      while ((n = read(connection, buffer, sizeof buffer)) > 0) _received.append(buffer, static_cast<std::size_t>(n));
      close(connection);
      _closedByClient.set_value(n == 0);
    });
  }
  ~LoopbackPrinter() {
    startReading();
    shutdown(_listener, SHUT_RDWR);
    _thread.join();
    close(_listener);
  }

  std::uint16_t port() const { return _port; }
  bool accepted() const { return _accepted; }
  // The kernel completes a connection before accept() returns, so a client
  // can finish before the printer has taken it: wait for that.
  bool waitForAccept() {
    return _acceptedSignal.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  }
  void startReading() {
    if (!_reading.exchange(true)) _mayRead.set_value();
  }
  // Waits until the client has closed the connection; true for an orderly close.
  bool waitForClose() {
    auto closed = _closedByClient.get_future();
    return closed.wait_for(std::chrono::seconds(30)) == std::future_status::ready && closed.get();
  }
  const std::string& received() const { return _received; }

 private:
  int _listener = -1;
  std::uint16_t _port = 0;
  std::thread _thread;
  std::atomic<bool> _accepted{false};
  std::atomic<bool> _reading{false};
  std::promise<void> _acceptedSignal;
  std::promise<void> _mayRead;
  std::promise<bool> _closedByClient;
  std::string _received;
};

// A listener whose accept queue is full and never drained: a new connection
// waits in its handshake until the listener closes, then is refused.
class StalledListener {
 public:
  StalledListener() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    _listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(_listener, 0);
    socklen_t length = sizeof address;
    getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    for (int& filler : _fillers) {
      filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
  }
  ~StalledListener() {
    close();
    for (int filler : _fillers) ::close(filler);
  }
  void close() {
    if (_listener >= 0) ::close(std::exchange(_listener, -1));
  }
  int port() const { return _port; }

 private:
  int _listener = -1;
  int _port = 0;
  int _fillers[2] = {-1, -1};
};

}  // namespace vdl::testing
