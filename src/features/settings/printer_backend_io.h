#pragma once
// The desktop printer back end: sends a short ESC/POS test receipt over a raw
// TCP connection to the configured network printer. Connect (no time limit of
// our own), write every byte and flush within the flush limit, then close at
// once without waiting for the printer to answer.
//
//   co_await PrinterBackendIo().printTest(SettingsController::instance().values());

#include <chrono>
#include <cstdint>
#include <functional>
#include <gio/gio.h>
#include <stdexcept>
#include <string>
#include <string_view>

#include "features/settings/settings_values.h"
#include "toolkit/core/gobject_ptr.h"
#include "toolkit/core/task.h"

namespace vdl {

enum class PrintFailure {
  bluetoothNotSelected,   // "Selecione uma impressora Bluetooth."
  missingHost,            // "Indique o endereço da impressora."
  unsupportedConnection,  // "Selecione Rede ou Bluetooth para imprimir nesta plataforma."
  connectionFailed,       // the platform's error text
  writeFailed,            // the platform's error text
  timedOut,               // the flush limit ran out
};

std::string_view code(PrintFailure failure);

class PrintException : public std::runtime_error {
 public:
  PrintException(PrintFailure kind, const std::string& message);
  PrintFailure kind() const { return _kind; }

 private:
  PrintFailure _kind;
};

// ESC @, ESC a 1, "Tarnix - Verdalo\nPrinter test\n<width> mm\n\n\n", GS V 0.
std::string testReceipt(int paperWidth);

class PrinterBackendIo {
 public:
  static constexpr std::chrono::milliseconds kFlushLimit{8000};

  // Opens a TCP connection; throws PrintException(connectionFailed).
  using Connector = std::function<tk::Task<tk::GObjectPtr<GIOStream>>(std::string host, std::uint16_t port)>;

  // Production uses the defaults; tests shorten the limit or wrap the connector.
  explicit PrinterBackendIo(std::chrono::milliseconds flushLimit = kFlushLimit, Connector connector = {});

  // Completes once the receipt has been handed to the printer's connection;
  // throws PrintException. `settings` is read before the first wait.
  tk::Task<void> printTest(const SettingsValues& settings) const;
  // The same path for any receipt: `bytes` go to the printer as they are.
  tk::Task<void> print(const SettingsValues& settings, std::string bytes) const;

  // The connector used when none is given: GSocketClient to host:port.
  static tk::Task<tk::GObjectPtr<GIOStream>> connectTcp(std::string host, std::uint16_t port);

 private:
  std::chrono::milliseconds _flushLimit;
  Connector _connector;
};

// With the production back end.
tk::Task<void> printTest(const SettingsValues& settings);

}  // namespace vdl
