#pragma once
// A TLS peer on 127.0.0.1 written directly on GnuTLS, for what a libsoup server
// cannot be made to do: offer only an old protocol version, or break off its
// answer in the middle of the status line or headers. It serves on a thread of
// its own, one connection at a time, so a test may block the main loop.
//
//   vdl::test::RawTlsPeer peer({.priority = "NORMAL:-VERS-ALL:+VERS-TLS1.0"});
//   ... send to peer.url() ...
//   peer.stop();                          // lets the connection in hand finish
//   EXPECT_EQ(peer.handshakes(), 1);      // the handshake itself succeeded
//   EXPECT_EQ(peer.requestsRead(), 0);    // but the client sent nothing over it
//
// Uses the build's CA-signed localhost certificate.

#include <memory>
#include <string>

namespace vdl::test {

struct RawTlsScript {
  // GnuTLS priority string of what the peer offers.
  std::string priority = "NORMAL";
  // Raw bytes written once a whole request (headers and declared body) was read.
  std::string reply;
  // true: end with a TLS close_notify, then close; false: close the TCP
  // connection without any TLS close.
  bool tlsClose = true;
};

class RawTlsPeer {
 public:
  explicit RawTlsPeer(RawTlsScript script);
  RawTlsPeer(const RawTlsPeer&) = delete;
  RawTlsPeer& operator=(const RawTlsPeer&) = delete;
  ~RawTlsPeer();

  // Finishes the connection in hand (at most a few seconds) and stops serving;
  // read the counts below after it. Also done on destruction.
  void stop();

  // "https://127.0.0.1:PORT" + path.
  std::string url(const std::string& path = "/service.asmx") const;
  // TLS handshakes that completed, and the protocol the last one agreed ("TLS1.0").
  int handshakes() const;
  std::string lastProtocol() const;
  // Requests read in full before the reply was written.
  int requestsRead() const;

 private:
  struct State;
  std::unique_ptr<State> _state;
};

}  // namespace vdl::test
