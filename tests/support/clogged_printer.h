#pragma once
// A printer connection that takes no more data: opened like production, then
// filled until the printer's window and our send buffer are full, as with a
// printer that stopped reading. Pair it with a LoopbackPrinter that does not
// read and has a small receive buffer.

#include <gio/gio.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "features/settings/printer_backend_io.h"
#include "toolkit/core/awaitables.h"

namespace vdl::testing {

inline tk::Task<tk::GObjectPtr<GIOStream>> connectAndClog(std::string host, std::uint16_t port) {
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
    co_await tk::delay(std::chrono::milliseconds(50));
  }
  co_return stream;
}

}  // namespace vdl::testing
