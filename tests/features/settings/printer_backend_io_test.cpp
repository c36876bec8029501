#include "features/settings/printer_backend_io.h"

#include "toolkit/core/awaitables.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace vdl {
namespace {

using namespace std::chrono_literals;
using tk::runUntilComplete;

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
  void startReading() {
    if (!_reading.exchange(true)) _mayRead.set_value();
  }
  // Waits until the client has closed the connection; true for an orderly close.
  bool waitForClose() {
    auto closed = _closedByClient.get_future();
    return closed.wait_for(30s) == std::future_status::ready && closed.get();
  }
  const std::string& received() const { return _received; }

 private:
  int _listener = -1;
  std::uint16_t _port = 0;
  std::thread _thread;
  std::atomic<bool> _accepted{false};
  std::atomic<bool> _reading{false};
  std::promise<void> _mayRead;
  std::promise<bool> _closedByClient;
  std::string _received;
};

SettingsValues networkPrinter(std::string host, int port, int paperWidth = 80) {
  SettingsValues settings;
  settings.printer = PrinterConnection::network;
  settings.host = std::move(host);
  settings.port = port;
  settings.paperWidth = paperWidth;
  return settings;
}

PrintFailure failureOf(const PrinterBackendIo& backend, const SettingsValues& settings) {
  try {
    runUntilComplete(backend.printTest(settings));
  } catch (const PrintException& error) {
    return error.kind();
  }
  ADD_FAILURE() << "printTest did not fail";
  return PrintFailure::writeFailed;
}

TEST(TestReceipt, IsTheEscPosSequenceWithThePaperWidth) {
  using namespace std::string_literals;
  EXPECT_EQ(testReceipt(80), "\x1B@\x1B" "a\x01Tarnix - Verdalo\nPrinter test\n80 mm\n\n\n\x1DV\x00"s);
  EXPECT_EQ(testReceipt(58), "\x1B@\x1B" "a\x01Tarnix - Verdalo\nPrinter test\n58 mm\n\n\n\x1DV\x00"s);
}

TEST(PrintTest, SendsExactlyTheReceiptToTheTrimmedHostAndCloses) {
  LoopbackPrinter printer;
  runUntilComplete(PrinterBackendIo().printTest(networkPrinter("  127.0.0.1\t", printer.port(), 58)));
  ASSERT_TRUE(printer.waitForClose());
  EXPECT_EQ(printer.received(), testReceipt(58));
}

TEST(PrintTest, DoesNotWaitForThePrinterToReadOrAnswer) {
  LoopbackPrinter printer(/*readAtOnce=*/false);
  runUntilComplete(PrinterBackendIo().printTest(networkPrinter("localhost", printer.port())));
  EXPECT_TRUE(printer.accepted());
  printer.startReading();
  ASSERT_TRUE(printer.waitForClose());
  EXPECT_EQ(printer.received(), testReceipt(80));
}

// Opens the connection like production, then fills it until the printer's window
// and our send buffer are full, as with a printer that stopped taking data.
tk::Task<tk::GObjectPtr<GIOStream>> connectAndClog(std::string host, std::uint16_t port) {
  auto stream = co_await PrinterBackendIo::connectTcp(std::move(host), port);
  GSocket* socket = g_socket_connection_get_socket(G_SOCKET_CONNECTION(stream.get()));
  int sendBuffer = 4096;
  setsockopt(g_socket_get_fd(socket), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
  const std::string filler(1024, 'f');
  for (int quietRounds = 0; quietRounds < 3;) {
    bool sentAny = false;
    while (g_socket_send_with_blocking(socket, filler.data(), filler.size(), FALSE, nullptr, nullptr) > 0) {
      sentAny = true;
    }
    quietRounds = sentAny ? 0 : quietRounds + 1;
    co_await tk::delay(50ms);
  }
  co_return stream;
}

TEST(PrintTest, PrinterThatTakesNoDataFailsAtTheFlushLimitAndIsClosed) {
  LoopbackPrinter printer(/*readAtOnce=*/false, /*receiveBuffer=*/4096);
  const PrinterBackendIo backend(300ms, &connectAndClog);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(failureOf(backend, networkPrinter("127.0.0.1", printer.port())), PrintFailure::timedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
  printer.startReading();
  EXPECT_TRUE(printer.waitForClose());
}

TEST(PrintTest, ClosedPortFailsToConnect) {
  int port = 0;
  {
    LoopbackPrinter gone;
    port = gone.port();
  }
  EXPECT_EQ(failureOf(PrinterBackendIo(), networkPrinter("127.0.0.1", port)), PrintFailure::connectionFailed);
}

TEST(PrintTest, RefusesWhatThisDesktopCannotPrintWithoutConnecting) {
  int connections = 0;
  const PrinterBackendIo backend(PrinterBackendIo::kFlushLimit,
                                 [&](std::string host, std::uint16_t port) {
                                   ++connections;
                                   return PrinterBackendIo::connectTcp(std::move(host), port);
                                 });
  SettingsValues bluetooth = networkPrinter("127.0.0.1", 9100);
  bluetooth.printer = PrinterConnection::bluetooth;
  SettingsValues system = networkPrinter("127.0.0.1", 9100);
  system.printer = PrinterConnection::system;

  EXPECT_EQ(failureOf(backend, bluetooth), PrintFailure::bluetoothNotSelected);
  EXPECT_EQ(failureOf(backend, system), PrintFailure::unsupportedConnection);
  EXPECT_EQ(failureOf(backend, networkPrinter(" \t ", 9100)), PrintFailure::missingHost);
  EXPECT_EQ(connections, 0);
}

}  // namespace
}  // namespace vdl
