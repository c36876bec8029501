#include "http_connection.h"

#include <sys/socket.h>

#include <cerrno>

#include "http_request_head.h"

namespace vdl::sandbox {

namespace {

using Keep = std::shared_ptr<HttpConnection>;

constexpr unsigned char kTlsHandshakeRecord = 0x16;
constexpr std::size_t kLargestRecord = 5 + 18432;
constexpr guint kRecheckMilliseconds = 20;

// The time an answer cut halfway is left to reach the client before the reset.
constexpr guint kCutDelayMilliseconds = 200;

}  // namespace

HttpConnection::HttpConnection(GSocketConnection* tcp, GTlsCertificate* certificate, const Handler& handler,
                               const ConnectionDeadlines& deadlines, std::size_t bodyLimit, Closed closed)
    : _tcp(tk::GObjectPtr<GSocketConnection>::retain(tcp)),
      _socket(g_socket_connection_get_socket(tcp)),
      _certificate(tk::GObjectPtr<GTlsCertificate>::retain(certificate)),
      _handler(handler),
      _deadlines(deadlines),
      _bodyLimit(bodyLimit),
      _closed(std::move(closed)),
      _cancellable(tk::GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {}

HttpConnection::~HttpConnection() {
  if (_watch) {
    g_source_destroy(_watch);
    g_source_unref(_watch);
  }
  if (!g_socket_is_closed(_socket)) g_socket_close(_socket, nullptr);
}

void HttpConnection::start() {
  // Blocking steps on a worker (the handshake, the TLS close) give up after this.
  g_socket_set_timeout(_socket, _deadlines.handshakeSeconds);
  setDeadline(_deadlines.helloSeconds);
  checkHello();
}

void HttpConnection::abort() { finish(); }

void HttpConnection::watch(GSource* source, GSourceFunc callback) {
  if (_watch) {
    g_source_destroy(_watch);
    g_source_unref(_watch);
  }
  _watch = source;
  g_source_set_callback(_watch, callback, this, nullptr);
  g_source_attach(_watch, nullptr);
}

void HttpConnection::setDeadline(unsigned seconds) {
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
  std::string record(kLargestRecord, '\0');
  const ssize_t peeked = recv(fd, record.data(), 5, MSG_PEEK | MSG_DONTWAIT);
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
  if (peeked <= 0 || static_cast<unsigned char>(record[0]) != kTlsHandshakeRecord) {
    finish();  // closed, failed or not TLS
    return;
  }
  std::size_t wanted = 5;
  if (peeked == 5) {
    wanted += (static_cast<std::size_t>(static_cast<unsigned char>(record[3])) << 8) |
              static_cast<unsigned char>(record[4]);
  }
  const ssize_t available = peeked == 5 ? recv(fd, record.data(), wanted, MSG_PEEK | MSG_DONTWAIT) : peeked;
  if (peeked == 5 && available == static_cast<ssize_t>(wanted)) {
    startHandshake();
    return;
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
  if (_watch) {
    g_source_destroy(_watch);
    g_source_unref(_watch);
    _watch = nullptr;
  }
  tk::GErrorPtr error;
  _tls = tk::GObjectPtr<GIOStream>::adopt(
      g_tls_server_connection_new(G_IO_STREAM(_tcp.get()), _certificate.get(), error.out()));
  if (!_tls) {
    finish();
    return;
  }
  setDeadline(_deadlines.handshakeSeconds);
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
  setDeadline(_deadlines.requestSeconds);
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
    _received.append(buffer, static_cast<std::size_t>(count));
    HeadOutcome head = readRequestHead(_received, _bodyLimit);
    if (head.kind == HeadOutcome::Kind::refused) {
      // Refused on the head alone: nothing more is read from this connection.
      send(HttpResponse{head.status, "text/plain; charset=utf-8", "Request refused.\n", {}, Delivery::whole, 0});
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
  GSocketAddress* remote = g_socket_connection_get_remote_address(_tcp.get(), nullptr);
  if (remote && G_IS_INET_SOCKET_ADDRESS(remote)) {
    request.fromLoopback = g_inet_address_get_is_loopback(g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(remote)));
  }
  if (remote) g_object_unref(remote);
  send(_handler(request));
}

void HttpConnection::send(HttpResponse response) {
  if (_watch) {
    g_source_destroy(_watch);
    g_source_unref(_watch);
    _watch = nullptr;
  }
  _response = std::move(response);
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
  setDeadline(_deadlines.writeSeconds);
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
  // The TLS close (close_notify, then the socket) runs on a worker; the
  // socket's timeout bounds it when the client no longer reads.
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

void HttpConnection::finish() {
  if (_closedAlready) return;
  _closedAlready = true;
  g_cancellable_cancel(_cancellable.get());
  if (_watch) {
    g_source_destroy(_watch);
    g_source_unref(_watch);
    _watch = nullptr;
  }
  _deadline.reset();
  _delay.reset();
  if (_pendingAsync > 0) {
    // A worker may still use the descriptor: wake it, and close once it is done.
    g_socket_shutdown(_socket, TRUE, TRUE, nullptr);
  } else {
    g_socket_close(_socket, nullptr);
  }
  if (_closed) _closed(this);
}

}  // namespace vdl::sandbox
