#include "http_listener.h"

#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <vector>

namespace vdl::sandbox {

namespace {

// Connections taken per turn of the main loop.
constexpr int kAcceptBatch = 32;
// Newcomers are taken when the connections already open have nothing ready:
// work under way comes before new work, so a flood of arrivals cannot hold
// back the exchanges in progress.
constexpr int kAcceptPriority = G_PRIORITY_DEFAULT + 10;
// The pause after accepting failed for another reason than an empty queue
// (no descriptor left), so that a queue that cannot be taken is not spun on.
constexpr guint kAcceptPauseMilliseconds = 100;

// After a burst of at least this many connections has gone, the heap's free
// pages are handed back to the system: each connection frees what it took,
// but the allocator keeps the pages, so the peak would stay resident.
constexpr std::size_t kBurst = 64;
constexpr std::size_t kQuiet = 8;

}  // namespace

HttpListener::HttpListener(GTlsCertificate* certificate, HttpConnection::Handler handler, std::size_t bodyLimit,
                           ConnectionDeadlines deadlines, ConnectionLimits limits)
    : _certificate(tk::GObjectPtr<GTlsCertificate>::retain(certificate)),
      _handler(std::move(handler)),
      _bodyLimit(bodyLimit),
      _deadlines(deadlines),
      _connections(limits) {}

HttpListener::~HttpListener() {
  _incoming.reset();
  _resume.reset();
  if (_socket) g_socket_close(_socket.get(), nullptr);
  const std::vector<std::shared_ptr<HttpConnection>> open = _connections.takeAll();
  for (const auto& connection : open) connection->abort();
  // Handshakes and closes still on a worker report back through the main
  // context; wait for them (briefly) so that nothing they hold outlives us.
  for (int attempt = 0; attempt < 300; ++attempt) {
    bool busy = false;
    for (const auto& connection : open) busy = busy || connection->busy();
    if (!busy) break;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(10 * 1000);
  }
}

bool HttpListener::listen(int port, int& bound, GError** error) {
  const tk::GObjectPtr<GInetAddress> loopback =
      tk::GObjectPtr<GInetAddress>::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  const tk::GObjectPtr<GSocketAddress> address = tk::GObjectPtr<GSocketAddress>::adopt(
      g_inet_socket_address_new(loopback.get(), static_cast<guint16>(port)));
  tk::GObjectPtr<GSocket> socket = tk::GObjectPtr<GSocket>::adopt(
      g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, error));
  if (!socket) return false;
  g_socket_set_blocking(socket.get(), FALSE);
  g_socket_set_listen_backlog(socket.get(), static_cast<int>(_connections.limits().total));
  if (!g_socket_bind(socket.get(), address.get(), TRUE, error) || !g_socket_listen(socket.get(), error)) return false;
  const tk::GObjectPtr<GSocketAddress> effective =
      tk::GObjectPtr<GSocketAddress>::adopt(g_socket_get_local_address(socket.get(), error));
  if (!effective) return false;
  bound = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(effective.get()));
  _socket = std::move(socket);
  watchListeningSocket();
  return true;
}

void HttpListener::watchListeningSocket() {
  GSource* source = g_socket_create_source(_socket.get(), G_IO_IN, nullptr);
  g_source_set_callback(source, G_SOURCE_FUNC(+[](GSocket*, GIOCondition, gpointer self) -> gboolean {
                          static_cast<HttpListener*>(self)->acceptWaiting();
                          return G_SOURCE_CONTINUE;
                        }),
                        this, nullptr);
  g_source_set_priority(source, kAcceptPriority);
  _incoming = tk::SourceId(g_source_attach(source, nullptr));
  g_source_unref(source);
}

void HttpListener::acceptWaiting() {
  for (int taken = 0; taken < kAcceptBatch; ++taken) {
    tk::GErrorPtr error;
    const tk::GObjectPtr<GSocket> accepted =
        tk::GObjectPtr<GSocket>::adopt(g_socket_accept(_socket.get(), nullptr, error.out()));
    if (accepted) {
      take(accepted.get());
      continue;
    }
    if (!error.matches(G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
      _incoming.reset();
      _resume = tk::SourceId(g_timeout_add(
          kAcceptPauseMilliseconds,
          +[](gpointer self) -> gboolean {
            auto* listener = static_cast<HttpListener*>(self);
            listener->_resume.forget();
            listener->watchListeningSocket();
            return G_SOURCE_REMOVE;
          },
          this));
    }
    return;
  }
}

void HttpListener::take(GSocket* socket) {
  // Answers leave in one piece and the connection then closes: nothing is
  // gained by holding a short last segment back until the client acknowledges
  // the previous one, which it may delay by 40 ms.
  g_socket_set_option(socket, IPPROTO_TCP, TCP_NODELAY, 1, nullptr);
  const tk::GObjectPtr<GSocketConnection> tcp =
      tk::GObjectPtr<GSocketConnection>::adopt(g_socket_connection_factory_create_connection(socket));
  ConnectionEvents events{[this](HttpConnection* active) { _connections.touch(active); },
                          [this](HttpConnection* gone) { closed(gone); }};
  auto connection = std::make_shared<HttpConnection>(tcp.get(), _certificate.get(), _handler, _deadlines,
                                                     _bodyLimit, std::move(events));
  if (!_connections.admit(connection)) {
    // Every open connection is in the middle of an exchange: this one waits for no one.
    g_socket_close(socket, nullptr);
    return;
  }
  _mostSinceTrim = std::max(_mostSinceTrim, _connections.size());
  connection->start();
}

void HttpListener::closed(HttpConnection* connection) {
  _connections.remove(connection);
  if (_mostSinceTrim >= kBurst && _connections.size() <= kQuiet) {
    _mostSinceTrim = _connections.size();
    malloc_trim(0);
  }
}

}  // namespace vdl::sandbox
