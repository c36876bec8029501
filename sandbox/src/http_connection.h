#pragma once
// One accepted TCP connection carrying exactly one HTTPS exchange. All of it
// runs on the main loop: it waits for the client's first TLS record before it
// starts the handshake (so idle peers never hold a handshake worker), reads the
// request with bounded sizes, answers with `Connection: close` and closes its
// socket itself. Each phase has a deadline; a missed one closes the connection.

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "http_message.h"
#include "toolkit/core/gobject_ptr.h"

namespace vdl::sandbox {

struct ConnectionDeadlines {
  unsigned helloSeconds = 5;      // first TLS record after accept
  unsigned handshakeSeconds = 5;  // handshake once the first record is in
  unsigned requestSeconds = 10;   // head and body after the handshake
  unsigned writeSeconds = 30;     // sending the answer
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  using Closed = std::function<void(HttpConnection*)>;

  HttpConnection(GSocketConnection* tcp, GTlsCertificate* certificate, const Handler& handler,
                 const ConnectionDeadlines& deadlines, std::size_t bodyLimit, Closed closed);
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  void start();
  // Closes the socket at once, whatever phase the exchange is in.
  void abort();
  // Asynchronous steps still running on a worker (a handshake, a close).
  bool busy() const { return _pendingAsync > 0; }

 private:
  void checkHello();
  void startHandshake();
  void handshakeDone(GAsyncResult* result);
  void readRequest();
  void requestComplete(HttpRequest request);
  void send(HttpResponse response);
  void written(bool ok);
  void finish();
  void setDeadline(unsigned seconds);
  void watch(GSource* source, GSourceFunc callback);

  tk::GObjectPtr<GSocketConnection> _tcp;
  GSocket* _socket;  // owned by _tcp
  tk::GObjectPtr<GTlsCertificate> _certificate;
  Handler _handler;
  ConnectionDeadlines _deadlines;
  std::size_t _bodyLimit;
  Closed _closed;
  tk::GObjectPtr<GIOStream> _tls;
  tk::GObjectPtr<GCancellable> _cancellable;
  GSource* _watch = nullptr;
  tk::SourceId _deadline;
  tk::SourceId _delay;
  std::string _received;
  std::string _outgoing;
  HttpResponse _response;
  int _pendingAsync = 0;
  bool _closedAlready = false;
};

}  // namespace vdl::sandbox
