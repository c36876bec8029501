// SoapMobTransport over real HTTPS on loopback against a scripted libsoup server
// whose certificate is signed by the test CA the build trusts.

#include "core/soap/soap_mob_transport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "build_config.h"
#include "core/soap/mob_envelope_builder.h"
#include "core/soap/soap_namespaces.h"
#include "core/xml/mobile_job_builder.h"
#include "features/auth/access_configuration.h"
#include "support/raw_tls_peer.h"
#include "support/scripted_https_server.h"
#include "toolkit/core/gobject_ptr.h"
#include "toolkit/core/task.h"

namespace vdl {
namespace {

using namespace std::chrono_literals;
using Stage = AuthDiagnosticStage;
using Category = AuthDiagnosticCategory;
using Code = AuthDiagnosticCode;
using test::ScriptedHttpsServer;
using test::ScriptedReply;

// A dataset with a RESULT record and one STATE record with code EM, embedded as elements in
// MobResult. xmlns="" keeps these elements out of the MobResponse default namespace.
const std::string kStatesElement =
    "<Message xmlns=\"\"><Empresa><RecordType>RESULT</RecordType><Success>true</Success><Code>OK</Code>"
    "<ItemCount>1</ItemCount></Empresa><Empresa><RecordType>STATE</RecordType><Sequence>1</Sequence>"
    "<Success>true</Success><Code>OK</Code><StateCode>EM</StateCode><Description>Emitida</Description>"
    "<IsOpen>1</IsOpen><IsFinal>0</IsFinal></Empresa></Message>";

std::string envelopeOf(const std::string& body) {
  return "<soap:Envelope xmlns:soap=\"" + std::string(soap::kEnvelopeNamespace) + "\"><soap:Body>" + body +
         "</soap:Body></soap:Envelope>";
}

// A successful SOAP answer carrying kStatesElement as child elements of MobResult.
const std::string kAnswer = envelopeOf("<MobResponse xmlns=\"" + std::string(soap::kServiceNamespace) +
                                       "\"><MobResult>" + kStatesElement + "</MobResult></MobResponse>");
const std::string kFault = envelopeOf("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>no</faultstring></soap:Fault>");

// The ComId and session are fixed, so each call builds the same envelope and the received body can
// be compared byte for byte with a second call.
std::string request() {
  const std::string job = MobileJobBuilder::shared().build(MobileAction::listStates, "4a1f2c3d-0000-4000-8000-000000000001");
  return MobEnvelopeBuilder::shared().build(job, "9b2c1e7a-0d4f-4c1e-8a55-1f0e2d3c4b5a");
}

struct Outcome {
  std::optional<ParsedDataset> dataset;
  std::optional<MobFailureKind> kind;
  std::shared_ptr<AuthDiagnostic> trace = std::make_shared<AuthDiagnostic>();
};

// Runs one exchange to completion with a transport trusting the build's extra CA and a default
// deadline of net::kExchangeTimeout. The result is a dataset, or the kind of a MobException. Any
// other exception leaves the function.
Outcome send(const std::string& url, std::chrono::milliseconds timeout = net::kExchangeTimeout) {
  Outcome outcome;
  SoapMobTransport transport(AccessConfiguration(url, build::kExtraCaFile), MobResponseParser(), timeout);
  try {
    outcome.dataset.emplace(tk::runUntilComplete(transport.send(request(), MobileAction::listStates, outcome.trace)));
  } catch (const MobException& error) {
    outcome.kind = error.kind();
  }
  return outcome;
}

void expectRecord(const Outcome& outcome, Stage stage, Category category, Code code, const std::string& name) {
  EXPECT_EQ(outcome.trace->stage(), stage) << name;
  EXPECT_EQ(outcome.trace->category(), category) << name;
  EXPECT_EQ(outcome.trace->code(), code) << name;
}

TEST(SoapMobTransportTest, PostsTheEnvelopeWithBothHeadersAndParsesTheAnswer) {
  ScriptedHttpsServer server;
  server.reply({.body = kAnswer});
  const Outcome outcome = send(server.url());

  ASSERT_TRUE(outcome.dataset.has_value());
  EXPECT_EQ(outcome.dataset->states().at(0).code(), "EM");
  expectRecord(outcome, Stage::datasetParser, Category::success, Code::mobDatasetOk, "success");
  EXPECT_EQ(outcome.trace->httpStatus(), 200);
  EXPECT_EQ(outcome.trace->mobDispatches(), 1);

  ASSERT_EQ(server.requests().size(), 1u);
  const auto& received = server.requests()[0];
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.path, "/service.asmx");
  EXPECT_EQ(received.body, request());
  EXPECT_EQ(received.header("Content-Type"), "text/xml; charset=utf-8");
  EXPECT_EQ(received.header("SOAPAction"), "\"" + std::string(soap::kServiceNamespace) + "Mob\"");
  std::vector<std::string> names;
  for (const auto& [name, value] : received.headers) names.push_back(name);
  // A name that was not received gives names.size(), so a missing Content-Type also fails the
  // order check below.
  const auto position = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  EXPECT_LT(position("Content-Type"), position("SOAPAction"));
  // Only the identity coding: the size cap counts the bytes as sent.
  EXPECT_EQ(received.header("Accept-Encoding"), "identity");
}

// The answer as gzip bytes.
std::string gzipped(const std::string& text) {
  // Level -1 picks zlib's default compression; the whole text is converted in one call marked
  // INPUT_AT_END.
  const auto compressor =
      tk::GObjectPtr<GZlibCompressor>::adopt(g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, -1));
  // The output buffer is the input size plus 1024, so the gzip stream is expected to fit in one
  // call, which must then report FINISHED.
  std::string out(text.size() + 1024, '\0');
  gsize read = 0;
  gsize written = 0;
  const GConverterResult result =
      g_converter_convert(G_CONVERTER(compressor.get()), text.data(), text.size(), out.data(), out.size(),
                          G_CONVERTER_INPUT_AT_END, &read, &written, nullptr);
  EXPECT_EQ(result, G_CONVERTER_FINISHED);
  out.resize(written);
  return out;
}

// Nothing decompresses an answer sent with a coding the request did not accept:
// its bytes are no UTF-8 text, and the screens show their contract message.
TEST(SoapMobTransportTest, ACompressedAnswerIsRefusedAsItArrives) {
  ScriptedHttpsServer server;
  // The body is gzip although the request accepted only identity, so the transport sees bytes that
  // are not the XML text.
  server.reply({.body = gzipped(kAnswer), .headers = {{"Content-Encoding", "gzip"}}});
  const Outcome outcome = send(server.url());
  EXPECT_EQ(outcome.kind, MobFailureKind::xml);
  expectRecord(outcome, Stage::mobTransport, Category::xml, Code::mobSoapXml, "gzip");
}

// A chunked answer counts only when it ends with its zero-length chunk; every
// broken or missing piece of framing is a broken connection, never an answer
// nor a parse error.
TEST(SoapMobTransportTest, ABrokenChunkedAnswerIsAConnectionFailure) {
  // Only chunked framing, no Content-Length, so the chunks alone mark the end of the body.
  const std::string head =
      "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nTransfer-Encoding: chunked\r\n\r\n";
  // Size line in lower-case hexadecimal, CRLF, data, CRLF: a 100-byte piece becomes "64\r\n" +
  // data + "\r\n".
  const auto chunk = [](const std::string& data) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx", data.size());
    return std::string(size) + "\r\n" + data + "\r\n";
  };
  // Splitting at 100 makes the answer span two chunks, so every broken case first delivers a valid
  // chunk.
  const std::string first = kAnswer.substr(0, 100);
  const std::string rest = kAnswer.substr(100);
  const std::string whole = chunk(first) + chunk(rest);
  struct Case {
    const char* name;
    std::string reply;
    bool tlsClose = true;
  };
  // Size lines that are not hexadecimal, are negative, have 24 digits for a small value, or
  // overflow; a body with no zero-length chunk ending in a TLS close or a plain TCP close; a chunk
  // declared at 0xfff bytes that ends early; a chunk longer than its size; and trailers without
  // their closing blank line.
  const std::vector<Case> cases = {
      {"size zz", head + chunk(first) + "zz\r\n" + rest + "\r\n0\r\n\r\n"},
      {"size -10", head + chunk(first) + "-10\r\n" + rest + "\r\n0\r\n\r\n"},
      {"size of 24 hex digits", head + chunk(first) + "000000000000000000000FFF\r\n" + rest + "\r\n0\r\n\r\n"},
      {"size that overflows", head + chunk(first) + "FFFFFFFFFFFFFFFFFFFFFFFF\r\n" + rest + "\r\n0\r\n\r\n"},
      {"no zero-length chunk, then a TLS close", head + whole},
      {"no zero-length chunk, then a plain close", head + whole, false},
      {"cut inside a chunk", head + chunk(first) + "fff\r\n" + rest},
      {"more data than the size says", head + "5\r\n" + first + "\r\n0\r\n\r\n"},
      {"no end to the trailers", head + whole + "0\r\nX-Note: 1\r\n"},
  };
  for (const auto& c : cases) {
    // The peer sends the scripted bytes as they stand over TLS and, unless tlsClose is false, ends
    // with a TLS close.
    test::RawTlsPeer peer({.reply = c.reply, .tlsClose = c.tlsClose});
    const Outcome outcome = send(peer.url());
    peer.stop();
    EXPECT_EQ(outcome.kind, MobFailureKind::connection) << c.name;
    expectRecord(outcome, Stage::mobTransport, Category::connection, Code::mobConnection, c.name);
  }
  // The same pieces, well framed (also with extensions and a trailer), are an answer.
  const std::string withExtras = chunk(first).insert(2, ";n=1") + chunk(rest) + "0;last=yes\r\nX-Note: 1\r\n\r\n";
  for (const std::string& full : {whole + "0\r\n\r\n", withExtras}) {
    test::RawTlsPeer peer({.reply = head + full});
    const Outcome outcome = send(peer.url());
    peer.stop();
    EXPECT_EQ(outcome.kind, std::nullopt) << full;
    ASSERT_TRUE(outcome.dataset.has_value());
    EXPECT_EQ(outcome.dataset->states().at(0).code(), "EM");
  }
}

TEST(SoapMobTransportTest, MapsStatusesFaultsSizesAndEncodingsToOneKind) {
  // kAnswer plus padding is exactly 2097152 bytes; the cases below show that this size is accepted
  // and one byte more is refused. The trailing spaces after the envelope still parse.
  const std::string padding = std::string(2097152 - kAnswer.size(), ' ');
  struct Case {
    const char* name;
    ScriptedReply reply;
    std::optional<MobFailureKind> kind;
    Stage stage;
    Category category;
    Code code;
  };
  // A SOAP fault wins over the status code, while a valid dataset at 500 is an HTTP failure. A
  // redirect is reported, not followed. The size limit applies whether or not Content-Length is
  // sent. A body that stops short of its declared length is a connection failure, and bytes that
  // are not UTF-8 are an XML failure even when another charset is declared.
  const std::vector<Case> cases = {
      {"SOAP fault at 200", {.body = kFault}, MobFailureKind::soapFault, Stage::mobSoapParser, Category::soapFault,
       Code::mobSoapFault},
      {"SOAP fault at 500", {.status = 500, .body = kFault}, MobFailureKind::soapFault, Stage::mobSoapParser,
       Category::soapFault, Code::mobSoapFault},
      {"valid dataset at 500", {.status = 500, .body = kAnswer}, MobFailureKind::http, Stage::mobTransport,
       Category::http, Code::mobHttp},
      {"redirect not followed", {.status = 302, .body = "", .headers = {{"Location", "/elsewhere"}}},
       MobFailureKind::http, Stage::mobTransport, Category::http, Code::mobHttp},
      {"declared 2097152 bytes", {.body = kAnswer + padding}, std::nullopt, Stage::datasetParser, Category::success,
       Code::mobDatasetOk},
      {"undeclared 2097152 bytes", {.body = kAnswer + padding, .declareLength = false}, std::nullopt,
       Stage::datasetParser, Category::success, Code::mobDatasetOk},
      {"declared 2097153 bytes", {.body = kAnswer + padding + " "}, MobFailureKind::contract, Stage::mobTransport,
       Category::contract, Code::mobResponseLimit},
      {"undeclared 2097153 bytes", {.body = kAnswer + padding + " ", .declareLength = false}, MobFailureKind::contract,
       Stage::mobTransport, Category::contract, Code::mobResponseLimit},
      {"body shorter than declared, then a clean close", {.body = kAnswer, .declaredLength = kAnswer.size() + 100},
       MobFailureKind::connection, Stage::mobTransport, Category::connection, Code::mobConnection},
      {"malformed UTF-8", {.body = kAnswer + "\xe2\x82"}, MobFailureKind::xml, Stage::mobTransport, Category::xml,
       Code::mobSoapXml},
      {"charset declared otherwise", {.body = kAnswer + "\xe9", .contentType = "text/xml; charset=iso-8859-1"},
       MobFailureKind::xml, Stage::mobTransport, Category::xml, Code::mobSoapXml},
  };
  for (const auto& c : cases) {
    // A new server for each case, so requests() counts only this case's single request.
    ScriptedHttpsServer server;
    server.reply(c.reply);
    const Outcome outcome = send(server.url());
    EXPECT_EQ(outcome.kind, c.kind) << c.name;
    expectRecord(outcome, c.stage, c.category, c.code, c.name);
    // The trace keeps the status the server sent, for failures as well as successes.
    EXPECT_EQ(outcome.trace->httpStatus(), c.reply.status) << c.name;
    EXPECT_EQ(server.requests().size(), 1u) << c.name;
  }
}

TEST(SoapMobTransportTest, AnUntrustedCertificateIsACertificateFailure) {
  const auto directory = std::filesystem::path(testing::TempDir()) / "vdl-untrusted-cert";
  // A certificate signed by no trusted CA; no request reaches the server because the exchange
  // fails before any HTTP is sent.
  ScriptedHttpsServer server(ScriptedHttpsServer::generateSelfSigned(directory));
  server.reply({.body = kAnswer});
  const Outcome outcome = send(server.url());
  EXPECT_EQ(outcome.kind, MobFailureKind::certificate);
  expectRecord(outcome, Stage::mobTransport, Category::certificate, Code::mobCertificate, "untrusted");
  EXPECT_TRUE(server.requests().empty());
}

TEST(SoapMobTransportTest, AWrongHostNameIsACertificateFailureEvenWithTheTrustedCa) {
  // The CA's own certificate is trusted but names no host.
  ScriptedHttpsServer server({VDL_BINARY_ROOT "/certs/ca.pem", VDL_BINARY_ROOT "/certs/ca-key.pem"});
  server.reply({.body = kAnswer});
  EXPECT_EQ(send(server.url()).kind, MobFailureKind::certificate);
}

TEST(SoapMobTransportTest, RefusesProtocolsBelowTls12AndReportsCutAnswersAsConnectionFailures) {
  // A complete answer with Content-Length and Connection: close, used to show that only the TLS
  // version decides the first three cases.
  const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                         std::to_string(kAnswer.size()) + "\r\nConnection: close\r\n\r\n" + kAnswer;
  struct Case {
    const char* name;
    test::RawTlsScript script;
    std::optional<MobFailureKind> kind;
    Category category;
    Code code;
    const char* protocol;
    int requestsRead;  // 0: the client wrote nothing over the connection
  };
  // The priority strings limit the peer to one TLS version each. Versions 1.0 and 1.1 fail under
  // the certificate category with no request written, and 1.2 succeeds. The cut cases end the
  // reply at different points, with and without a TLS close.
  const std::vector<Case> cases = {
      {"TLS 1.0 only", {.priority = "NORMAL:-VERS-ALL:+VERS-TLS1.0", .reply = ok}, MobFailureKind::certificate,
       Category::certificate, Code::mobCertificate, "TLS1.0", 0},
      {"TLS 1.1 only", {.priority = "NORMAL:-VERS-ALL:+VERS-TLS1.1", .reply = ok}, MobFailureKind::certificate,
       Category::certificate, Code::mobCertificate, "TLS1.1", 0},
      // The same peer and answer at the lowest accepted version succeed.
      {"TLS 1.2 only", {.priority = "NORMAL:-VERS-ALL:+VERS-TLS1.2", .reply = ok}, std::nullopt, Category::success,
       Code::mobDatasetOk, "TLS1.2", 1},
      {"cut in the status line without a TLS close", {.reply = "HTTP/1.1 20", .tlsClose = false},
       MobFailureKind::connection, Category::connection, Code::mobConnection, nullptr, 1},
      {"cut in the headers without a TLS close",
       {.reply = "HTTP/1.1 200 OK\r\nContent-Type: text/x", .tlsClose = false}, MobFailureKind::connection,
       Category::connection, Code::mobConnection, nullptr, 1},
      {"cut in the headers with a TLS close", {.reply = "HTTP/1.1 200 OK\r\nContent-Type: text/x"},
       MobFailureKind::connection, Category::connection, Code::mobConnection, nullptr, 1},
      {"no answer at all, without a TLS close", {.reply = "", .tlsClose = false}, MobFailureKind::connection,
       Category::connection, Code::mobConnection, nullptr, 1},
  };
  for (const auto& c : cases) {
    test::RawTlsPeer peer(c.script);
    const Outcome outcome = send(peer.url());
    peer.stop();
    EXPECT_EQ(outcome.kind, c.kind) << c.name;
    // Failures are recorded at the transport stage; the one success ends at the dataset parser.
    expectRecord(outcome, c.kind ? Stage::mobTransport : Stage::datasetParser, c.category, c.code, c.name);
    // The handshake itself succeeded: the refusal is the client's own.
    EXPECT_EQ(peer.handshakes(), 1) << c.name;
    // Only the version cases name a protocol; the cut cases leave it null and skip this check.
    if (c.protocol != nullptr) {
      EXPECT_EQ(peer.lastProtocol(), c.protocol) << c.name;
    }
    EXPECT_EQ(peer.requestsRead(), c.requestsRead) << c.name;
  }
}

TEST(SoapMobTransportTest, AClosedPortIsAConnectionFailure) {
  // Nothing listens on that port; the dispatch still counts, but no status is recorded because no
  // status line arrived.
  const Outcome outcome = send("https://127.0.0.1:" + std::to_string(ScriptedHttpsServer::closedPort()) + "/service.asmx");
  EXPECT_EQ(outcome.kind, MobFailureKind::connection);
  expectRecord(outcome, Stage::mobTransport, Category::connection, Code::mobConnection, "closed port");
  EXPECT_EQ(outcome.trace->mobDispatches(), 1);
  EXPECT_FALSE(outcome.trace->httpStatus().has_value());
}

TEST(SoapMobTransportTest, AnAnswerSlowerThanTheDeadlineTimesOut) {
  ScriptedHttpsServer server;
  // The answer comes long after the deadline, so ending before it shows the
  // deadline ended the exchange even on a slow, loaded machine.
  server.reply({.body = kAnswer, .delay = 8000ms});
  const auto started = std::chrono::steady_clock::now();
  const Outcome outcome = send(server.url(), 200ms);
  // A 200 ms deadline against an 8000 ms delay, checked with a 6000 ms bound, so the margin
  // absorbs a slow machine without letting the delayed answer pass.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 6000ms);
  EXPECT_EQ(outcome.kind, MobFailureKind::timeout);
  expectRecord(outcome, Stage::mobTransport, Category::timeout, Code::mobTimeout, "timeout");
}

TEST(SoapMobTransportTest, AServerThatNeverAnswersTimesOutAndTheClientLetsGoOfTheConnection) {
  // The server accepts the connection and never answers; the test then waits up to 2 s on the loop
  // for the client to close its end after the timeout.
  test::SilentTlsServer server;
  const Outcome outcome = send(server.url(), 300ms);
  EXPECT_EQ(outcome.kind, MobFailureKind::timeout);
  expectRecord(outcome, Stage::mobTransport, Category::timeout, Code::mobTimeout, "silent server");
  EXPECT_EQ(outcome.trace->mobDispatches(), 1);
  EXPECT_EQ(server.acceptedConnections(), 1);
  EXPECT_TRUE(test::pumpUntil([&] { return server.closedConnections() == 1; }, 2s));
}

// Sends the request and keeps how it failed (a free function: nothing it
// refers to dies with a temporary lambda).
tk::Task<void> sendUntilDone(SoapMobTransport& transport, GCancellable* cancellable,
                             std::optional<MobFailureKind>* kind, bool* done) {
  std::string envelope = request();
  auto trace = std::make_shared<AuthDiagnostic>();
  try {
    (void)co_await transport.send(std::move(envelope), MobileAction::listStates, trace, cancellable);
  } catch (const MobException& error) {
    *kind = error.kind();
  }
  *done = true;
}

TEST(SoapMobTransportTest, CancellingTheCallersCancellableAbortsTheExchangeAtOnce) {
  test::SilentTlsServer server;
  tk::Cancellable caller;
  SoapMobTransport transport(AccessConfiguration(server.url(), build::kExtraCaFile), MobResponseParser());
  std::optional<MobFailureKind> kind;
  bool done = false;
  // The task runs on the event loop. Waiting for the accepted connection makes the cancellation
  // land in the middle of the exchange, and done being false shows it is still waiting.
  tk::spawn(sendUntilDone(transport, caller.get(), &kind, &done));
  ASSERT_TRUE(test::pumpUntil([&] { return server.acceptedConnections() == 1; }));
  EXPECT_FALSE(done);
  caller.cancel();
  // Long before the 15-second deadline: the exchange ends and lets go of its connection.
  EXPECT_TRUE(test::pumpUntil([&] { return done && server.closedConnections() == 1; }, 5s));
  // A cancelled exchange is reported as a connection failure, not as a timeout.
  EXPECT_EQ(kind, MobFailureKind::connection);
}

TEST(HttpsExchangeTest, ASetButUnloadableCaFileIsAConfigurationFailure) {
  ScriptedHttpsServer server;
  server.reply({.body = kAnswer});
  const auto garbage = std::filesystem::path(testing::TempDir()) / "vdl-not-a-ca.pem";
  std::ofstream(garbage) << "not a certificate\n";
  // A missing file, a file holding no certificate, and a relative path: each must end as a
  // configuration failure before any request is sent.
  for (const std::string& file : {std::string("/nonexistent/ca.pem"), garbage.string(), std::string("certs/ca.pem")}) {
    net::HttpsExchange exchange(file, 5s);
    try {
      // The request fields are URL, content type, extra headers and body.
      tk::runUntilComplete(exchange.post({server.url(), "text/xml", {}, "x"}));
      ADD_FAILURE() << file;
    } catch (const net::HttpsExchangeError& error) {
      EXPECT_EQ(error.kind(), net::HttpsFailure::configuration) << file;
    }
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpsExchangeTest, ReportsStatusAndBodyOfAnyAnswer) {
  ScriptedHttpsServer server;
  server.reply({.status = 404, .body = "não há", .contentType = "text/plain"});
  net::HttpsExchange exchange(std::string(build::kExtraCaFile), 5s);
  int seenStatus = 0;
  bool dispatched = false;
  // The second argument holds the callbacks: dispatched runs when the request goes out, and
  // receivedStatus gets the status line's code.
  const auto answer = tk::runUntilComplete(exchange.post(
      {server.url("/x"), "text/plain", {{"X-One", "1"}}, "body"},
      {.dispatched = [&] { dispatched = true; }, .receivedStatus = [&](int status) { seenStatus = status; }}));
  EXPECT_TRUE(dispatched);
  EXPECT_EQ(seenStatus, 404);
  // A 404 comes back as an answer with its status and body, not as an exception.
  EXPECT_EQ(answer.statusCode, 404);
  // The non-ASCII body is returned as the bytes that were sent.
  EXPECT_EQ(answer.body, "não há");
  EXPECT_EQ(server.requests().at(0).header("X-One"), "1");
  // The answer came well within the 5 s deadline, so the deadline is not reported as passed.
  EXPECT_FALSE(exchange.deadlinePassed());
}

}  // namespace
}  // namespace vdl
