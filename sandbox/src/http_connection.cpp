#include "http_connection.h"

#include "answer_gate.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>

#include "http_request_head.h"

namespace vdl::sandbox {

namespace {

using Keep = std::shared_ptr<HttpConnection>;

constexpr unsigned char kTlsHandshakeRecord = 0x16;
constexpr std::size_t kRecordHeader = 5;
constexpr guint kRecheckMilliseconds = 20;

// The time an answer cut halfway is left to reach the client before the reset.
constexpr guint kCutDelayMilliseconds = 200;

// What a refused client still sends (the body it had started, the rest of a
// header flood) is read and dropped up to this much, so that its writes end
// and it gets to read the refusal; beyond it the connection is just closed.
constexpr std::size_t kLingerLimit = 4 * 1024 * 1024;

// The server side of TLS over `tcp`. The sandbox never asks for client
// certificates, so the connection gets no trust store: left to its default,
// each connection loads every system authority into credentials of its own
// (about 4 MB, and the time to parse them) before its first byte.
GIOStream* newServerTls(GSocketConnection* tcp, GTlsCertificate* certificate, GError** error) {
  const GType type = g_tls_backend_get_server_connection_type(g_tls_backend_get_default());
  return G_IO_STREAM(g_initable_new(type, nullptr, error, "base-io-stream", tcp, "certificate", certificate,
                                    "database", static_cast<GTlsDatabase*>(nullptr), nullptr));
}

// Acknowledges at once what the client sent. The handshake's last record
// gets no answer of ours, so its acknowledgement would be delayed (40 ms),
// and a client that leaves Nagle's algorithm on holds its request back until
// that acknowledgement comes.
void acknowledgeNow(GSocket* socket) {
  const int on = 1;
  setsockopt(g_socket_get_fd(socket), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

// The peer's address as text, and whether it is a loopback one.
std::string remoteAddress(GSocketConnection* tcp, bool& loopback) {
  loopback = false;
  const tk::GObjectPtr<GSocketAddress> remote =
      tk::GObjectPtr<GSocketAddress>::adopt(g_socket_connection_get_remote_address(tcp, nullptr));
  if (!remote || !G_IS_INET_SOCKET_ADDRESS(remote.get())) return "";
  GInetAddress* address = g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(remote.get()));
  loopback = g_inet_address_get_is_loopback(address);
  return tk::GCharPtr(g_inet_address_to_string(address)).str();
}

}  // namespace

HttpConnection::HttpConnection(GSocketConnection* tcp, GTlsCertificate* certificate, const Handler& handler,
                               const ConnectionDeadlines& deadlines, std::size_t bodyLimit, ConnectionEvents events)
    : _tcp(tk::GObjectPtr<GSocketConnection>::retain(tcp)),
      _socket(g_socket_connection_get_socket(tcp)),
      _certificate(tk::GObjectPtr<GTlsCertificate>::retain(certificate)),
      _handler(handler),
      _deadlines(deadlines),
      _bodyLimit(bodyLimit),
      _events(std::move(events)),
      _cancellable(tk::GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
  _peer = remoteAddress(tcp, _fromLoopback);
}

HttpConnection::~HttpConnection() {
  _watch.reset();
  if (!g_socket_is_closed(_socket)) g_socket_close(_socket, nullptr);
}

void HttpConnection::start() {
  enter(Phase::hello, _deadlines.helloSeconds);
  checkHello();
}

void HttpConnection::abort() { finish(); }

bool HttpConnection::silent() const {
  if (_closedAlready || _pendingAsync > 0) return false;
  return _phase == Phase::hello || _phase == Phase::request || _phase == Phase::linger;
}

void HttpConnection::watch(GSource* source, GSourceFunc callback) {
  g_source_set_callback(source, callback, this, nullptr);
  _watch = tk::SourceId(g_source_attach(source, nullptr));
  g_source_unref(source);  // the main context keeps it until it is removed
}

void HttpConnection::enter(Phase phase, unsigned seconds) {
  _phase = phase;
  arm(seconds);
  if (_events.active) _events.active(this);
}

// The phase's deadline, and the same bound on the socket: blocking steps on a
// worker (the handshake, the TLS close) give up after it, and a socket wait
// never ends the phase before its deadline does.
void HttpConnection::arm(unsigned seconds) {
  g_socket_set_timeout(_socket, seconds);
  _deadline = tk::SourceId(g_timeout_add_seconds(
      seconds,
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<HttpConnection*>(data);
        const Keep keep = self->shared_from_this();
        self->_deadline.forget();
        self->finish();
        return G_SOURCE_REMOVE;
      },
      this));
}

// The handshake starts only once the client's first record is complete in
// the socket, so it never waits on the client while holding a worker thread.
void HttpConnection::checkHello() {
  const int fd = g_socket_get_fd(_socket);
  unsigned char header[kRecordHeader];
  const ssize_t peeked = recv(fd, header, sizeof header, MSG_PEEK | MSG_DONTWAIT);
  if (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    watch(g_socket_create_source(_socket, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), nullptr),
          G_SOURCE_FUNC(+[](GSocket*, GIOCondition, gpointer data) -> gboolean {
            auto* self = static_cast<HttpConnection*>(data);
            const Keep keep = self->shared_from_this();
            self->checkHello();
            return G_SOURCE_CONTINUE;  // checkHello replaced or kept this source as needed
          }));
    return;
  }
  if (peeked <= 0 || header[0] != kTlsHandshakeRecord) {
    finish();  // closed, failed or not TLS
    return;
  }
  // The record's length is in its header; the bytes waiting in the socket are
  // counted without copying them out.
  int available = 0;
  if (peeked == static_cast<ssize_t>(kRecordHeader) && ioctl(fd, FIONREAD, &available) == 0) {
    const std::size_t wanted = kRecordHeader + ((static_cast<std::size_t>(header[3]) << 8) | header[4]);
    if (static_cast<std::size_t>(available) >= wanted) {
      startHandshake();
      return;
    }
  }
  // Part of the record is in: the socket stays readable, so look again shortly instead of spinning.
  watch(g_timeout_source_new(kRecheckMilliseconds), +[](gpointer data) -> gboolean {
    auto* self = static_cast<HttpConnection*>(data);
    const Keep keep = self->shared_from_this();
    self->checkHello();
    return G_SOURCE_CONTINUE;
  });
}

void HttpConnection::startHandshake() {
  _watch.reset();
  tk::GErrorPtr error;
  _tls = tk::GObjectPtr<GIOStream>::adopt(newServerTls(_tcp.get(), _certificate.get(), error.out()));
  if (!_tls) {
    finish();
    return;
  }
  enter(Phase::handshake, _deadlines.handshakeSeconds);
  ++_pendingAsync;
  g_tls_connection_handshake_async(
      G_TLS_CONNECTION(_tls.get()), G_PRIORITY_DEFAULT, _cancellable.get(),
      +[](GObject*, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Keep> keep(static_cast<Keep*>(data));
        --(*keep)->_pendingAsync;
        (*keep)->handshakeDone(result);
      },
      new Keep(shared_from_this()));
}

void HttpConnection::handshakeDone(GAsyncResult* result) {
  const bool ok = g_tls_connection_handshake_finish(G_TLS_CONNECTION(_tls.get()), result, nullptr);
  if (_closedAlready) {
    g_socket_close(_socket, nullptr);  // left open while the worker still used it
    return;
  }
  if (!ok) {
    finish();
    return;
  }
  enter(Phase::request, _deadlines.requestSeconds);
  acknowledgeNow(_socket);
  readRequest();
}

void HttpConnection::readRequest() {
  auto* input = G_POLLABLE_INPUT_STREAM(g_io_stream_get_input_stream(_tls.get()));
  char buffer[16 * 1024];
  for (;;) {
    tk::GErrorPtr error;
    const gssize count =
        g_pollable_input_stream_read_nonblocking(input, buffer, sizeof buffer, _cancellable.get(), error.out());
    if (count < 0 && error.matches(G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
      watch(g_pollable_input_stream_create_source(input, nullptr),
            G_SOURCE_FUNC(+[](GObject*, gpointer data) -> gboolean {
              auto* self = static_cast<HttpConnection*>(data);
              const Keep keep = self->shared_from_this();
              self->readRequest();
              return G_SOURCE_CONTINUE;
            }));
      return;
    }
    if (count <= 0) {
      finish();  // closed or failed before a whole request
      return;
    }
    if (_events.active) _events.active(this);
    _received.append(buffer, static_cast<std::size_t>(count));
    HeadOutcome head = readRequestHead(_received, _bodyLimit);
    if (head.kind == HeadOutcome::Kind::refused) {
      // Refused on the head alone: nothing more of it is taken in.
      _received.clear();
      _refused = true;
      send(HttpResponse{head.status, "text/plain; charset=utf-8", "Request refused.\n", {}, Delivery::whole, 0, nullptr});
      return;
    }
    if (head.kind == HeadOutcome::Kind::complete && _received.size() >= head.headLength + head.bodyLength) {
      head.request.body = _received.substr(head.headLength, head.bodyLength);
      _received.clear();
      requestComplete(std::move(head.request));
      return;
    }
  }
}

void HttpConnection::requestComplete(HttpRequest request) {
  request.fromLoopback = _fromLoopback;
  send(_handler(request));
}

void HttpConnection::send(HttpResponse response) {
  _watch.reset();
  _phase = Phase::answer;
  _response = std::move(response);
  if (_response.gate) {
    _deadline.reset();
    const std::shared_ptr<AnswerGate> gate = std::exchange(_response.gate, nullptr);
    // A connection the client has closed meanwhile is gone: nothing to send.
    gate->whenOpen([weak = weak_from_this()] {
      if (const Keep self = weak.lock()) self->send(std::move(self->_response));
    });
    return;
  }
  if (_response.delaySeconds > 0) {
    _deadline.reset();
    const int seconds = std::exchange(_response.delaySeconds, 0);
    _delay = tk::SourceId(g_timeout_add_seconds(
        static_cast<guint>(seconds),
        +[](gpointer data) -> gboolean {
          auto* self = static_cast<HttpConnection*>(data);
          const Keep keep = self->shared_from_this();
          self->_delay.forget();
          self->send(std::move(self->_response));
          return G_SOURCE_REMOVE;
        },
        this));
    return;
  }
  if (_response.delivery == Delivery::cutHalfway) {
    _outgoing = responseHead(_response) + _response.body.substr(0, _response.body.size() / 2);
  } else {
    _outgoing = responseBytes(_response);
  }
  enter(Phase::answer, _deadlines.writeSeconds);
  ++_pendingAsync;
  g_output_stream_write_all_async(
      g_io_stream_get_output_stream(_tls.get()), _outgoing.data(), _outgoing.size(), G_PRIORITY_DEFAULT,
      _cancellable.get(),
      +[](GObject* stream, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Keep> keep(static_cast<Keep*>(data));
        --(*keep)->_pendingAsync;
        (*keep)->written(g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, nullptr));
      },
      new Keep(shared_from_this()));
}

void HttpConnection::written(bool ok) {
  if (_closedAlready) {
    g_socket_close(_socket, nullptr);
    return;
  }
  if (!ok) {
    finish();
    return;
  }
  _outgoing = std::string();
  if (_response.delivery == Delivery::cutHalfway) {
    // A reset, as a service that crashes mid-answer would cause: an orderly
    // close would let the client read the stream's end as a complete body.
    watch(g_timeout_source_new(kCutDelayMilliseconds), +[](gpointer data) -> gboolean {
      auto* self = static_cast<HttpConnection*>(data);
      const Keep keep = self->shared_from_this();
      const struct linger abort{1, 0};
      setsockopt(g_socket_get_fd(self->_socket), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      self->finish();
      return G_SOURCE_CONTINUE;
    });
    return;
  }
  if (_refused) {
    linger();
  } else {
    closeTls();
  }
}

// The TLS close (close_notify, then the socket) runs on a worker; the
// socket's timeout bounds it when the client no longer reads.
void HttpConnection::closeTls() {
  arm(_deadlines.closeSeconds);
  ++_pendingAsync;
  g_io_stream_close_async(
      _tls.get(), G_PRIORITY_DEFAULT, _cancellable.get(),
      +[](GObject* stream, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Keep> keep(static_cast<Keep*>(data));
        --(*keep)->_pendingAsync;
        g_io_stream_close_finish(G_IO_STREAM(stream), result, nullptr);
        if ((*keep)->_closedAlready) {
          g_socket_close((*keep)->_socket, nullptr);
        } else {
          (*keep)->finish();
        }
      },
      new Keep(shared_from_this()));
}

// After a refusal: our side of the stream ends (close_notify, then the TCP
// half-close), and what the client still sends is read and dropped until it
// closes too. Closing with its bytes unread would reset the connection, and a
// reset can destroy the refusal before the client reads it.
void HttpConnection::linger() {
  enter(Phase::linger, _deadlines.closeSeconds);
  ++_pendingAsync;
  g_output_stream_close_async(
      g_io_stream_get_output_stream(_tls.get()), G_PRIORITY_DEFAULT, _cancellable.get(),
      +[](GObject* stream, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Keep> keep(static_cast<Keep*>(data));
        HttpConnection& self = **keep;
        --self._pendingAsync;
        const bool closed = g_output_stream_close_finish(G_OUTPUT_STREAM(stream), result, nullptr);
        if (self._closedAlready) {
          g_socket_close(self._socket, nullptr);
        } else if (!closed) {
          self.finish();
        } else {
          g_socket_shutdown(self._socket, FALSE, TRUE, nullptr);
          self.drain();
        }
      },
      new Keep(shared_from_this()));
}

void HttpConnection::drain() {
  auto* input = G_POLLABLE_INPUT_STREAM(g_io_stream_get_input_stream(_tls.get()));
  char buffer[16 * 1024];
  bool received = false;
  for (;;) {
    tk::GErrorPtr error;
    const gssize count =
        g_pollable_input_stream_read_nonblocking(input, buffer, sizeof buffer, _cancellable.get(), error.out());
    if (count < 0 && error.matches(G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) break;
    if (count <= 0) {
      finish();  // the client closed (or failed): nothing is left unread
      return;
    }
    received = true;
    _drained += static_cast<std::size_t>(count);
    if (_drained > kLingerLimit) {
      finish();
      return;
    }
  }
  if (received && _events.active) _events.active(this);
  watch(g_pollable_input_stream_create_source(input, nullptr), G_SOURCE_FUNC(+[](GObject*, gpointer data) -> gboolean {
          auto* self = static_cast<HttpConnection*>(data);
          const Keep keep = self->shared_from_this();
          self->drain();
          return G_SOURCE_CONTINUE;
        }));
}

void HttpConnection::finish() {
  if (_closedAlready) return;
  _closedAlready = true;
  _phase = Phase::closed;
  g_cancellable_cancel(_cancellable.get());
  _watch.reset();
  _deadline.reset();
  _delay.reset();
  if (_pendingAsync > 0) {
    // A worker may still use the descriptor: wake it, and close once it is done.
    g_socket_shutdown(_socket, TRUE, TRUE, nullptr);
  } else {
    g_socket_close(_socket, nullptr);
  }
  if (_events.closed) _events.closed(this);
}

}  // namespace vdl::sandbox
