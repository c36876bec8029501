#pragma once
// A libsoup 3 HTTPS server on 127.0.0.1 (ephemeral port) that answers every
// request with a scripted reply, for transport tests over real TLS. It runs on
// the default main context, so it serves while a test drives a task with
// vdl::tk::runUntilComplete.
//
//   vdl::test::ScriptedHttpsServer server;                 // build's CA-signed cert
//   server.reply({.status = 500, .body = faultXml});
//   ... send to server.url() ...
//   EXPECT_EQ(server.requests().at(0).header("SOAPAction"), "\"…Mob\"");
//   server.reply({.body = answer, .held = true});  // ... later: server.release();
//
// The default certificate is VDL_BINARY_ROOT "/certs/server.pem", signed by the CA
// that test builds trust through the build-time extra CA setting.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vdl::test {

struct ScriptedReply {
  int status = 200;
  std::string body;
  std::string contentType = "text/xml; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers = {};
  // false: sent with chunked transfer encoding, so no length is declared.
  bool declareLength = true;
  // Held back this long before the reply is written.
  std::chrono::milliseconds delay{0};
  // Held back until release(): the request stays in flight exactly as long as a test needs.
  bool held = false;
  // When set, above the body's size: the reply declares this Content-Length,
  // sends the body and then closes the connection cleanly (TLS close included).
  std::optional<std::size_t> declaredLength = std::nullopt;
};

struct ReceivedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order received
  std::string body;

  // The first header of that name (case-insensitive); empty when absent.
  std::string header(const std::string& name) const;
};

struct CertificateFiles {
  std::filesystem::path certificate;
  std::filesystem::path key;
};

class ScriptedHttpsServer {
 public:
  ScriptedHttpsServer();
  explicit ScriptedHttpsServer(const CertificateFiles& files);
  ScriptedHttpsServer(const ScriptedHttpsServer&) = delete;
  ScriptedHttpsServer& operator=(const ScriptedHttpsServer&) = delete;
  ~ScriptedHttpsServer();

  // The reply given to every request from now on.
  void reply(ScriptedReply reply);
  // Writes every reply kept by `held`, oldest first.
  void release();

  std::uint16_t port() const;
  // "https://127.0.0.1:PORT" + path.
  std::string url(const std::string& path = "/service.asmx") const;

  const std::vector<ReceivedRequest>& requests() const;
  // Connections the server saw close (by either side).
  int disconnections() const;
  // Replies that were fully written.
  int finishedReplies() const;

  // The build's CA-signed localhost certificate.
  static CertificateFiles defaultCertificate();
  // A fresh self-signed certificate for 127.0.0.1 in `directory` (via certtool),
  // trusted by nobody.
  static CertificateFiles generateSelfSigned(const std::filesystem::path& directory);
  // A port on 127.0.0.1 where nothing listens (bound, then released).
  static std::uint16_t closedPort();

 private:
  struct State;
  std::unique_ptr<State> _state;
};

// A TLS server (same certificate as ScriptedHttpsServer) that reads whatever a
// client sends and never answers; it counts the connections that the client
// closed, so a test can see that a timed-out client let go of its connection.
class SilentTlsServer {
 public:
  SilentTlsServer();
  SilentTlsServer(const SilentTlsServer&) = delete;
  SilentTlsServer& operator=(const SilentTlsServer&) = delete;
  ~SilentTlsServer();

  std::string url(const std::string& path = "/service.asmx") const;
  int acceptedConnections() const;
  // Connections whose reading ended (end of stream or error) on the client's side.
  int closedConnections() const;

 private:
  struct State;
  std::unique_ptr<State> _state;
};

// Runs the default main context until `done` returns true or `limit` passes;
// returns the last value of `done`.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5));

}  // namespace vdl::test
