/*
 * Serves the sandbox's HTTPS endpoints and routes each request. `start` checks and loads the TLS
 * files, then hands `handle` to an `HttpListener` bound to the requested port. `handle` filters by
 * peer, path and method, then passes on to `handleService` or `handleControl`. A service call is
 * parsed, its SOAPAction checked, and it is answered by `answerAccess` or `answerMob`, which also
 * pick the fault to use. `withFault` then applies that fault to the HTTP reply. Control requests
 * change the shared `_faults`, `_held`, `_sessions` and `_payloadMode` state that later service
 * calls read.
 */
#include "sandbox_server.h"

#include <gio/gio.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "control_request.h"
#include "fault_bodies.h"
#include "service_description.h"
#include "soap_request.h"

namespace vdl::sandbox {

namespace {

constexpr const char* kServicePath = "/service.asmx";
constexpr const char* kControlPath = "/control";

// Every helper here builds a whole-body answer with no extra headers, no delay and no gate; only
// the status, media type and body differ.
HttpResponse plain(unsigned status, std::string body) {
  return {status, "text/plain; charset=utf-8", std::move(body), {}, Delivery::whole, 0, nullptr};
}

HttpResponse xmlAnswer(unsigned status, std::string body) {
  return {status, "text/xml; charset=utf-8", std::move(body), {}, Delivery::whole, 0, nullptr};
}

HttpResponse jsonAnswer(unsigned status, std::string body) {
  return {status, "application/json", std::move(body), {}, Delivery::whole, 0, nullptr};
}

// The media type of a Content-Type value, in lower case, without parameters.
std::string mediaType(const HttpRequest& request) {
  // A missing header gives an empty type, which matches no accepted type and is refused by the
  // callers. Example: "Text/XML ; charset=utf-8" is cut at ';' to "Text/XML ", the trailing space
  // is dropped, and the result is "text/xml".
  std::string type = request.header("content-type").value_or("");
  type = type.substr(0, type.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
  return tk::GCharPtr(g_ascii_strdown(type.c_str(), -1)).str();
}

// Request errors are answered as soap:Client faults with status 500, the SOAP 1.1 way of reporting
// a fault.
HttpResponse clientFault(const std::string& reason) { return xmlAnswer(500, faultEnvelope(true, reason)); }

bool asksForDescription(const HttpRequest& request) {
  // The query must be exactly "wsdl", in any letter case, with nothing else in it.
  return g_ascii_strcasecmp(request.query.c_str(), "wsdl") == 0;
}

}  // namespace

// The idle minutes are widened to 64 bits before the multiplication by 60, so a large setting
// cannot overflow int. `_payloadMode` reads `_options` after the move, which works because
// `_options` is declared and so initialised first.
SandboxServer::SandboxServer(const DemoData& data, ServerOptions options)
    : _data(data),
      _options(std::move(options)),
      _guides(data),
      _sessions(static_cast<std::int64_t>(data.sessionIdleMinutes) * 60),
      _access(data, _sessions),
      _mob(data, _guides, _sessions, _folder),
      _payloadMode(_options.payloadMode) {}

SandboxServer::~SandboxServer() = default;

void SandboxServer::start() {
  // Both paths are checked as existing regular files before the load, so a missing file gets a
  // message naming which one and how to make it.
  for (const std::string* file : {&_options.certFile, &_options.keyFile}) {
    if (file->empty() || !g_file_test(file->c_str(), G_FILE_TEST_IS_REGULAR)) {
      throw StartError("TLS " + std::string(file == &_options.certFile ? "certificate" : "key") + " file not found: '" +
                       *file + "'. Generate one with: scripts/gen-certs.sh DIR (then --cert DIR/server.pem --key DIR/server-key.pem)");
    }
  }
  tk::GErrorPtr error;
  tk::GObjectPtr<GTlsCertificate> certificate = tk::GObjectPtr<GTlsCertificate>::adopt(
      g_tls_certificate_new_from_files(_options.certFile.c_str(), _options.keyFile.c_str(), error.out()));
  // When loading fails, the GError filled by the call supplies the reason.
  if (!certificate) {
    throw StartError("cannot load the TLS certificate '" + _options.certFile + "' with key '" + _options.keyFile +
                     "': " + error.message() + " (is glib-networking installed?)");
  }
  // The port is checked only after the certificate has loaded; 0 is in range and asks for any free
  // port.
  if (_options.port < 0 || _options.port > 65535) throw StartError("--port must lie between 0 and 65535");
  // The callback captures `this`, so the listener must not outlive the server; `_listener` is a
  // member, which gives it the same lifetime.
  _listener = std::make_unique<HttpListener>(
      certificate.get(), [this](const HttpRequest& request) { return handle(request); }, kRequestLimit,
      _options.deadlines);
  // `listen` writes the bound port into `_port`. The WSDL address and the redirect location are
  // built from that value, not from the option.
  if (!_listener->listen(_options.port, _port, error.out())) {
    // The failed listener is dropped so that the server is left without one.
    _listener.reset();
    if (error.matches(G_IO_ERROR, G_IO_ERROR_ADDRESS_IN_USE)) {
      throw StartError("port " + std::to_string(_options.port) +
                       " on 127.0.0.1 is already in use (is another sandbox running?); stop it or choose another with --port");
    }
    throw StartError("cannot listen on 127.0.0.1:" + std::to_string(_options.port) + ": " + error.message());
  }
}

HttpResponse SandboxServer::handle(const HttpRequest& request) {
  // Non-loopback peers are refused before anything else is looked at, including the path.
  if (!request.fromLoopback) return plain(403, "Forbidden.\n");
  const bool service = request.path == kServicePath;
  const bool control = request.path == kControlPath;
  if (!service && !control) return plain(404, "Not found. The service is at /service.asmx.\n");
  // Only GET with `?wsdl` on the service path is answered with the description. Any other non-POST
  // request, including a plain GET of either path, falls through to the 405 below.
  if (service && request.method == "GET" && asksForDescription(request)) {
    return xmlAnswer(200, serviceDescription("https://127.0.0.1:" + std::to_string(_port) + kServicePath));
  }
  if (request.method != "POST") {
    HttpResponse refused = plain(405, service ? "Only POST is accepted (GET ?wsdl describes the service).\n"
                                              : "Only POST is accepted.\n");
    // The Allow header lists GET only for the service path, since GET works there only with
    // `?wsdl`.
    refused.headers.emplace_back("Allow", service ? "GET, POST" : "POST");
    return refused;
  }
  return service ? handleService(request) : handleControl(request);
}

HttpResponse SandboxServer::handleService(const HttpRequest& request) {
  // The media type is checked before the body is parsed, so a body with the wrong type is never
  // handed to the XML parser.
  if (mediaType(request) != "text/xml") {
    log("refused: content type");
    return clientFault("O pedido deve ser text/xml.");
  }
  SoapRequest soap;
  try {
    soap = parseSoapRequest(request.body);
  } catch (const RequestError& e) {
    log(std::string("refused: ") + e.what());
    return clientFault(std::string("Pedido inválido: ") + e.what());
  }
  const std::optional<std::string> soapAction = request.header("soapaction");
  // The header must match exactly: the service namespace followed by the operation name, in double
  // quotes, compared with case. A missing header is refused just like a wrong one.
  const std::string expected = "\"" + std::string(kServiceNamespace) + std::string(operationName(soap.operation)) + "\"";
  if (!soapAction || expected != *soapAction) {
    log("refused: SOAPAction header");
    return clientFault("O cabeçalho SOAPAction não corresponde à operação pedida.");
  }
  std::optional<FaultSetting> fault;
  // The operation tag chosen by the parser decides which variant alternative `content` holds, so
  // the `std::get` cannot pick the wrong one.
  HttpResponse reply = soap.operation == Operation::access ? answerAccess(std::get<AccessRequest>(soap.content), fault)
                                                           : answerMob(std::get<MobRequest>(soap.content), fault);
  return withFault(std::move(reply), fault);
}

HttpResponse SandboxServer::answerAccess(const AccessRequest& request, std::optional<FaultSetting>& fault) {
  const AccessOutcome outcome = _access.signIn(request);
  // The fault is taken only after sign-in has run, so a faulted answer still leaves any session
  // that sign-in opened.
  fault = _faults.take(Operation::access, std::nullopt);
  // The user name is not a secret; the password and the session identifiers are never written.
  log("Access " + request.username + " -> " +
      (outcome.user ? "signed in (" + std::to_string(outcome.user->companies.size()) + " companies)" : "refused") +
      (fault ? " [fault " + std::string(wireName(fault->kind)) + "]" : ""));
  // The XML answer is built normally even when a fault is armed; `withFault` then decides whether
  // it is sent, altered or replaced.
  return xmlAnswer(200, accessEnvelope(outcome.payload, payloadForm(_payloadMode, Operation::access, std::nullopt)));
}

HttpResponse SandboxServer::answerMob(const MobRequest& request, std::optional<FaultSetting>& fault) {
  const MobAction action = request.job.action;
  MobOutcome outcome = _mob.answer(request);
  // A fault armed through /control wins. Only when there is none does the signed-in user's own
  // fault setting apply, and only if it fits this operation and action.
  fault = _faults.take(Operation::mob, action);
  if (!fault && outcome.user && outcome.user->fault && faultApplies(outcome.user->fault->kind, Operation::mob, action)) {
    fault = outcome.user->fault;
  }
  // Dataset faults change the data before it is serialised; `withFault` then passes such answers
  // through unchanged.
  if (fault && changesDataset(fault->kind)) breakDataset(outcome.dataset, fault->kind);
  log("Mob " + std::string(wireName(action)) + " -> " + outcome.dataset.result.get("Code").value_or("") +
      (fault ? " [fault " + std::string(wireName(fault->kind)) + "]" : ""));
  return xmlAnswer(200, mobEnvelope(outcome.dataset, payloadForm(_payloadMode, Operation::mob, action)));
}

HttpResponse SandboxServer::handleControl(const HttpRequest& request) {
  // A JSON content type keeps browsers from sending this as a simple cross-site request.
  if (mediaType(request) != "application/json") {
    return jsonAnswer(415, R"({"ok":false,"error":"the control request must be application/json"})");
  }
  try {
    const ControlCommand command = parseControlCommand(request.body);
    if (command.release) {
      // The current gate is replaced by a fresh one and the old one is opened, so every answer
      // held so far is sent and later holds wait on the new gate.
      std::exchange(_held, std::make_shared<AnswerGate>())->open();
      // A hold not yet used would keep an answer no release is coming for.
      if (_faults.armed() && _faults.armed()->setting.kind == FaultKind::hold) _faults.clear();
    }
    // The steps run in a fixed order: release, clear, arm, expire, mode. A command that both
    // clears and arms a fault therefore ends with the new fault armed.
    if (command.clearFault) _faults.clear();
    if (command.fault) _faults.arm(*command.fault);
    if (command.expireSessions) _sessions.expireAll();
    if (command.payloadMode) _payloadMode = *command.payloadMode;
    // The reported waiting state is read from the gate installed by any release above, not from
    // the gate that was just opened.
    const std::string state = controlStateJson(_faults, _payloadMode, _held->waiting());
    log("control -> " + state);
    return jsonAnswer(200, state);
  } catch (const ControlError& e) {
    // The error text goes through the JSON library, so quotes or control characters in it are
    // escaped in the answer.
    nlohmann::json answer = {{"ok", false}, {"error", e.what()}};
    return jsonAnswer(400, answer.dump());
  }
}

HttpResponse SandboxServer::withFault(HttpResponse reply, const std::optional<FaultSetting>& fault) const {
  // Dataset faults were applied when the answer was built; they travel normally.
  if (!fault || changesDataset(fault->kind)) return reply;
  // Each remaining kind either alters the built reply (delay, hold, oversized, encoding, doctype,
  // truncation) or replaces it with a different answer entirely.
  switch (fault->kind) {
    case FaultKind::delay:
      reply.delaySeconds = fault->seconds;
      return reply;
    case FaultKind::hold:
      // All held answers share the one gate current at the time; they stay held until a control
      // release opens that gate.
      reply.gate = _held;
      return reply;
    case FaultKind::redirect: {
      // The redirect points at a path the server does not serve, so a client that follows it gets
      // a 404 from `handle`.
      const std::string location = "https://127.0.0.1:" + std::to_string(_port) + "/service-moved.asmx";
      HttpResponse moved{302, "text/html; charset=utf-8",
                         "<html><body>Object moved to <a href=\"" + location + "\">here</a>.</body></html>",
                         {{"Location", location}}, Delivery::whole, 0, nullptr};
      return moved;
    }
    case FaultKind::http500:
      return plain(500, "Erro interno do serviço de demonstração.\n");
    case FaultKind::http500Fault:
      return xmlAnswer(500, faultEnvelope(false, "Erro interno do serviço."));
    case FaultKind::soapFault:
      return xmlAnswer(200, faultEnvelope(false, "O serviço não conseguiu processar o pedido."));
    case FaultKind::oversized:
      reply.body = oversizedBody(std::move(reply.body));
      return reply;
    case FaultKind::oversizedUndeclared:
      reply.body = oversizedBody(std::move(reply.body));
      // Chunked delivery sends the same enlarged body without declaring its length up front.
      reply.delivery = Delivery::chunked;
      return reply;
    case FaultKind::malformedUtf8:
      reply.body = latin1Body(std::move(reply.body));
      return reply;
    case FaultKind::doctype:
      reply.body = doctypeBody(std::move(reply.body));
      return reply;
    case FaultKind::truncated:
      reply.delivery = Delivery::cutHalfway;
      return reply;
    case FaultKind::wrongPagination:
    case FaultKind::duplicateSequence:
    case FaultKind::wrongItemCount:
      // These dataset kinds have already returned at the top; the cases only keep the switch
      // covering every kind.
      break;  // handled above
  }
  return reply;
}

void SandboxServer::log(const std::string& line) const {
  if (_options.quiet) return;
  // Request texts (a user name) may hold control characters: one line per entry, whatever was sent.
  std::string printable = line.substr(0, 400);
  for (char& c : printable) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  std::printf("%s\n", printable.c_str());
  // Output is flushed after each line so it shows up straight away even when stdout is a pipe.
  std::fflush(stdout);
}

}  // namespace vdl::sandbox
