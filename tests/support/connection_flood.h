#pragma once
// A flood of peers that connect to a loopback port and then say nothing:
// plain TCP ones, or TLS ones that finish the handshake first (trusting the
// test CA). With `reconnect`, a peer the server lets go of connects again at
// once, so the flood keeps its size. It runs on threads of its own.
//
//   vdl::test::ConnectionFlood flood({.port = sandbox.port(), .peers = 600, .tls = true});
//   flood.waitUntilEveryPeerTried(std::chrono::seconds(60));
//   ... normal requests beside it ...
//   // the destructor closes every peer

#include <chrono>
#include <memory>
#include <string>

namespace vdl::test {

struct FloodOptions {
  int port = 0;
  int peers = 600;
  bool tls = false;
  bool reconnect = true;
  std::string from = "127.0.0.1";  // the local address the peers connect from
  int threads = 1;                 // peers are shared out among this many threads (TLS handshakes at once)
};

class ConnectionFlood {
 public:
  explicit ConnectionFlood(FloodOptions options);
  ~ConnectionFlood();
  ConnectionFlood(const ConnectionFlood&) = delete;
  ConnectionFlood& operator=(const ConnectionFlood&) = delete;

  // Waits until every peer has tried to connect once; false when `limit` passed first.
  bool waitUntilEveryPeerTried(std::chrono::seconds limit) const;
  // Peers connected now (TLS ones with the handshake done), as the flood sees them.
  int connected() const;
  // Connections made so far, the first ones included.
  long connections() const;

 private:
  struct State;
  std::unique_ptr<State> _state;
};

}  // namespace vdl::test
