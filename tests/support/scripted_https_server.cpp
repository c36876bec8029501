/*
 * Implements two loopback TLS test servers and a main-loop pump. ScriptedHttpsServer wraps a
 * SoupServer on the default main context: onRequest records each request, then answers it with the
 * current ScriptedReply either at once or after pausing the message. A paused message is kept in
 * pending until its timer fires or release() is called. respondShort bypasses libsoup by stealing
 * the connection to write a truncated reply. SilentTlsServer accepts TLS connections on a
 * GSocketService and keeps reading from them without ever writing, counting reads that end. Both
 * make progress only while the default main context is iterated, for example by pumpUntil.
 */
#include "support/scripted_https_server.h"

#include <algorithm>

#include <libsoup/soup.h>

#include <fstream>
#include <stdexcept>

#include "toolkit/core/awaitables.h"
#include "toolkit/core/gobject_ptr.h"

namespace vdl::test {

namespace {

// Wraps a GError in std::runtime_error for every setup failure, so a test fails with the GIO or
// libsoup message attached.
[[noreturn]] void fail(const std::string& what, const tk::GErrorPtr& error) {
  throw std::runtime_error("scripted HTTPS server: " + what + ": " + error.message());
}

}  // namespace

std::string ReceivedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (g_ascii_strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return "";
}

struct ScriptedHttpsServer::State {
  tk::GObjectPtr<SoupServer> server;
  ScriptedReply reply;
  std::vector<ReceivedRequest> requests;
  std::uint16_t port = 0;
  // Both counts are incremented by the per-message signal handlers connected in onRequest.
  int disconnections = 0;
  int finished = 0;
  std::vector<std::pair<SoupServerMessage*, guint>> pending;  // delayed (timer) or held (no timer) replies

  // Finishes a paused message. The reply is set before unpausing so that libsoup resumes with it,
  // and the unref balances the g_object_ref taken when the message was paused.
  static void send(SoupServerMessage* message, const ScriptedReply& reply) {
    respond(message, reply);
    soup_server_message_unpause(message);
    g_object_unref(message);
  }

  // Writes the reply by hand on the stolen connection, declaring more bytes than
  // it sends, then closes the stream (a clean TLS close).
  static void respondShort(SoupServerMessage* message, const ScriptedReply& reply) {
    // For example, status 200, a 10-byte body and declaredLength 100 give headers announcing 100
    // bytes followed by only 10, so the client reaches end of stream mid-body.
    std::string raw = "HTTP/1.1 " + std::to_string(reply.status) + " Scripted\r\nContent-Type: " +
                      reply.contentType + "\r\nContent-Length: " + std::to_string(*reply.declaredLength) +
                      "\r\n";
    for (const auto& [name, value] : reply.headers) raw += name + ": " + value + "\r\n";
    raw += "\r\n" + reply.body;
    GIOStream* stream = soup_server_message_steal_connection(message);  // owned from here on
    // The bytes must stay valid until the async write completes, so they are heap-allocated and
    // tied to the stream through object data, which frees them when the stream is finalized.
    auto* text = new std::string(std::move(raw));
    g_object_set_data_full(G_OBJECT(stream), "vdl-raw-reply", text,
                           [](gpointer data) { delete static_cast<std::string*>(data); });
    // Write errors are ignored; the connection is closed whether or not every byte went out.
    g_output_stream_write_all_async(
        g_io_stream_get_output_stream(stream), text->data(), text->size(), G_PRIORITY_DEFAULT, nullptr,
        +[](GObject* output, GAsyncResult* result, gpointer data) {
          auto* connection = static_cast<GIOStream*>(data);
          g_output_stream_write_all_finish(G_OUTPUT_STREAM(output), result, nullptr, nullptr);
          g_io_stream_close_async(connection, G_PRIORITY_DEFAULT, nullptr,
                                  +[](GObject* closed, GAsyncResult* done, gpointer) {
                                    g_io_stream_close_finish(G_IO_STREAM(closed), done, nullptr);
                                    // Drops the reference obtained by stealing the connection, but
                                    // only after the close has finished.
                                    g_object_unref(closed);
                                  },
                                  nullptr);
        },
        stream);
  }

  static void respond(SoupServerMessage* message, const ScriptedReply& reply) {
    // With declaredLength set, declareLength is ignored and libsoup itself writes nothing for this
    // message.
    if (reply.declaredLength) {
      respondShort(message, reply);
      return;
    }
    soup_server_message_set_status(message, static_cast<guint>(reply.status), nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    for (const auto& [name, value] : reply.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (reply.declareLength) {
      soup_server_message_set_response(message, reply.contentType.c_str(), SOUP_MEMORY_COPY, reply.body.data(),
                                       reply.body.size());
    } else {
      soup_message_headers_set_content_type(headers, reply.contentType.c_str(), nullptr);
      soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
      SoupMessageBody* body = soup_server_message_get_response_body(message);
      // Several chunks, so the client really streams.
      constexpr std::size_t kPiece = 100000;
      // For example, a 250000-byte body goes out as chunks of 100000, 100000 and 50000; an empty
      // body appends nothing before the body is completed.
      for (std::size_t at = 0; at < reply.body.size(); at += kPiece) {
        const auto length = std::min(kPiece, reply.body.size() - at);
        soup_message_body_append(body, SOUP_MEMORY_COPY, reply.body.data() + at, length);
      }
      soup_message_body_complete(body);
    }
  }

  // Called for every path, because the handler is registered with a null path.
  static void onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
    auto* state = static_cast<State*>(data);
    ReceivedRequest request;
    request.method = soup_server_message_get_method(message);
    request.path = path;
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(message));
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) request.headers.emplace_back(name, value);
    SoupMessageBody* body = soup_server_message_get_request_body(message);
    // An empty request body leaves request.body empty instead of copying from the body data.
    if (body->length > 0) request.body.assign(body->data, static_cast<std::size_t>(body->length));
    state->requests.push_back(std::move(request));

    // The handlers hold the raw State pointer, and the counts cover every message, whether it is
    // answered at once or later.
    g_signal_connect(message, "disconnected", G_CALLBACK(+[](SoupServerMessage*, gpointer target) {
                       ++static_cast<State*>(target)->disconnections;
                     }),
                     state);
    g_signal_connect(message, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer target) {
                       ++static_cast<State*>(target)->finished;
                     }),
                     state);

    // An immediate reply needs no pause, because libsoup writes the response once the handler
    // returns.
    if (state->reply.delay.count() <= 0 && !state->reply.held) {
      respond(message, state->reply);
      return;
    }
    // Pausing stops libsoup from answering when the handler returns, and the extra reference keeps
    // the message alive while it sits in pending.
    soup_server_message_pause(message);
    g_object_ref(message);
    // held wins over delay: a held reply gets no timer, and its entry is marked by timer id 0.
    if (state->reply.held) {
      state->pending.emplace_back(message, 0);
      return;
    }
    // The timer does not carry the message; onDelayed takes the oldest timed entry instead.
    const guint timer = g_timeout_add(static_cast<guint>(state->reply.delay.count()), &State::onDelayed, state);
    state->pending.emplace_back(message, timer);
  }

  static gboolean onDelayed(gpointer data) {
    auto* state = static_cast<State*>(data);
    // Timers of one delay fire in the order they were added; held replies wait for release().
    const auto delayed = std::find_if(state->pending.begin(), state->pending.end(),
                                      [](const auto& entry) { return entry.second != 0; });
    SoupServerMessage* message = delayed->first;
    state->pending.erase(delayed);
    // Sends the reply in force when the timer fires, not the one in force when the request
    // arrived.
    send(message, state->reply);
    return G_SOURCE_REMOVE;
  }
};

ScriptedHttpsServer::ScriptedHttpsServer() : ScriptedHttpsServer(defaultCertificate()) {}

ScriptedHttpsServer::ScriptedHttpsServer(const CertificateFiles& files) : _state(std::make_unique<State>()) {
  tk::GErrorPtr error;
  const auto certificate = tk::GObjectPtr<GTlsCertificate>::adopt(g_tls_certificate_new_from_files(
      files.certificate.c_str(), files.key.c_str(), error.out()));
  if (!certificate) fail("cannot load " + files.certificate.string(), error);
  _state->server = tk::GObjectPtr<SoupServer>::adopt(
      static_cast<SoupServer*>(g_object_new(SOUP_TYPE_SERVER, "tls-certificate", certificate.get(), nullptr)));
  // The handler's State pointer stays valid because the destructor disconnects the server before
  // _state is destroyed.
  soup_server_add_handler(_state->server.get(), nullptr, &State::onRequest, _state.get(), nullptr);

  // Port 0 lets the system pick a port, and the actual one is read back from the server's URI list
  // below.
  const auto address = tk::GObjectPtr<GSocketAddress>::adopt(g_inet_socket_address_new_from_string("127.0.0.1", 0));
  if (!soup_server_listen(_state->server.get(), address.get(), SOUP_SERVER_LISTEN_HTTPS, error.out())) {
    fail("cannot listen", error);
  }
  GSList* uris = soup_server_get_uris(_state->server.get());
  if (uris == nullptr) throw std::runtime_error("scripted HTTPS server: no listening address");
  _state->port = static_cast<std::uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
  // The caller owns both the list and each GUri in it, so both are freed.
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

ScriptedHttpsServer::~ScriptedHttpsServer() {
  for (auto& [message, timer] : _state->pending) {
    // Timers are removed first so onDelayed can never run on a destroyed State; then each paused
    // message loses the reference taken in onRequest.
    if (timer != 0) g_source_remove(timer);
    g_object_unref(message);
  }
  soup_server_disconnect(_state->server.get());
}

void ScriptedHttpsServer::reply(ScriptedReply reply) { _state->reply = std::move(reply); }

void ScriptedHttpsServer::release() {
  std::vector<SoupServerMessage*> held;
  // Held entries are collected in arrival order and erased from pending; timed entries, with a
  // non-zero id, stay for their timers.
  std::erase_if(_state->pending, [&held](const auto& entry) {
    if (entry.second != 0) return false;
    held.push_back(entry.first);
    return true;
  });
  // Each held request gets the current reply, so a reply() call made between holding and release()
  // changes what these requests receive.
  for (SoupServerMessage* message : held) State::send(message, _state->reply);
}

std::uint16_t ScriptedHttpsServer::port() const { return _state->port; }

std::string ScriptedHttpsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(_state->port) + path;
}

const std::vector<ReceivedRequest>& ScriptedHttpsServer::requests() const { return _state->requests; }

int ScriptedHttpsServer::disconnections() const { return _state->disconnections; }

int ScriptedHttpsServer::finishedReplies() const { return _state->finished; }

CertificateFiles ScriptedHttpsServer::defaultCertificate() {
  return {VDL_BINARY_ROOT "/certs/server.pem", VDL_BINARY_ROOT "/certs/server-key.pem"};
}

CertificateFiles ScriptedHttpsServer::generateSelfSigned(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  const CertificateFiles files{directory / "self-signed.pem", directory / "self-signed-key.pem"};
  const auto templateFile = directory / "self-signed.tmpl";
  std::ofstream(templateFile) << "cn = \"localhost\"\nserial = 7\nexpiration_days = 30\n"
                                 "dns_name = \"localhost\"\nip_address = \"127.0.0.1\"\n"
                                 "tls_www_server\nsigning_key\nencryption_key\n";
  const auto run = [](const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // certtool is an ordinary program: no sanitizer runtime preloaded into it.
    gchar** environment = g_environ_unsetenv(g_get_environ(), "LD_PRELOAD");
    tk::GErrorPtr error;
    gint status = 0;
    // Finds certtool through PATH and discards its output; a spawn failure or a non-zero exit
    // throws.
    const bool ran = g_spawn_sync(nullptr, args.data(), environment,
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                               G_SPAWN_STDERR_TO_DEV_NULL),
                                  nullptr, nullptr, nullptr, nullptr, &status, error.out());
    g_strfreev(environment);
    if (!ran || !g_spawn_check_wait_status(status, nullptr)) {
      throw std::runtime_error("scripted HTTPS server: certtool failed");
    }
  };
  // The key has to exist before the self-signed step, which loads it.
  run({"certtool", "--generate-privkey", "--key-type=ecdsa", "--curve=secp256r1", "--outfile", files.key.string()});
  run({"certtool", "--generate-self-signed", "--load-privkey", files.key.string(), "--template",
       templateFile.string(), "--outfile", files.certificate.string()});
  return files;
}

// The socket is bound but never listens, so the port is free and unused; once it is closed,
// connections to it are refused as long as nothing else takes it.
std::uint16_t ScriptedHttpsServer::closedPort() {
  tk::GErrorPtr error;
  const auto socket = tk::GObjectPtr<GSocket>::adopt(
      g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, error.out()));
  if (!socket) fail("cannot make a socket", error);
  const auto address = tk::GObjectPtr<GSocketAddress>::adopt(g_inet_socket_address_new_from_string("127.0.0.1", 0));
  if (!g_socket_bind(socket.get(), address.get(), FALSE, error.out())) fail("cannot bind", error);
  const auto bound = tk::GObjectPtr<GSocketAddress>::adopt(g_socket_get_local_address(socket.get(), error.out()));
  if (!bound) fail("no local address", error);
  const auto port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get()));
  g_socket_close(socket.get(), nullptr);
  return port;
}

struct SilentTlsServer::State {
  struct Connection {
    State* owner;
    tk::GObjectPtr<GIOStream> stream;
    // Each connection has its own read buffer, reused by every read on it.
    std::vector<char> buffer = std::vector<char>(4096);
  };
  tk::GObjectPtr<GSocketService> service;
  tk::GObjectPtr<GTlsCertificate> certificate;
  tk::Cancellable cancellable;
  // unique_ptr keeps each Connection at a fixed address as the vector grows, because pending async
  // reads hold raw pointers to it.
  std::vector<std::unique_ptr<Connection>> connections;
  std::uint16_t port = 0;
  int accepted = 0;
  int closed = 0;

  static void readMore(Connection* connection) {
    g_input_stream_read_async(g_io_stream_get_input_stream(connection->stream.get()), connection->buffer.data(),
                              connection->buffer.size(), G_PRIORITY_DEFAULT, connection->owner->cancellable.get(),
                              &State::onRead, connection);
  }

  static void onRead(GObject* source, GAsyncResult* result, gpointer data) {
    tk::GErrorPtr error;
    const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(source), result, error.out());
    // Returns before touching data, because cancellation only comes from the destructor tearing
    // the server down.
    if (error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // the server is going away
    auto* connection = static_cast<Connection*>(data);
    // 0 means end of stream and a negative value means any other error; either counts as one
    // closed connection and stops reading it.
    if (got <= 0) {
      ++connection->owner->closed;
      return;
    }
    // The received bytes are discarded; reading again keeps the connection open and silent.
    readMore(connection);
  }

  static gboolean onIncoming(GSocketService*, GSocketConnection* socket, GObject*, gpointer data) {
    auto* state = static_cast<State*>(data);
    ++state->accepted;
    tk::GErrorPtr error;
    auto tls = tk::GObjectPtr<GIOStream>::adopt(
        g_tls_server_connection_new(G_IO_STREAM(socket), state->certificate.get(), error.out()));
    // Returning FALSE leaves the connection unclaimed; it has already been counted, so it still
    // shows in acceptedConnections().
    if (!tls) return FALSE;
    state->connections.push_back(std::make_unique<Connection>(Connection{state, std::move(tls)}));
    readMore(state->connections.back().get());  // reading runs the handshake
    // TRUE claims the connection, which stays referenced through the TLS stream in connections
    // until the server is destroyed.
    return TRUE;
  }
};

SilentTlsServer::SilentTlsServer() : _state(std::make_unique<State>()) {
  const CertificateFiles files = ScriptedHttpsServer::defaultCertificate();
  tk::GErrorPtr error;
  _state->certificate = tk::GObjectPtr<GTlsCertificate>::adopt(
      g_tls_certificate_new_from_files(files.certificate.c_str(), files.key.c_str(), error.out()));
  if (!_state->certificate) fail("cannot load " + files.certificate.string(), error);
  _state->service = tk::GObjectPtr<GSocketService>::adopt(g_socket_service_new());
  const auto address = tk::GObjectPtr<GSocketAddress>::adopt(g_inet_socket_address_new_from_string("127.0.0.1", 0));
  GSocketAddress* bound = nullptr;
  // bound receives the effective address, from which the chosen port is read.
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(_state->service.get()), address.get(), G_SOCKET_TYPE_STREAM,
                                     G_SOCKET_PROTOCOL_TCP, nullptr, &bound, error.out())) {
    fail("cannot listen", error);
  }
  _state->port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  // The handler is connected before the service starts, so no incoming connection can arrive
  // unhandled.
  g_signal_connect(_state->service.get(), "incoming", G_CALLBACK(&State::onIncoming), _state.get());
  g_socket_service_start(_state->service.get());
}

SilentTlsServer::~SilentTlsServer() {
  // Cancelling first turns every outstanding read into a cancelled completion, which onRead
  // ignores.
  _state->cancellable.cancel();
  g_socket_service_stop(_state->service.get());
  g_socket_listener_close(G_SOCKET_LISTENER(_state->service.get()));
  // Let the cancelled reads finish before their connections go.
  pumpUntil([] { return !g_main_context_pending(nullptr); }, std::chrono::milliseconds(500));
}

std::string SilentTlsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(_state->port) + path;
}

int SilentTlsServer::acceptedConnections() const { return _state->accepted; }

int SilentTlsServer::closedConnections() const { return _state->closed; }

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) {
    // Iterates without blocking; when nothing was dispatched, a 1 ms sleep keeps the loop from
    // spinning at full speed.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  // Checked once more so that a condition met just at the deadline still reports true.
  return done();
}

}  // namespace vdl::test
