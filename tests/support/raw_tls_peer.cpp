/*
 * Runs a minimal TLS server on a loopback socket with GnuTLS, driven by a RawTlsScript. The
 * constructor loads the certificate, binds an ephemeral port and starts a thread whose run loop
 * accepts and serves one connection at a time. For each connection it performs the handshake with
 * the scripted priority string, reads one whole HTTP request, writes the scripted reply bytes, and
 * optionally sends close_notify before closing the socket. The counters and the last protocol name
 * are written by that thread and read by the test thread, so they are atomics or guarded by the
 * mutex.
 */
#include "support/raw_tls_peer.h"

#include <arpa/inet.h>
#include <gnutls/gnutls.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vdl::test {

namespace {

// The handshake and each record receive give up after this many milliseconds, which bounds how
// long a stalled client can hold serve() and so how long stop() waits.
constexpr unsigned kIoTimeoutMs = 5000;

// Reads until the end of the headers and the declared body; false when the
// client closed or failed first.
bool readRequest(gnutls_session_t session) {
  std::string received;
  char buffer[4096];
  // Stays npos until the blank line ending the headers has been seen; from then on it holds the
  // total byte count of headers plus declared body.
  std::size_t wanted = std::string::npos;
  for (;;) {
    if (wanted == std::string::npos) {
      const auto end = received.find("\r\n\r\n");
      if (end != std::string::npos) {
        std::size_t length = 0;
        std::string lower = received.substr(0, end);
        // Header names are matched case-insensitively by lowercasing a copy of the header block,
        // leaving the received bytes untouched.
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto header = lower.find("\r\ncontent-length:");
        // 17 is the length of "\r\ncontent-length:", so strtoul starts right after the colon and
        // skips any spaces. For example, headers ending at offset 100 with Content-Length: 20 give
        // wanted = 100 + 4 + 20 = 124; without the header the length stays 0, so a body-less
        // request ends at the blank line.
        if (header != std::string::npos) length = std::strtoul(lower.c_str() + header + 17, nullptr, 10);
        wanted = end + 4 + length;
      }
    }
    if (wanted != std::string::npos && received.size() >= wanted) return true;
    const ssize_t n = gnutls_record_recv(session, buffer, sizeof buffer);
    // Transient codes are retried; any other non-positive result, including the record timeout and
    // an orderly close (0), means the request never completed.
    if (n == GNUTLS_E_AGAIN || n == GNUTLS_E_INTERRUPTED) continue;
    if (n <= 0) return false;
    received.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

struct RawTlsPeer::State {
  RawTlsScript script;
  int listener = -1;
  std::uint16_t port = 0;
  gnutls_certificate_credentials_t credentials = nullptr;
  // Set by stop(); run() checks it between polls, and only after serve() has returned.
  std::atomic<bool> stopping{false};
  std::atomic<int> handshakes{0};
  std::atomic<int> requestsRead{0};
  // Guards lastProtocol only; the counters are atomics, so handshakes() and requestsRead() need no
  // lock.
  mutable std::mutex mutex;
  std::string lastProtocol;
  std::thread thread;

  void serve(int fd) {
    gnutls_session_t session = nullptr;
    gnutls_init(&session, GNUTLS_SERVER);
    gnutls_priority_set_direct(session, script.priority.c_str(), nullptr);
    gnutls_credentials_set(session, GNUTLS_CRD_CERTIFICATE, credentials);
    gnutls_transport_set_int(session, fd);
    gnutls_handshake_set_timeout(session, kIoTimeoutMs);
    gnutls_record_set_timeout(session, kIoTimeoutMs);
    int result = 0;
    do {
      result = gnutls_handshake(session);
    } while (result < 0 && gnutls_error_is_fatal(result) == 0);
    if (result == 0) {
      {
        const std::lock_guard lock(mutex);
        const char* name = gnutls_protocol_get_name(gnutls_protocol_get_version(session));
        // Stored as an empty string when GnuTLS has no name for the negotiated version.
        lastProtocol = name != nullptr ? name : "";
      }
      ++handshakes;
      if (readRequest(session)) {
        ++requestsRead;
        std::size_t sent = 0;
        while (sent < script.reply.size()) {
          const ssize_t n = gnutls_record_send(session, script.reply.data() + sent, script.reply.size() - sent);
          if (n == GNUTLS_E_AGAIN || n == GNUTLS_E_INTERRUPTED) continue;
          if (n <= 0) break;
          sent += static_cast<std::size_t>(n);
        }
        // SHUT_WR sends close_notify without waiting for the client's; when tlsClose is false the
        // socket is just closed below, so the client sees a bare TCP close.
        if (script.tlsClose) gnutls_bye(session, GNUTLS_SHUT_WR);
      }
    }
    gnutls_deinit(session);
    ::close(fd);
  }

  void run() {
    while (!stopping) {
      pollfd waiting{listener, POLLIN, 0};
      // The 50 ms poll bounds how long stop() waits when no client is connecting; timeouts and
      // poll errors simply loop back to recheck stopping.
      if (::poll(&waiting, 1, 50) <= 0) continue;
      const int fd = ::accept(listener, nullptr, nullptr);
      // Serving inline keeps connections strictly sequential; a second client waits in the listen
      // backlog until this one is done.
      if (fd >= 0) serve(fd);
    }
  }
};

RawTlsPeer::RawTlsPeer(RawTlsScript script) : _state(std::make_unique<State>()) {
  _state->script = std::move(script);
  gnutls_certificate_allocate_credentials(&_state->credentials);
  if (gnutls_certificate_set_x509_key_file(_state->credentials, VDL_BINARY_ROOT "/certs/server.pem",
                                           VDL_BINARY_ROOT "/certs/server-key.pem", GNUTLS_X509_FMT_PEM) < 0) {
    gnutls_certificate_free_credentials(_state->credentials);
    throw std::runtime_error("RawTlsPeer: cannot load the test certificate");
  }
  _state->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // sin_port is left zero, so bind picks a free port, and getsockname writes the chosen one back
  // into address.
  if (::bind(_state->listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(_state->listener, 8) != 0 ||
      ::getsockname(_state->listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(_state->listener);
    gnutls_certificate_free_credentials(_state->credentials);
    throw std::runtime_error("RawTlsPeer: cannot listen on loopback");
  }
  _state->port = ntohs(address.sin_port);
  // The thread gets the raw State pointer, which stays valid because the destructor joins the
  // thread before _state is destroyed.
  _state->thread = std::thread([state = _state.get()] { state->run(); });
}

RawTlsPeer::~RawTlsPeer() {
  // Joining comes first because serve() uses the listener and the credentials until the thread has
  // exited.
  stop();
  ::close(_state->listener);
  gnutls_certificate_free_credentials(_state->credentials);
}

void RawTlsPeer::stop() {
  _state->stopping = true;
  // joinable() turns a second stop(), such as the destructor's after an explicit one, into a
  // no-op.
  if (_state->thread.joinable()) _state->thread.join();
}

std::string RawTlsPeer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(_state->port) + path;
}

int RawTlsPeer::handshakes() const { return _state->handshakes; }

std::string RawTlsPeer::lastProtocol() const {
  const std::lock_guard lock(_state->mutex);
  return _state->lastProtocol;
}

int RawTlsPeer::requestsRead() const { return _state->requestsRead; }

}  // namespace vdl::test
