#include "http_listener.h"

#include <vector>

namespace vdl::sandbox {

HttpListener::HttpListener(GTlsCertificate* certificate, HttpConnection::Handler handler, std::size_t bodyLimit,
                           ConnectionDeadlines deadlines)
    : _certificate(tk::GObjectPtr<GTlsCertificate>::retain(certificate)),
      _handler(std::move(handler)),
      _bodyLimit(bodyLimit),
      _deadlines(deadlines),
      _service(tk::GObjectPtr<GSocketService>::adopt(g_socket_service_new())) {
  g_socket_listener_set_backlog(G_SOCKET_LISTENER(_service.get()), 512);
  _incomingHandler = g_signal_connect(_service.get(), "incoming", G_CALLBACK(&HttpListener::onIncoming), this);
}

HttpListener::~HttpListener() {
  g_signal_handler_disconnect(_service.get(), _incomingHandler);
  g_socket_service_stop(_service.get());
  g_socket_listener_close(G_SOCKET_LISTENER(_service.get()));
  std::vector<std::shared_ptr<HttpConnection>> open;
  for (auto& [raw, connection] : _connections) open.push_back(connection);
  _connections.clear();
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
  tk::GObjectPtr<GInetAddress> loopback =
      tk::GObjectPtr<GInetAddress>::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  tk::GObjectPtr<GSocketAddress> address = tk::GObjectPtr<GSocketAddress>::adopt(
      g_inet_socket_address_new(loopback.get(), static_cast<guint16>(port)));
  GSocketAddress* effective = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(_service.get()), address.get(), G_SOCKET_TYPE_STREAM,
                                     G_SOCKET_PROTOCOL_TCP, nullptr, &effective, error)) {
    return false;
  }
  bound = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(effective));
  g_object_unref(effective);
  g_socket_service_start(_service.get());
  return true;
}

gboolean HttpListener::onIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
  auto* self = static_cast<HttpListener*>(data);
  if (self->_connections.size() >= kMaxConnections) {
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
  }
  auto accepted = std::make_shared<HttpConnection>(connection, self->_certificate.get(), self->_handler,
                                                   self->_deadlines, self->_bodyLimit,
                                                   [self](HttpConnection* closed) { self->_connections.erase(closed); });
  self->_connections.emplace(accepted.get(), accepted);
  accepted->start();
  return TRUE;
}

}  // namespace vdl::sandbox
