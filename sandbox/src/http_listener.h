#pragma once
// Accepts HTTPS connections on 127.0.0.1 and keeps each until it has closed
// itself. Connections beyond a fixed number are closed as they arrive, so a
// flood of idle peers cannot use up the process's descriptors.

#include <gio/gio.h>

#include <memory>
#include <unordered_map>

#include "http_connection.h"
#include "toolkit/core/gobject_ptr.h"

namespace vdl::sandbox {

class HttpListener {
 public:
  HttpListener(GTlsCertificate* certificate, HttpConnection::Handler handler, std::size_t bodyLimit,
               ConnectionDeadlines deadlines = {});
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // Listens on 127.0.0.1:port (0: any free port) and returns the port bound.
  bool listen(int port, int& bound, GError** error);

 private:
  static gboolean onIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer self);

  static constexpr std::size_t kMaxConnections = 512;

  tk::GObjectPtr<GTlsCertificate> _certificate;
  HttpConnection::Handler _handler;
  std::size_t _bodyLimit;
  ConnectionDeadlines _deadlines;
  tk::GObjectPtr<GSocketService> _service;
  gulong _incomingHandler = 0;
  std::unordered_map<HttpConnection*, std::shared_ptr<HttpConnection>> _connections;
};

}  // namespace vdl::sandbox
