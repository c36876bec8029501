#include "sandbox_server.h"

#include <gio/gio.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "control_request.h"
#include "fault_bodies.h"
#include "soap_request.h"

namespace vdl::sandbox {

namespace {

constexpr const char* kServicePath = "/service.asmx";
constexpr const char* kControlPath = "/control";

bool fromLoopback(SoupServerMessage* message) {
  GSocketAddress* remote = soup_server_message_get_remote_address(message);
  if (!remote || !G_IS_INET_SOCKET_ADDRESS(remote)) return false;
  GInetAddress* address = g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(remote));
  return address && g_inet_address_get_is_loopback(address);
}

std::string requestBody(SoupServerMessage* message) {
  SoupMessageBody* body = soup_server_message_get_request_body(message);
  tk::GBytesPtr bytes(soup_message_body_flatten(body));
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return data ? std::string(data, size) : std::string();
}

void respond(SoupServerMessage* message, unsigned status, const std::string& contentType, const std::string& body) {
  soup_server_message_set_status(message, status, nullptr);
  soup_server_message_set_response(message, contentType.c_str(), SOUP_MEMORY_COPY, body.data(), body.size());
}

std::string mediaType(SoupServerMessage* message) {
  const char* type = soup_message_headers_get_content_type(soup_server_message_get_request_headers(message), nullptr);
  return type ? tk::GCharPtr(g_ascii_strdown(type, -1)).str() : "";
}

Reply clientFault(const std::string& reason) { return {500, "text/xml; charset=utf-8", faultEnvelope(true, reason)}; }

// A connection taken over from the server to be cut mid-answer.
struct CutConnection {
  tk::GObjectPtr<GSocket> socket;  // the TCP socket under the TLS session
  tk::GObjectPtr<GIOStream> connection;
  std::string bytes;  // what is written before the cut
};

// Resets the TCP connection under the TLS session, as a service that crashes
// mid-answer would. An orderly close would not do: libsoup reads a TLS stream
// that simply ends as a complete body, whatever length was declared.
gboolean resetConnection(gpointer data) {
  std::unique_ptr<CutConnection> cut(static_cast<CutConnection*>(data));
  const struct linger abort{1, 0};  // close with a reset, dropping anything unsent
  setsockopt(g_socket_get_fd(cut->socket.get()), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  g_socket_close(cut->socket.get(), nullptr);
  return G_SOURCE_REMOVE;
}

}  // namespace

// An answer held back by a `delay` fault until its timer fires.
struct SandboxServer::PendingReply {
  SandboxServer* server = nullptr;
  tk::GObjectPtr<SoupServerMessage> message;
  Reply reply;
  tk::SourceId timer;
  gulong finishedHandler = 0;

  void detach() {
    if (finishedHandler) g_signal_handler_disconnect(message.get(), finishedHandler);
    finishedHandler = 0;
  }
};

SandboxServer::SandboxServer(const DemoData& data, ServerOptions options)
    : _data(data),
      _options(std::move(options)),
      _guides(data),
      _sessions(static_cast<std::int64_t>(data.sessionIdleMinutes) * 60),
      _access(data, _sessions),
      _mob(data, _guides, _sessions, _folder),
      _payloadMode(_options.payloadMode) {}

SandboxServer::~SandboxServer() {
  for (auto& pending : _pending) {
    pending->detach();
    pending->timer.reset();
  }
  _pending.clear();
  if (_server) soup_server_disconnect(_server.get());
}

void SandboxServer::start() {
  for (const std::string* file : {&_options.certFile, &_options.keyFile}) {
    if (file->empty() || !g_file_test(file->c_str(), G_FILE_TEST_IS_REGULAR)) {
      throw StartError("TLS " + std::string(file == &_options.certFile ? "certificate" : "key") + " file not found: '" +
                       *file + "'. Generate one with: scripts/gen-certs.sh DIR (then --cert DIR/server.pem --key DIR/server-key.pem)");
    }
  }
  tk::GErrorPtr error;
  tk::GObjectPtr<GTlsCertificate> certificate = tk::GObjectPtr<GTlsCertificate>::adopt(
      g_tls_certificate_new_from_files(_options.certFile.c_str(), _options.keyFile.c_str(), error.out()));
  if (!certificate) {
    throw StartError("cannot load the TLS certificate '" + _options.certFile + "' with key '" + _options.keyFile +
                     "': " + error.message() + " (is glib-networking installed?)");
  }
  _server = tk::GObjectPtr<SoupServer>::adopt(
      static_cast<SoupServer*>(g_object_new(SOUP_TYPE_SERVER, "tls-certificate", certificate.get(), "server-header",
                                            "verdalo-sandbox", nullptr)));
  soup_server_add_early_handler(_server.get(), nullptr, &SandboxServer::onEarly, this, nullptr);
  soup_server_add_handler(_server.get(), nullptr, &SandboxServer::onRequest, this, nullptr);

  if (_options.port < 0 || _options.port > 65535) throw StartError("--port must lie between 0 and 65535");
  tk::GObjectPtr<GInetAddress> loopback = tk::GObjectPtr<GInetAddress>::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  tk::GObjectPtr<GSocketAddress> address = tk::GObjectPtr<GSocketAddress>::adopt(
      g_inet_socket_address_new(loopback.get(), static_cast<guint16>(_options.port)));
  if (!soup_server_listen(_server.get(), address.get(), SOUP_SERVER_LISTEN_HTTPS, error.out())) {
    if (error.matches(G_IO_ERROR, G_IO_ERROR_ADDRESS_IN_USE)) {
      throw StartError("port " + std::to_string(_options.port) +
                       " on 127.0.0.1 is already in use (is another sandbox running?); stop it or choose another with --port");
    }
    throw StartError("cannot listen on 127.0.0.1:" + std::to_string(_options.port) + ": " + error.message());
  }
  GSList* listeners = soup_server_get_listeners(_server.get());
  if (listeners) {
    tk::GObjectPtr<GSocketAddress> local =
        tk::GObjectPtr<GSocketAddress>::adopt(g_socket_get_local_address(G_SOCKET(listeners->data), nullptr));
    if (local && G_IS_INET_SOCKET_ADDRESS(local.get())) {
      _port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local.get()));
    }
  }
  g_slist_free(listeners);
}

void SandboxServer::onEarly(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer) {
  // Refused before the body is read: other hosts, and bodies the service would never accept.
  if (!fromLoopback(message)) {
    soup_server_message_set_status(message, SOUP_STATUS_FORBIDDEN, nullptr);
    return;
  }
  SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
  const SoupEncoding encoding = soup_message_headers_get_encoding(headers);
  if (encoding == SOUP_ENCODING_CHUNKED) {
    soup_server_message_set_status(message, SOUP_STATUS_LENGTH_REQUIRED, nullptr);
  } else if (encoding == SOUP_ENCODING_CONTENT_LENGTH && static_cast<std::size_t>(soup_message_headers_get_content_length(headers)) > kRequestLimit) {
    soup_server_message_set_status(message, SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, nullptr);
  }
}

void SandboxServer::onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer self) {
  auto* server = static_cast<SandboxServer*>(self);
  if (!fromLoopback(message)) {
    soup_server_message_set_status(message, SOUP_STATUS_FORBIDDEN, nullptr);
    return;
  }
  const bool service = std::strcmp(path, kServicePath) == 0;
  const bool control = std::strcmp(path, kControlPath) == 0;
  if (!service && !control) {
    respond(message, SOUP_STATUS_NOT_FOUND, "text/plain; charset=utf-8", "Not found. The service is at /service.asmx.\n");
    return;
  }
  if (std::strcmp(soup_server_message_get_method(message), SOUP_METHOD_POST) != 0) {
    soup_message_headers_replace(soup_server_message_get_response_headers(message), "Allow", "POST");
    respond(message, SOUP_STATUS_METHOD_NOT_ALLOWED, "text/plain; charset=utf-8", "Only POST is accepted.\n");
    return;
  }
  if (service) {
    server->handleService(message);
  } else {
    server->handleControl(message);
  }
}

void SandboxServer::handleService(SoupServerMessage* message) {
  if (mediaType(message) != "text/xml") {
    deliver(message, clientFault("O pedido deve ser text/xml."), std::nullopt);
    log("refused: content type");
    return;
  }
  SoapRequest request;
  try {
    request = parseSoapRequest(requestBody(message));
  } catch (const RequestError& e) {
    deliver(message, clientFault(std::string("Pedido inválido: ") + e.what()), std::nullopt);
    log(std::string("refused: ") + e.what());
    return;
  }
  const char* soapAction =
      soup_message_headers_get_one(soup_server_message_get_request_headers(message), "SOAPAction");
  const std::string expected = "\"" + std::string(kServiceNamespace) + std::string(operationName(request.operation)) + "\"";
  if (!soapAction || expected != soapAction) {
    deliver(message, clientFault("O cabeçalho SOAPAction não corresponde à operação pedida."), std::nullopt);
    log("refused: SOAPAction header");
    return;
  }
  std::optional<FaultSetting> fault;
  Reply reply = request.operation == Operation::access ? answerAccess(std::get<AccessRequest>(request.content), fault)
                                                       : answerMob(std::get<MobRequest>(request.content), fault);
  deliver(message, std::move(reply), fault);
}

Reply SandboxServer::answerAccess(const AccessRequest& request, std::optional<FaultSetting>& fault) {
  const AccessOutcome outcome = _access.signIn(request);
  fault = _faults.take(Operation::access, std::nullopt);
  // The user name is not a secret; the password and the session identifiers are never written.
  log("Access " + request.username + " -> " +
      (outcome.user ? "signed in (" + std::to_string(outcome.user->companies.size()) + " companies)" : "refused") +
      (fault ? " [fault " + std::string(wireName(fault->kind)) + "]" : ""));
  return {200, "text/xml; charset=utf-8",
          accessEnvelope(outcome.payload, payloadForm(_payloadMode, Operation::access, std::nullopt))};
}

Reply SandboxServer::answerMob(const MobRequest& request, std::optional<FaultSetting>& fault) {
  const MobAction action = request.job.action;
  MobOutcome outcome = _mob.answer(request);
  fault = _faults.take(Operation::mob, action);
  if (!fault && outcome.user && outcome.user->fault && faultApplies(outcome.user->fault->kind, Operation::mob, action)) {
    fault = outcome.user->fault;
  }
  if (fault && changesDataset(fault->kind)) breakDataset(outcome.dataset, fault->kind);
  log("Mob " + std::string(wireName(action)) + " -> " + outcome.dataset.result.get("Code").value_or("") +
      (fault ? " [fault " + std::string(wireName(fault->kind)) + "]" : ""));
  return {200, "text/xml; charset=utf-8",
          mobEnvelope(outcome.dataset, payloadForm(_payloadMode, Operation::mob, action))};
}

void SandboxServer::handleControl(SoupServerMessage* message) {
  // A JSON content type keeps browsers from sending this as a simple cross-site request.
  if (mediaType(message) != "application/json") {
    respond(message, SOUP_STATUS_UNSUPPORTED_MEDIA_TYPE, "application/json",
            R"({"ok":false,"error":"the control request must be application/json"})");
    return;
  }
  try {
    const ControlCommand command = parseControlCommand(requestBody(message));
    if (command.clearFault) _faults.clear();
    if (command.fault) _faults.arm(*command.fault);
    if (command.expireSessions) _sessions.expireAll();
    if (command.payloadMode) _payloadMode = *command.payloadMode;
    const std::string state = controlStateJson(_faults, _payloadMode);
    respond(message, SOUP_STATUS_OK, "application/json", state);
    log("control -> " + state);
  } catch (const ControlError& e) {
    nlohmann::json answer = {{"ok", false}, {"error", e.what()}};
    respond(message, SOUP_STATUS_BAD_REQUEST, "application/json", answer.dump());
  }
}

void SandboxServer::deliver(SoupServerMessage* message, Reply reply, const std::optional<FaultSetting>& fault) {
  // Dataset faults were applied when the answer was built; they travel normally.
  if (!fault || changesDataset(fault->kind)) {
    respond(message, reply.status, reply.contentType, reply.body);
    return;
  }
  switch (fault->kind) {
    case FaultKind::delay:
      deliverLater(message, std::move(reply), fault->seconds);
      return;
    case FaultKind::redirect: {
      const std::string location = "https://127.0.0.1:" + std::to_string(_port) + "/service-moved.asmx";
      soup_message_headers_replace(soup_server_message_get_response_headers(message), "Location", location.c_str());
      respond(message, SOUP_STATUS_FOUND, "text/html; charset=utf-8",
              "<html><body>Object moved to <a href=\"" + location + "\">here</a>.</body></html>");
      return;
    }
    case FaultKind::http500:
      respond(message, SOUP_STATUS_INTERNAL_SERVER_ERROR, "text/plain; charset=utf-8",
              "Erro interno do serviço de demonstração.\n");
      return;
    case FaultKind::http500Fault:
      respond(message, SOUP_STATUS_INTERNAL_SERVER_ERROR, "text/xml; charset=utf-8",
              faultEnvelope(false, "Erro interno do serviço."));
      return;
    case FaultKind::soapFault:
      respond(message, SOUP_STATUS_OK, "text/xml; charset=utf-8",
              faultEnvelope(false, "O serviço não conseguiu processar o pedido."));
      return;
    case FaultKind::oversized:
      respond(message, reply.status, reply.contentType, oversizedBody(std::move(reply.body)));
      return;
    case FaultKind::oversizedUndeclared: {
      const std::string body = oversizedBody(std::move(reply.body));
      soup_server_message_set_status(message, reply.status, nullptr);
      SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
      soup_message_headers_set_content_type(headers, reply.contentType.c_str(), nullptr);
      soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
      SoupMessageBody* out = soup_server_message_get_response_body(message);
      soup_message_body_append(out, SOUP_MEMORY_COPY, body.data(), body.size());
      soup_message_body_complete(out);
      return;
    }
    case FaultKind::malformedUtf8:
      respond(message, reply.status, reply.contentType, latin1Body(std::move(reply.body)));
      return;
    case FaultKind::doctype:
      respond(message, reply.status, reply.contentType, doctypeBody(std::move(reply.body)));
      return;
    case FaultKind::truncated:
      deliverTruncated(message, reply);
      return;
    case FaultKind::wrongPagination:
    case FaultKind::duplicateSequence:
    case FaultKind::wrongItemCount:
      return;  // handled above
  }
}

void SandboxServer::deliverLater(SoupServerMessage* message, Reply reply, int seconds) {
  auto pending = std::make_unique<PendingReply>();
  PendingReply* raw = pending.get();
  raw->server = this;
  raw->message = tk::GObjectPtr<SoupServerMessage>::retain(message);
  raw->reply = std::move(reply);
  soup_server_message_pause(message);
  // The client may give up first: then the held answer is dropped.
  raw->finishedHandler = g_signal_connect_swapped(
      message, "finished", G_CALLBACK(+[](PendingReply* p) {
        p->detach();
        p->timer.reset();
        p->server->_pending.remove_if([p](const auto& entry) { return entry.get() == p; });
      }),
      raw);
  raw->timer = tk::SourceId(g_timeout_add_seconds(
      static_cast<guint>(seconds),
      +[](gpointer data) -> gboolean {
        auto* p = static_cast<PendingReply*>(data);
        p->timer.forget();
        p->detach();
        respond(p->message.get(), p->reply.status, p->reply.contentType, p->reply.body);
        soup_server_message_unpause(p->message.get());
        p->server->_pending.remove_if([p](const auto& entry) { return entry.get() == p; });
        return G_SOURCE_REMOVE;
      },
      raw));
  _pending.push_back(std::move(pending));
}

void SandboxServer::deliverTruncated(SoupServerMessage* message, const Reply& reply) {
  // Takes the connection over from the server and writes the head and half of
  // the body while declaring the full length; a moment later, once that part
  // has arrived, it resets the connection.
  tk::GObjectPtr<GSocket> socket = tk::GObjectPtr<GSocket>::retain(soup_server_message_get_socket(message));
  auto* cut = new CutConnection{std::move(socket),
                                tk::GObjectPtr<GIOStream>::adopt(soup_server_message_steal_connection(message)),
                                "HTTP/1.1 200 OK\r\nContent-Type: " + reply.contentType +
                                    "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                                    "\r\nConnection: close\r\n\r\n" + reply.body.substr(0, reply.body.size() / 2)};
  if (!cut->connection || !cut->socket) {
    delete cut;
    return;
  }
  g_output_stream_write_all_async(
      g_io_stream_get_output_stream(cut->connection.get()), cut->bytes.data(), cut->bytes.size(), G_PRIORITY_DEFAULT,
      nullptr,
      +[](GObject* stream, GAsyncResult* result, gpointer data) {
        g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, nullptr);
        g_timeout_add(200, &resetConnection, data);
      },
      cut);
}

void SandboxServer::log(const std::string& line) const {
  if (_options.quiet) return;
  // Request texts (a user name) may hold control characters: one line per entry, whatever was sent.
  std::string printable = line.substr(0, 400);
  for (char& c : printable) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  std::printf("%s\n", printable.c_str());
  std::fflush(stdout);
}

}  // namespace vdl::sandbox
