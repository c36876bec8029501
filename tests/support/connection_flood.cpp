/*
 * Opens many idle client connections to a loopback port from a chosen local address, spread over
 * worker threads that share one State. The constructor checks the options, splits the peers among
 * threads and starts them. Each thread opens its share, with a TLS handshake when asked, then
 * polls its open peers. It closes any peer the server sends data to or hangs up on, and reopens it
 * when reconnect is set. Atomic counters let the owning thread read progress while the workers
 * run, and the destructor sets stop and joins every thread.
 */
#include "support/connection_flood.h"

#include <arpa/inet.h>
#include <gio/gio.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/sandbox_process.h"
#include "toolkit/core/gobject_ptr.h"

namespace vdl::test {

namespace {

constexpr unsigned kStepSeconds = 5;  // a connect or a handshake that takes longer fails
constexpr int kPollMilliseconds = 50;

// A blocking TCP connection from `from` to 127.0.0.1:port; -1 when it fails.
int connectFrom(const std::string& from, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // On Linux, SO_SNDTIMEO also bounds a blocking connect, so a server that never accepts makes
  // connect fail after kStepSeconds instead of hanging.
  const timeval step{kStepSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &step, sizeof step);
  // The port is chosen at connect time, so that many peers from one address
  // do not run out of the ports a bind alone may pick.
  const int noPort = 1;
  setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &noPort, sizeof noPort);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(static_cast<uint16_t>(port));
  remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Short-circuits, so an unparsable from address skips bind and connect; on any failure the
  // descriptor is closed before returning.
  const bool ok = inet_pton(AF_INET, from.c_str(), &local.sin_addr) == 1 &&
                  bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
                  connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0;
  if (!ok) {
    close(fd);
    return -1;
  }
  return fd;
}

class Peer {
 public:
  // Connects (and, for TLS, finishes the handshake); false when that failed.
  bool open(const FloodOptions& options, GTlsDatabase* database) {
    const int fd = connectFrom(options.from, options.port);
    if (fd < 0) return false;
    // On success the GSocket owns the descriptor; on failure the descriptor is still ours, hence
    // the close below.
    _socket = tk::GObjectPtr<GSocket>::adopt(g_socket_new_from_fd(fd, nullptr));
    if (!_socket) {
      ::close(fd);
      return false;
    }
    if (!options.tls) return true;
    // The timeout bounds the blocking handshake below, so a stalled handshake fails this peer
    // after kStepSeconds.
    g_socket_set_timeout(_socket.get(), kStepSeconds);
    _tcp = tk::GObjectPtr<GSocketConnection>::adopt(g_socket_connection_factory_create_connection(_socket.get()));
    const tk::GObjectPtr<GSocketConnectable> identity = tk::GObjectPtr<GSocketConnectable>::adopt(
        g_network_address_new("localhost", static_cast<guint16>(options.port)));
    // The database is given at construction, so that no peer loads the system's authorities.
    _tls = tk::GObjectPtr<GIOStream>::adopt(G_IO_STREAM(
        g_initable_new(g_tls_backend_get_client_connection_type(g_tls_backend_get_default()), nullptr, nullptr,
                       "base-io-stream", _tcp.get(), "server-identity", identity.get(), "database", database,
                       nullptr)));
    // A failed handshake leaves the peer closed, so the reconnect pass can try it again.
    if (!_tls || !g_tls_connection_handshake(G_TLS_CONNECTION(_tls.get()), nullptr, nullptr)) {
      close();
      return false;
    }
    return true;
  }

  // Drops the connection without a TLS close, as a careless client would.
  void close() {
    if (_socket) g_socket_close(_socket.get(), nullptr);
    _tls.reset();
    _tcp.reset();
    _socket.reset();
  }

  bool isOpen() const { return static_cast<bool>(_socket); }
  int fd() const { return g_socket_get_fd(_socket.get()); }

 private:
  tk::GObjectPtr<GSocket> _socket;
  tk::GObjectPtr<GSocketConnection> _tcp;
  tk::GObjectPtr<GIOStream> _tls;
};

}  // namespace

struct ConnectionFlood::State {
  FloodOptions options;
  std::atomic<bool> stop{false};
  // Threads that finished their first round of opens, compared with the thread count by
  // waitUntilEveryPeerTried.
  std::atomic<int> slicesTried{0};
  // Peers open now: raised on each successful open and lowered on each close.
  std::atomic<int> connected{0};
  // Successful opens ever, reopens included; never lowered.
  std::atomic<long> connections{0};
  std::vector<std::thread> threads;

  void open(Peer& peer, GTlsDatabase* database) {
    if (!peer.open(options, database)) return;
    ++connected;
    ++connections;
  }

  // One thread's share of the peers.
  void run(int count) {
    tk::GObjectPtr<GTlsDatabase> database;
    // Each thread loads its own CA database once and shares it among its peers. It is declared
    // before the peers, so it outlives them.
    if (options.tls) database = tk::GObjectPtr<GTlsDatabase>::adopt(g_tls_file_database_new(kCaFile, nullptr));
    std::vector<Peer> peers(static_cast<std::size_t>(count));
    for (Peer& peer : peers) {
      // Checking stop between opens keeps the destructor from waiting through every remaining
      // handshake of a slow first round.
      if (stop) break;
      open(peer, database.get());
    }
    // Counted even when some or all opens failed, since it only marks that each peer was tried
    // once.
    ++slicesTried;
    std::vector<pollfd> watched;
    std::vector<Peer*> owners;
    while (!stop) {
      watched.clear();
      owners.clear();
      for (Peer& peer : peers) {
        if (!peer.isOpen()) continue;
        // POLLRDHUP reports that the server shut its side even when no data arrives.
        watched.push_back(pollfd{peer.fd(), POLLIN | POLLRDHUP, 0});
        owners.push_back(&peer);
      }
      // The result is ignored, and the timeout caps how long stop goes unseen; with no open peers,
      // poll just sleeps for the timeout.
      poll(watched.data(), watched.size(), kPollMilliseconds);
      // A silent peer reads nothing: anything readable is the server letting go.
      for (std::size_t i = 0; i < watched.size(); ++i) {
        if (watched[i].revents == 0) continue;
        owners[i]->close();
        --connected;
      }
      // Without reconnect, closed peers stay closed and the loop only waits for stop.
      if (!options.reconnect) continue;
      for (Peer& peer : peers) {
        if (stop) break;
        if (!peer.isOpen()) open(peer, database.get());
      }
    }
    // Peers still open at shutdown are closed here so that connected drops back by their number.
    for (Peer& peer : peers) {
      if (!peer.isOpen()) continue;
      peer.close();
      --connected;
    }
  }
};

ConnectionFlood::ConnectionFlood(FloodOptions options) : _state(std::make_unique<State>()) {
  // Requiring no more threads than peers gives every thread at least one peer.
  if (options.port <= 0 || options.peers <= 0 || options.threads <= 0 || options.threads > options.peers) {
    throw std::invalid_argument("a flood needs a port, peers and at most one thread per peer");
  }
  _state->options = std::move(options);
  const int threads = _state->options.threads;
  for (int i = 0; i < threads; ++i) {
    // The remainder goes one each to the first threads. With 600 peers on 7 threads, threads 0 to
    // 4 get 86 and threads 5 and 6 get 85.
    const int count = _state->options.peers / threads + (i < _state->options.peers % threads ? 1 : 0);
    // Each thread holds a raw pointer to State, which the unique_ptr keeps alive until the
    // destructor has joined them all.
    _state->threads.emplace_back([state = _state.get(), count] { state->run(count); });
  }
}

ConnectionFlood::~ConnectionFlood() {
  _state->stop = true;
  for (std::thread& thread : _state->threads) thread.join();
}

bool ConnectionFlood::waitUntilEveryPeerTried(std::chrono::seconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Only the first round of opens counts here; later reconnects never move slicesTried.
  while (_state->slicesTried < static_cast<int>(_state->threads.size())) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A snapshot that workers may change right after it is read.
int ConnectionFlood::connected() const { return _state->connected; }

long ConnectionFlood::connections() const { return _state->connections; }

}  // namespace vdl::test
