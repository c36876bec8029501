#pragma once
// Accepts HTTPS connections on 127.0.0.1 and keeps each until it has closed
// itself. The connection table bounds how many are open, in all and per peer
// address, so that a flood of idle peers can neither use up the process's
// descriptors nor keep a well-behaved client out: the oldest silent
// connection makes room for a newcomer. Waiting connections are taken in
// batches, so that a flood's queue drains fast and a newcomer behind it is
// not kept waiting one main-loop turn per connection ahead of it.

#include <gio/gio.h>

#include <memory>

#include "connection_table.h"
#include "http_connection.h"
#include "toolkit/core/gobject_ptr.h"

namespace vdl::sandbox {

class HttpListener {
 public:
  HttpListener(GTlsCertificate* certificate, HttpConnection::Handler handler, std::size_t bodyLimit,
               ConnectionDeadlines deadlines = {}, ConnectionLimits limits = connectionLimitsForThisProcess());
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // Listens on 127.0.0.1:port (0: any free port) and returns the port bound.
  bool listen(int port, int& bound, GError** error);

 private:
  void acceptWaiting();
  void take(GSocket* socket);
  void closed(HttpConnection* connection);
  void watchListeningSocket();

  tk::GObjectPtr<GTlsCertificate> _certificate;
  HttpConnection::Handler _handler;
  std::size_t _bodyLimit;
  ConnectionDeadlines _deadlines;
  ConnectionTable _connections;
  std::size_t _mostSinceTrim = 0;  // the largest number open since memory was last handed back
  tk::GObjectPtr<GSocket> _socket;
  tk::SourceId _incoming;  // the listening socket's readiness
  tk::SourceId _resume;  // accepting again after a failure (no descriptor left)
};

}  // namespace vdl::sandbox
