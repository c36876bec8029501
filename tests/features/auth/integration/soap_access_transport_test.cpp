// SoapAccessTransport over real HTTPS on loopback, against a scripted server
// whose certificate the test build trusts through its extra CA setting.

#include "features/auth/soap_access_transport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "build_config.h"
#include "core/soap/soap_namespaces.h"
#include "features/auth/access_envelope_builder.h"
#include "support/raw_tls_peer.h"
#include "support/scripted_https_server.h"
#include "toolkit/core/task.h"

namespace vdl {
namespace {

using namespace std::chrono_literals;
using Stage = AuthDiagnosticStage;
using Category = AuthDiagnosticCategory;
using Code = AuthDiagnosticCode;
using test::ScriptedHttpsServer;
using test::ScriptedReply;

// Holds the result of one exchange: the response when the transport returns, the failure kind when
// it throws AccessProtocolException, and the trace the transport writes into. Any other exception
// escapes and fails the test.
struct Outcome {
  std::optional<AccessHttpResponse> response;
  std::optional<AuthFailureKind> kind;
  AuthDiagnostic trace;
};

// Each call builds its own transport with the given timeout and sends one access envelope whose
// password holds "&" and "<". The body check can then compare against a fresh build of the same
// envelope.
std::unique_ptr<Outcome> send(const std::string& url, std::chrono::milliseconds timeout = net::kExchangeTimeout) {
  auto outcome = std::make_unique<Outcome>();
  const SoapAccessTransport transport(AccessConfiguration(url, build::kExtraCaFile), timeout);
  const std::string request = AccessEnvelopeBuilder().build("device-1", "s3cr&t<", "ana").release();
  try {
    outcome->response = tk::runUntilComplete(transport.send(request, outcome->trace));
  } catch (const AccessProtocolException& error) {
    outcome->kind = error.kind();
  }
  return outcome;
}

void expectRecord(const Outcome& outcome, Category category, Code code, const std::string& name) {
  EXPECT_EQ(outcome.trace.stage(), Stage::accessTransport) << name;
  EXPECT_EQ(outcome.trace.category(), category) << name;
  EXPECT_EQ(outcome.trace.code(), code) << name;
}

TEST(SoapAccessTransportTest, PostsTheRequestToTheEndpointWithBothHeaders) {
  ScriptedHttpsServer server;
  server.reply({.status = 200, .body = "any text, judged later"});
  const auto outcome = send(server.url("/service.asmx?tenant=a"));

  ASSERT_TRUE(outcome->response);
  EXPECT_EQ(outcome->response->statusCode, 200);
  EXPECT_EQ(outcome->response->body, "any text, judged later");
  // On success the trace holds the status and one dispatch at the transport stage, but no code.
  EXPECT_EQ(outcome->trace.httpStatus(), 200);
  EXPECT_EQ(outcome->trace.accessDispatches(), 1);
  EXPECT_EQ(outcome->trace.stage(), Stage::accessTransport);
  EXPECT_EQ(outcome->trace.code(), std::nullopt);

  ASSERT_EQ(server.requests().size(), 1u);
  const auto& received = server.requests()[0];
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.path, "/service.asmx");
  EXPECT_EQ(received.header("Content-Type"), "text/xml; charset=utf-8");
  // The SOAPAction value is the service namespace followed by "Access", wrapped in double quotes.
  EXPECT_EQ(received.header("SOAPAction"), "\"" + std::string(soap::kServiceNamespace) + "Access\"");
  // Asks the server not to compress, so the body arrives as sent.
  EXPECT_EQ(received.header("Accept-Encoding"), "identity");
  EXPECT_EQ(received.body, AccessEnvelopeBuilder().build("device-1", "s3cr&t<", "ana").release());
}

TEST(SoapAccessTransportTest, AnyStatusIsANormalAnswerAndRedirectsAreNotFollowed) {
  ScriptedHttpsServer elsewhere;
  ScriptedHttpsServer server;
  // The 302's Location names a second live server. The transport returns the 302 as an answer, and
  // the second server seeing no request shows the redirect was not followed.
  server.reply({.status = 302, .body = "", .headers = {{"Location", elsewhere.url()}}});
  const auto redirected = send(server.url());
  ASSERT_TRUE(redirected->response);
  EXPECT_EQ(redirected->response->statusCode, 302);
  EXPECT_EQ(redirected->trace.httpStatus(), 302);
  EXPECT_TRUE(elsewhere.requests().empty());

  // A 500 is also an ordinary response with its body kept; deciding whether it is a failure is
  // left to the caller.
  server.reply({.status = 500, .body = "<fault/>"});
  const auto failed = send(server.url());
  ASSERT_TRUE(failed->response);
  EXPECT_EQ(failed->response->statusCode, 500);
  EXPECT_EQ(failed->response->body, "<fault/>");
}

TEST(SoapAccessTransportTest, AnswerSizeIsCappedWhetherDeclaredOrStreamed) {
  ScriptedHttpsServer server;
  // 2097152 bytes (2 MiB) is accepted exactly, and one byte more is refused. Both sizes are tried
  // with the length declared and without it, so the cap holds whether the size is known up front
  // or found while reading.
  const std::string atLimit(2097152, 'a');
  for (const bool declared : {true, false}) {
    server.reply({.body = atLimit, .declareLength = declared});
    const auto accepted = send(server.url());
    ASSERT_TRUE(accepted->response) << declared;
    EXPECT_EQ(accepted->response->body.size(), atLimit.size());

    server.reply({.body = atLimit + "a", .declareLength = declared});
    const auto refused = send(server.url());
    // An answer that is too large is a contract failure with its own response-limit code, not a
    // transport error.
    EXPECT_EQ(refused->kind, AuthFailureKind::contract) << declared;
    expectRecord(*refused, Category::contract, Code::accessResponseLimit, declared ? "declared" : "streamed");
  }
}

TEST(SoapAccessTransportTest, EveryTransportFailureHasItsKindAndRecord) {
  ScriptedHttpsServer server;
  // Bytes that are not valid UTF-8 are caught at the transport stage and reported as an XML
  // failure.
  server.reply({.body = std::string("<a>\xC3\x28</a>")});
  const auto notUtf8 = send(server.url());
  EXPECT_EQ(notUtf8->kind, AuthFailureKind::xml);
  expectRecord(*notUtf8, Category::xml, Code::accessXml, "not UTF-8");

  // The server waits 3 s against a 300 ms client timeout, so the timeout always fires first.
  server.reply({.body = "late", .delay = 3s});
  const auto late = send(server.url(), 300ms);
  EXPECT_EQ(late->kind, AuthFailureKind::timeout);
  expectRecord(*late, Category::timeout, Code::accessTimeout, "timeout");

  // closedPort() gives a port with no listener, so the connection is refused.
  const auto refused = send("https://127.0.0.1:" + std::to_string(ScriptedHttpsServer::closedPort()) + "/service.asmx");
  EXPECT_EQ(refused->kind, AuthFailureKind::transport);
  expectRecord(*refused, Category::connection, Code::accessConnection, "connection refused");

  // The certificate directory name carries the process id, so concurrent test processes do not
  // share it. The inner scope stops the untrusted server before the directory is removed.
  const auto directory = std::filesystem::temp_directory_path() / ("vdl-access-cert-" + std::to_string(getpid()));
  {
    // The certificate is self-signed and not issued by the CA the build trusts, so the handshake
    // fails with a certificate failure and the reply is never read.
    ScriptedHttpsServer untrusted(ScriptedHttpsServer::generateSelfSigned(directory));
    untrusted.reply({.body = "never read"});
    const auto outcome = send(untrusted.url());
    EXPECT_EQ(outcome->kind, AuthFailureKind::certificate);
    expectRecord(*outcome, Category::certificate, Code::accessCertificate, "untrusted certificate");
  }
  std::filesystem::remove_all(directory);
}

TEST(SoapAccessTransportTest, RefusesProtocolsBelowTls12AndReportsCutAnswersAsTransportFailures) {
  const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 4\r\n\r\n<a/>";
  const std::string chunked = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n";
  struct Case {
    const char* name;
    test::RawTlsScript script;
    std::optional<AuthFailureKind> kind;
    int requestsRead;  // 0: the password never left the client
  };
  // The priority strings use GnuTLS syntax to limit the peer to one protocol version. TLS 1.0 and
  // 1.1 end the handshake as certificate failures before any request is written, while TLS 1.2
  // succeeds. The cut cases end the exchange mid status line or mid headers, with or without a TLS
  // close, and must all be transport failures.
  const std::vector<Case> cases = {
      {"TLS 1.0 only", {.priority = "NORMAL:-VERS-ALL:+VERS-TLS1.0", .reply = ok}, AuthFailureKind::certificate, 0},
      {"TLS 1.1 only", {.priority = "NORMAL:-VERS-ALL:+VERS-TLS1.1", .reply = ok}, AuthFailureKind::certificate, 0},
      {"TLS 1.2 only", {.priority = "NORMAL:-VERS-ALL:+VERS-TLS1.2", .reply = ok}, std::nullopt, 1},
      {"cut in the status line without a TLS close", {.reply = "HTTP/1.", .tlsClose = false},
       AuthFailureKind::transport, 1},
      {"cut in the headers without a TLS close", {.reply = "HTTP/1.1 200 OK\r\nContent-Le", .tlsClose = false},
       AuthFailureKind::transport, 1},
      {"cut in the headers with a TLS close", {.reply = "HTTP/1.1 200 OK\r\nContent-Le"}, AuthFailureKind::transport,
       1},
      // libsoup alone would end these bodies early and hand on "<a" as a whole answer.
      {"chunk size zz", {.reply = chunked + "2\r\n<a\r\nzz\r\n/>\r\n0\r\n\r\n"}, AuthFailureKind::transport, 1},
      {"chunk size -10", {.reply = chunked + "2\r\n<a\r\n-10\r\n/>\r\n0\r\n\r\n"}, AuthFailureKind::transport, 1},
      {"no zero-length chunk", {.reply = chunked + "2\r\n<a\r\n"}, AuthFailureKind::transport, 1},
      {"chunked to the end", {.reply = chunked + "2\r\n<a\r\n2\r\n/>\r\n0\r\n\r\n"}, std::nullopt, 1},
  };
  // A chunk size that is not a non-negative hex number, or a body without its zero-length last
  // chunk, must fail as a transport failure. A well-formed chunked body gives "<a/>".
  for (const auto& c : cases) {
    test::RawTlsPeer peer(c.script);
    const auto outcome = send(peer.url());
    // The peer is stopped before its counters are read, so they cover the whole exchange.
    peer.stop();
    EXPECT_EQ(outcome->kind, c.kind) << c.name;
    if (!c.kind) {
      ASSERT_TRUE(outcome->response.has_value()) << c.name;
      EXPECT_EQ(outcome->response->body, "<a/>") << c.name;
    } else if (*c.kind == AuthFailureKind::certificate) {
      expectRecord(*outcome, Category::certificate, Code::accessCertificate, c.name);
    } else {
      expectRecord(*outcome, Category::connection, Code::accessConnection, c.name);
    }
    // One handshake per case shows that no failure is retried on a new connection.
    EXPECT_EQ(peer.handshakes(), 1) << c.name;
    EXPECT_EQ(peer.requestsRead(), c.requestsRead) << c.name;
  }
}

}  // namespace
}  // namespace vdl
