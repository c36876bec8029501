/*
 * Exercises the printer back end's test print against loopback sockets: the receipt bytes it
 * builds, delivery to a trimmed host, finishing without waiting for the printer to read, failing
 * at the flush limit when the printer takes no data, a port with no listener, and settings
 * rejected before any connection. Each failing case goes through failureOf, which runs printTest
 * to completion and returns the PrintFailure kind carried by the PrintException it throws.
 */
#include "features/settings/printer_backend_io.h"

#include "features/settings/loopback_printer.h"
#include "support/clogged_printer.h"
#include "toolkit/core/awaitables.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <string>

namespace vdl {
namespace {

using namespace std::chrono_literals;
using tk::runUntilComplete;
using testing::LoopbackPrinter;
using testing::connectAndClog;

// Builds network-printer settings; paperWidth defaults to 80, which the tests then compare against
// testReceipt(80).
SettingsValues networkPrinter(std::string host, int port, int paperWidth = 80) {
  SettingsValues settings;
  settings.printer = PrinterConnection::network;
  settings.host = std::move(host);
  settings.port = port;
  settings.paperWidth = paperWidth;
  return settings;
}

// Runs printTest to completion and returns the kind carried by the thrown PrintException; a print
// that succeeds is recorded as a test failure, and writeFailed is returned only so the function
// still has a value.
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

// The host has leading spaces and a trailing tab, so the print only reaches the loopback printer
// if the back end trims them. waitForClose must come before received() so the reader thread has
// appended every byte.
TEST(PrintTest, SendsExactlyTheReceiptToTheTrimmedHostAndCloses) {
  LoopbackPrinter printer;
  runUntilComplete(PrinterBackendIo().printTest(networkPrinter("  127.0.0.1\t", printer.port(), 58)));
  ASSERT_TRUE(printer.waitForClose());
  EXPECT_EQ(printer.received(), testReceipt(58));
}

// The printer reads nothing until startReading, so printTest returning shows it finished without
// the printer consuming the bytes; they wait in the socket and all arrive once reading starts.
TEST(PrintTest, DoesNotWaitForThePrinterToReadOrAnswer) {
  LoopbackPrinter printer(/*readAtOnce=*/false);
  runUntilComplete(PrinterBackendIo().printTest(networkPrinter("localhost", printer.port())));
  EXPECT_TRUE(printer.waitForAccept());
  printer.startReading();
  ASSERT_TRUE(printer.waitForClose());
  EXPECT_EQ(printer.received(), testReceipt(80));
}

// The printer reads nothing, has a 4096-byte receive buffer and gets its connection through
// connectAndClog; the expected outcome is timedOut, after no less than the 300 ms limit. Once
// reading starts, waitForClose returning true shows the back end closed the connection in order
// rather than leaving it open.
TEST(PrintTest, PrinterThatTakesNoDataFailsAtTheFlushLimitAndIsClosed) {
  LoopbackPrinter printer(/*readAtOnce=*/false, /*receiveBuffer=*/4096);
  const PrinterBackendIo backend(300ms, &connectAndClog);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(failureOf(backend, networkPrinter("127.0.0.1", printer.port())), PrintFailure::timedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
  printer.startReading();
  EXPECT_TRUE(printer.waitForClose());
}

// The printer is destroyed at the end of the inner block, closing its listener, so nothing listens
// on the port it was given and connecting must fail.
TEST(PrintTest, ClosedPortFailsToConnect) {
  int port = 0;
  {
    LoopbackPrinter gone;
    port = gone.port();
  }
  EXPECT_EQ(failureOf(PrinterBackendIo(), networkPrinter("127.0.0.1", port)), PrintFailure::connectionFailed);
}

// The counting connector wraps connectTcp; each of the three settings must fail with its own kind
// before any connection is made, so the count stays 0. A host of only spaces and a tab counts as
// missing.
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
