#include "core/net/https_exchange.h"

#include <libsoup/soup.h>

#include "core/net/chunked_body_decoder.h"
#include "core/text/secret_text.h"
#include "model/text/text_rules.h"

namespace vdl::net {

namespace {

constexpr gsize kChunkSize = 64 * 1024;

struct UriFree {
  void operator()(GUri* uri) const noexcept { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriFree>;

bool isAcceptedProtocol(GTlsProtocolVersion version) {
  return version == G_TLS_PROTOCOL_VERSION_TLS_1_2 || version == G_TLS_PROTOCOL_VERSION_TLS_1_3;
}

// The request body as libsoup's bytes without a copy, overwritten once libsoup
// lets go of it: a sign-in request carries the password.
GBytes* takeBody(std::string& body) {
  auto* owned = new std::string(std::move(body));
  return g_bytes_new_with_free_func(
      owned->data(), owned->size(),
      [](gpointer data) {
        auto* text = static_cast<std::string*>(data);
        text::wipe(*text);
        delete text;
      },
      owned);
}

struct CertificateListFree {
  void operator()(GList* list) const noexcept { g_list_free_full(list, g_object_unref); }
};

bool isInstanceOf(GInputStream* stream, const char* typeName) {
  const GType type = g_type_from_name(typeName);
  return stream != nullptr && type != 0 && G_TYPE_CHECK_INSTANCE_TYPE(stream, type);
}

GInputStream* baseOf(GInputStream* stream) {
  return G_IS_FILTER_INPUT_STREAM(stream) ? g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(stream))
                                          : nullptr;
}

bool decodesChunked(GInputStream* decoding) {
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(decoding), "encoding") == nullptr) return false;
  gint encoding = SOUP_ENCODING_UNRECOGNIZED;
  g_object_get(decoding, "encoding", &encoding, nullptr);
  return encoding == SOUP_ENCODING_CHUNKED;
}

// The raw bytes under libsoup's chunked decoding, which ends a body at a size
// line it cannot read, or where the connection closed, as if it were complete.
// The stream libsoup hands out is its client stream over the decoding stream
// over the connection's buffered stream (the headers already taken from it).
// Nothing when the body is not chunked (a 204 never is, whatever its headers
// say) or the chain is not that one: the body is then read as libsoup decodes it.
GInputStream* chunkedWireBelow(GInputStream* body) {
  if (!isInstanceOf(body, "SoupClientInputStream")) return nullptr;
  GInputStream* decoding = baseOf(body);
  if (!isInstanceOf(decoding, "SoupBodyInputStream") || !decodesChunked(decoding)) return nullptr;
  return baseOf(decoding);
}

}  // namespace

std::string_view wireName(HttpsFailure failure) {
  switch (failure) {
    case HttpsFailure::timeout: return "timeout";
    case HttpsFailure::connection: return "connection";
    case HttpsFailure::certificate: return "certificate";
    case HttpsFailure::tooLarge: return "tooLarge";
    case HttpsFailure::invalidUtf8: return "invalidUtf8";
    case HttpsFailure::configuration: return "configuration";
  }
  return "connection";
}

HttpsExchangeError::HttpsExchangeError(HttpsFailure kind)
    : std::runtime_error("HTTPS exchange failed: " + std::string(wireName(kind))), _kind(kind) {}

void checkResponseSize(std::size_t bytes) {
  if (bytes > kResponseLimit) throw HttpsExchangeError(HttpsFailure::tooLarge);
}

std::string decodeResponseBody(std::string bytes) {
  if (!text::isValidUtf8(bytes)) throw HttpsExchangeError(HttpsFailure::invalidUtf8);
  return bytes;
}

HttpsExchange::CallerLink::CallerLink(GCancellable* caller, const tk::Cancellable& target)
    : _caller(tk::GObjectPtr<GCancellable>::retain(caller)), _target(target) {
  // Runs the handler at once when the caller is already cancelled.
  if (_caller) _handler = g_cancellable_connect(_caller.get(), G_CALLBACK(&CallerLink::onCancelled), this, nullptr);
}

HttpsExchange::CallerLink::~CallerLink() {
  if (_handler != 0) g_cancellable_disconnect(_caller.get(), _handler);
}

void HttpsExchange::CallerLink::onCancelled(GCancellable*, gpointer self) {
  auto* link = static_cast<CallerLink*>(self);
  link->_idle = tk::SourceId(g_idle_add(&CallerLink::onIdle, link));
}

gboolean HttpsExchange::CallerLink::onIdle(gpointer self) {
  auto* link = static_cast<CallerLink*>(self);
  link->_idle.forget();
  link->_target.cancel();
  return G_SOURCE_REMOVE;
}

HttpsExchange::HttpsExchange(std::optional<std::string> extraCaFile, std::chrono::milliseconds timeout,
                             GCancellable* caller)
    : _extraCaFile(std::move(extraCaFile)),
      _timeout(timeout),
      _started(std::chrono::steady_clock::now()),
      _callerLink(caller, _cancellable),
      _deadline(timeout, _cancellable.get()),
      _session(tk::GObjectPtr<SoupSession>::adopt(soup_session_new())) {
  // The cap counts bytes on the wire: no transparent decompression.
  soup_session_remove_feature_by_type(_session.get(), SOUP_TYPE_CONTENT_DECODER);
}

HttpsExchange::~HttpsExchange() { close(); }

bool HttpsExchange::deadlinePassed() const {
  return _deadline.expired() || std::chrono::steady_clock::now() - _started >= _timeout;
}

void HttpsExchange::close() {
  if (!_session) return;
  _cancellable.cancel();
  // Abort first, so releasing an unfinished body stream does not wait for the
  // rest of the body.
  soup_session_abort(_session.get());
  _body.reset();
  _message.reset();
  _session.reset();
}

void HttpsExchange::loadExtraTrust() {
  if (!_extraCaFile || _extraCaFile->empty()) return;
  // A relative path would load nothing and every handshake would then fail.
  if (!g_path_is_absolute(_extraCaFile->c_str())) throw HttpsExchangeError(HttpsFailure::configuration);
  tk::GErrorPtr error;
  const std::unique_ptr<GList, CertificateListFree> certificates(
      g_tls_certificate_list_new_from_file(_extraCaFile->c_str(), error.out()));
  if (error || certificates == nullptr) throw HttpsExchangeError(HttpsFailure::configuration);
  _extraTrust = tk::GObjectPtr<GTlsDatabase>::adopt(g_tls_file_database_new(_extraCaFile->c_str(), error.out()));
  if (!_extraTrust) throw HttpsExchangeError(HttpsFailure::configuration);
}

gboolean HttpsExchange::onAcceptCertificate(SoupMessage*, GTlsCertificate* peer, GTlsCertificateFlags,
                                            gpointer self) {
  // The system anchors refused the chain; accept it only when the extra CA
  // verifies it completely, host name included.
  auto* exchange = static_cast<HttpsExchange*>(self);
  if (!exchange->_extraTrust || !exchange->_identity) return FALSE;
  tk::GErrorPtr error;
  const GTlsCertificateFlags flags = g_tls_database_verify_chain(
      exchange->_extraTrust.get(), peer, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER, exchange->_identity.get(),
      nullptr, G_TLS_DATABASE_VERIFY_NONE, nullptr, error.out());
  return !error && flags == 0;
}

void HttpsExchange::onNetworkEvent(SoupMessage*, GSocketClientEvent event, GIOStream* connection, gpointer self) {
  if (event != G_SOCKET_CLIENT_TLS_HANDSHAKED) return;
  auto* exchange = static_cast<HttpsExchange*>(self);
  const GTlsProtocolVersion version = G_IS_TLS_CONNECTION(connection)
                                          ? g_tls_connection_get_protocol_version(G_TLS_CONNECTION(connection))
                                          : G_TLS_PROTOCOL_VERSION_UNKNOWN;
  if (isAcceptedProtocol(version)) {
    exchange->_handshakeCompleted = true;
    return;
  }
  // Called before the request is written: cancelling now sends nothing over
  // the outdated connection.
  exchange->_protocolRefused = true;
  exchange->_cancellable.cancel();
}

HttpsExchangeError HttpsExchange::failureOf(const GError* error) const {
  if (_protocolRefused) return HttpsExchangeError(HttpsFailure::certificate);
  if (_deadline.expired()) return HttpsExchangeError(HttpsFailure::timeout);
  // Only the handshake itself can fail for a certificate reason; a missing TLS
  // backend is a packaging fault, not a certificate problem.
  if (!_handshakeCompleted && error != nullptr && error->domain == G_TLS_ERROR &&
      error->code != G_TLS_ERROR_UNAVAILABLE) {
    return HttpsExchangeError(HttpsFailure::certificate);
  }
  return HttpsExchangeError(HttpsFailure::connection);
}

tk::Task<HttpsResponse> HttpsExchange::post(HttpsRequest request, HttpsExchangeObserver observer) {
  if (!_session) throw HttpsExchangeError(HttpsFailure::connection);
  loadExtraTrust();

  tk::GErrorPtr error;
  const UriPtr uri(g_uri_parse(request.url.c_str(), G_URI_FLAGS_NONE, error.out()));
  if (!uri || g_uri_get_host(uri.get()) == nullptr) throw HttpsExchangeError(HttpsFailure::connection);
  const int port = g_uri_get_port(uri.get());
  _identity = tk::GObjectPtr<GSocketConnectable>::adopt(
      g_network_address_new(g_uri_get_host(uri.get()), static_cast<guint16>(port > 0 ? port : 443)));

  _message = tk::GObjectPtr<SoupMessage>::adopt(soup_message_new_from_uri("POST", uri.get()));
  if (!_message) throw HttpsExchangeError(HttpsFailure::connection);
  soup_message_add_flags(_message.get(), SOUP_MESSAGE_NO_REDIRECT);
  {
    const tk::GBytesPtr body(takeBody(request.body));
    soup_message_set_request_body_from_bytes(_message.get(), request.contentType.c_str(), body.get());
  }
  SoupMessageHeaders* headers = soup_message_get_request_headers(_message.get());
  for (const auto& [name, value] : request.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  // Without it any coding is acceptable; the size cap counts the bytes as sent.
  soup_message_headers_append(headers, "Accept-Encoding", "identity");
  g_signal_connect(_message.get(), "accept-certificate", G_CALLBACK(&HttpsExchange::onAcceptCertificate), this);
  g_signal_connect(_message.get(), "network-event", G_CALLBACK(&HttpsExchange::onNetworkEvent), this);

  if (observer.dispatched) observer.dispatched();
  {
    auto sent = co_await tk::gioCall([this](GAsyncReadyCallback callback, gpointer data) {
      soup_session_send_async(_session.get(), _message.get(), G_PRIORITY_DEFAULT, _cancellable.get(), callback,
                              data);
    });
    _body = tk::GObjectPtr<GInputStream>::adopt(
        soup_session_send_finish(SOUP_SESSION(sent.source.get()), sent.result.get(), error.out()));
  }
  if (!_body) {
    const auto failure = failureOf(error.get());
    close();
    throw failure;
  }
  // Second line of defence, should the handshake event not have been seen.
  if (!isAcceptedProtocol(soup_message_get_tls_protocol_version(_message.get()))) {
    close();
    throw HttpsExchangeError(HttpsFailure::certificate);
  }

  const int status = static_cast<int>(soup_message_get_status(_message.get()));
  if (observer.receivedStatus) observer.receivedStatus(status);

  SoupMessageHeaders* responseHeaders = soup_message_get_response_headers(_message.get());
  std::optional<goffset> declaredLength;
  if (soup_message_headers_get_encoding(responseHeaders) == SOUP_ENCODING_CONTENT_LENGTH)
    declaredLength = soup_message_headers_get_content_length(responseHeaders);
  if (declaredLength && *declaredLength > static_cast<goffset>(kResponseLimit)) {
    close();
    throw HttpsExchangeError(HttpsFailure::tooLarge);
  }

  tk::GObjectPtr<GInputStream> source = _body;
  std::optional<ChunkedBodyDecoder> chunked;
  if (GInputStream* wire = chunkedWireBelow(_body.get())) {
    source = tk::GObjectPtr<GInputStream>::retain(wire);
    chunked.emplace(kResponseLimit);
  }
  std::string bytes;
  for (;;) {
    auto read = co_await tk::gioCall([this, &source](GAsyncReadyCallback callback, gpointer data) {
      g_input_stream_read_bytes_async(source.get(), kChunkSize, G_PRIORITY_DEFAULT, _cancellable.get(), callback,
                                      data);
    });
    const tk::GBytesPtr chunk(
        g_input_stream_read_bytes_finish(G_INPUT_STREAM(read.source.get()), read.result.get(), error.out()));
    if (!chunk) {
      const auto failure = failureOf(error.get());
      close();
      throw failure;
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(chunk.get(), &size));
    if (size == 0) break;
    if (chunked) {
      try {
        chunked->feed(std::string_view(data, size));
      } catch (const HttpsExchangeError&) {
        close();
        throw;
      }
      if (chunked->done()) break;
      continue;
    }
    if (bytes.size() + size > kResponseLimit) {
      close();
      throw HttpsExchangeError(HttpsFailure::tooLarge);
    }
    bytes.append(data, size);
  }
  if (chunked) {
    // The connection ended before the zero-length chunk: a cut answer.
    if (!chunked->done()) {
      close();
      throw HttpsExchangeError(HttpsFailure::connection);
    }
    bytes = chunked->take();
  }
  // A peer that closes the connection early (a TLS close included) can end the
  // stream cleanly; fewer bytes than declared is a broken connection, not an answer.
  if (declaredLength && static_cast<goffset>(bytes.size()) < *declaredLength) {
    close();
    throw HttpsExchangeError(HttpsFailure::connection);
  }
  co_return HttpsResponse{status, decodeResponseBody(std::move(bytes))};
}

}  // namespace vdl::net
