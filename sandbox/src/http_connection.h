#pragma once
// One accepted TCP connection carrying exactly one HTTPS exchange. All of it
// runs on the main loop: it waits for the client's first TLS record before it
// starts the handshake (so idle peers never hold a handshake worker), reads the
// request with bounded sizes, answers with `Connection: close` and closes its
// socket itself. Each phase has a deadline; a missed one closes the connection.
// A refused request is answered, and what the client still sends is read and
// dropped for a moment, so that the client can read the refusal.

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
  unsigned closeSeconds = 5;      // the TLS close, and reading what follows a refused request
};

class HttpConnection;

// What a connection tells its owner.
struct ConnectionEvents {
  std::function<void(HttpConnection*)> active;  // the client sent something, or a phase began
  std::function<void(HttpConnection*)> closed;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  HttpConnection(GSocketConnection* tcp, GTlsCertificate* certificate, const Handler& handler,
                 const ConnectionDeadlines& deadlines, std::size_t bodyLimit, ConnectionEvents events);
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  void start();
  // Closes the socket at once, whatever phase the exchange is in.
  void abort();
  // Asynchronous steps still running on a worker (a handshake, a close).
  bool busy() const { return _pendingAsync > 0; }
  // Waiting on the client with nothing of ours in progress: before the first
  // record, between the handshake and a whole request, or after a refusal.
  bool silent() const;
  // The client's address as text ("127.0.0.1"); "" when unknown.
  const std::string& peer() const { return _peer; }

 private:
  enum class Phase { hello, handshake, request, answer, linger, closed };

  void checkHello();
  void startHandshake();
  void handshakeDone(GAsyncResult* result);
  void readRequest();
  void requestComplete(HttpRequest request);
  void send(HttpResponse response);
  void written(bool ok);
  void linger();
  void drain();
  void closeTls();
  void finish();
  void enter(Phase phase, unsigned seconds);
  void arm(unsigned seconds);
  // Calls `callback` whenever `source` fires, instead of the previous source.
  void watch(GSource* source, GSourceFunc callback);

  tk::GObjectPtr<GSocketConnection> _tcp;
  GSocket* _socket;  // owned by _tcp
  tk::GObjectPtr<GTlsCertificate> _certificate;
  Handler _handler;
  ConnectionDeadlines _deadlines;
  std::size_t _bodyLimit;
  ConnectionEvents _events;
  std::string _peer;
  bool _fromLoopback = false;
  tk::GObjectPtr<GIOStream> _tls;
  tk::GObjectPtr<GCancellable> _cancellable;
  tk::SourceId _watch;  // what the connection waits on now
  tk::SourceId _deadline;
  tk::SourceId _delay;
  std::string _received;
  std::string _outgoing;
  HttpResponse _response;
  Phase _phase = Phase::hello;
  bool _refused = false;       // the answer refuses the request: linger after it
  std::size_t _drained = 0;    // bytes read and dropped after a refusal
  int _pendingAsync = 0;
  bool _closedAlready = false;
};

}  // namespace vdl::sandbox
