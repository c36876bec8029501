/*
 * Sends receipt bytes to a network printer: the settings are checked, a TCP connection is made
 * through a replaceable connector, and the bytes are written and flushed within a time limit
 * before the stream is closed. Every failure is raised as a PrintException whose kind maps to a
 * fixed code string, and the message shown to the user comes from the settings checks or from GIO.
 */
#include "features/settings/printer_backend_io.h"

#include <utility>

#include "model/text/text_rules.h"
#include "toolkit/core/awaitables.h"

namespace vdl {

namespace {

// Once the deadline has passed, any error is reported as timedOut, since it most likely comes from
// that expiry rather than from the printer.
PrintException ioFailure(PrintFailure kind, const tk::GErrorPtr& error, bool expired) {
  if (expired) return PrintException(PrintFailure::timedOut, "the printer did not take the data in time");
  return PrintException(kind, error.message());
}

// Writes every byte and flushes within `limit`; the stream stays open.
tk::Task<void> writeAndFlush(GIOStream* stream, const std::string& bytes, std::chrono::milliseconds limit) {
  const tk::Cancellable cancellable;
  // The cancellable is tied to the deadline and passed to both the write and the flush, so `limit`
  // covers them together, not each one separately.
  const tk::Deadline deadline(limit, cancellable.get());
  GOutputStream* out = g_io_stream_get_output_stream(stream);

  const auto written = co_await tk::gioCall([&](GAsyncReadyCallback callback, gpointer data) {
    g_output_stream_write_all_async(out, bytes.data(), bytes.size(), G_PRIORITY_DEFAULT, cancellable.get(),
                                    callback, data);
  });
  tk::GErrorPtr error;
  // The count of bytes written is not needed; write_all either writes all of them or fails.
  if (!g_output_stream_write_all_finish(out, written.result.get(), nullptr, error.out())) {
    throw ioFailure(PrintFailure::writeFailed, error, deadline.expired());
  }
  const auto flushed = co_await tk::gioCall([&](GAsyncReadyCallback callback, gpointer data) {
    g_output_stream_flush_async(out, G_PRIORITY_DEFAULT, cancellable.get(), callback, data);
  });
  // Reusing `error` is correct because the write succeeded, so it is still empty.
  if (!g_output_stream_flush_finish(out, flushed.result.get(), error.out())) {
    throw ioFailure(PrintFailure::writeFailed, error, deadline.expired());
  }
}

tk::Task<void> sendReceipt(SettingsValues settings, std::string receipt, std::chrono::milliseconds limit,
                           PrinterBackendIo::Connector connector) {
  // Only network printing is done here; the other connections fail before any connection is
  // attempted.
  switch (settings.printer) {
    case PrinterConnection::bluetooth:
      throw PrintException(PrintFailure::bluetoothNotSelected, "Selecione uma impressora Bluetooth.");
    case PrinterConnection::system:
      throw PrintException(PrintFailure::unsupportedConnection,
                           "Selecione Rede ou Bluetooth para imprimir nesta plataforma.");
    case PrinterConnection::network:
      break;
  }
  const std::string host(text::trim(settings.host));
  if (host.empty()) throw PrintException(PrintFailure::missingHost, "Indique o endereço da impressora.");
  // This range check makes the narrowing cast below lossless.
  if (settings.port < 1 || settings.port > 65535) {
    throw PrintException(PrintFailure::connectionFailed, "invalid printer port " + std::to_string(settings.port));
  }

  // Parameters are held by value in the coroutine frame, so the connector and bytes stay valid
  // across these suspensions.
  const auto stream = co_await connector(host, static_cast<std::uint16_t>(settings.port));
  std::exception_ptr failure;
  try {
    co_await writeAndFlush(stream.get(), receipt, limit);
  } catch (...) {
    failure = std::current_exception();
  }
  // Closing a TCP stream does not wait for the peer; a close error changes nothing.
  g_io_stream_close(stream.get(), nullptr, nullptr);
  // The stream is closed on both paths before a write or flush failure is passed on to the caller.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::string_view code(PrintFailure failure) {
  switch (failure) {
    case PrintFailure::bluetoothNotSelected: return "BLUETOOTH_NOT_SELECTED";
    case PrintFailure::missingHost: return "MISSING_HOST";
    case PrintFailure::unsupportedConnection: return "UNSUPPORTED_CONNECTION";
    case PrintFailure::connectionFailed: return "CONNECTION_FAILED";
    case PrintFailure::writeFailed: return "WRITE_FAILED";
    case PrintFailure::timedOut: return "TIMED_OUT";
  }
  return "UNKNOWN";
}

PrintException::PrintException(PrintFailure kind, const std::string& message)
    : std::runtime_error(message), _kind(kind) {}

std::string testReceipt(int paperWidth) {
  // The fixed bytes before and after the text lines are sent unchanged, and the paper width is
  // printed in the text.
  std::string bytes{'\x1B', '@', '\x1B', 'a', '\x01'};
  bytes += "Tarnix - Verdalo\nPrinter test\n" + std::to_string(paperWidth) + " mm\n\n\n";
  bytes += std::string{'\x1D', 'V', '\x00'};
  return bytes;
}

// A null connector falls back to connectTcp, so a default back end makes real TCP connections.
PrinterBackendIo::PrinterBackendIo(std::chrono::milliseconds flushLimit, Connector connector)
    : _flushLimit(flushLimit), _connector(connector ? std::move(connector) : Connector(&connectTcp)) {}

tk::Task<void> PrinterBackendIo::printTest(const SettingsValues& settings) const {
  // Everything the task needs is copied now: the task may start after the caller's
  // settings and this back end are gone.
  return sendReceipt(settings, testReceipt(settings.paperWidth), _flushLimit, _connector);
}

tk::Task<void> PrinterBackendIo::print(const SettingsValues& settings, std::string bytes) const {
  return sendReceipt(settings, std::move(bytes), _flushLimit, _connector);
}

// The connect passes no cancellable, so the flush limit does not bound how long it may take.
tk::Task<tk::GObjectPtr<GIOStream>> PrinterBackendIo::connectTcp(std::string host, std::uint16_t port) {
  const auto client = tk::GObjectPtr<GSocketClient>::adopt(g_socket_client_new());
  // The host is a name or an address as typed; a ":port" inside it is not parsed.
  const auto address = tk::GObjectPtr<GSocketConnectable>::adopt(g_network_address_new(host.c_str(), port));
  const auto done = co_await tk::gioCall([&](GAsyncReadyCallback callback, gpointer data) {
    g_socket_client_connect_async(client.get(), address.get(), nullptr, callback, data);
  });
  tk::GErrorPtr error;
  GSocketConnection* connection = g_socket_client_connect_finish(client.get(), done.result.get(), error.out());
  if (!connection) throw PrintException(PrintFailure::connectionFailed, error.message());
  // adopt takes over the reference that connect_finish returned; a socket connection is a
  // GIOStream.
  co_return tk::GObjectPtr<GIOStream>::adopt(G_IO_STREAM(connection));
}

// The back end here is a temporary. This is fine because printTest copies everything the task
// needs before it returns.
tk::Task<void> printTest(const SettingsValues& settings) { return PrinterBackendIo().printTest(settings); }

}  // namespace vdl
