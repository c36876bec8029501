#pragma once
// One HTTPS POST with the mechanics every service operation shares (`Mob` and
// `Access`): a fresh HTTP client per exchange that shares nothing and is always
// closed, no redirects (a 3xx comes back as a normal answer), one deadline over
// the whole exchange, a 2 MiB cap on the declared length and while streaming,
// and strict UTF-8 decoding whatever charset the answer declares. Asks for the
// identity coding; a chunked answer is complete only with its zero-length chunk
// (ChunkedBodyDecoder), anything less is a broken connection.
//
// TLS floor: a handshake that agrees on anything older than TLS 1.2 is refused
// the moment it completes, before a byte of the request is written. A TLS error
// after a completed handshake (a peer cutting the connection without a TLS
// close) is a broken connection, not a certificate problem.
//
// TLS trust: the system anchors, plus the build-time extra CA file when one is
// set (loaded by absolute path; a set but unreadable file is a `configuration`
// failure, never a silent fallback to the system store alone).
//
// Each operation maps the typed failure to its own failure kind and trace code:
//
//   net::HttpsExchange exchange(configuration.extraCaFile(), std::chrono::seconds(15));
//   try {
//     net::HttpsResponse answer = co_await exchange.post(
//         {endpoint, "text/xml; charset=utf-8", {{"SOAPAction", "\"…Access\""}}, body},
//         {.dispatched = [&] { trace.accessDispatched(); },
//          .receivedStatus = [&](int status) { trace.receivedHttp(status); }});
//     ... parse answer.body ...
//     if (exchange.deadlinePassed()) -> timeout (the deadline covers the caller's
//                                        parsing too, which cannot be interrupted)
//   } catch (const net::HttpsExchangeError& e) { switch (e.kind()) ... }
//   // destroying `exchange` (or close()) aborts and releases the client; so does
//   // cancelling the caller's cancellable given to the constructor.
//
// Everything runs on the GLib main loop of the calling thread.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/core/awaitables.h"
#include "toolkit/core/task.h"

typedef struct _SoupSession SoupSession;
typedef struct _SoupMessage SoupMessage;

namespace vdl::net {

// Largest answer body, in bytes on the wire.
inline constexpr std::size_t kResponseLimit = 2097152;
// The fixed time limit of one exchange in production; tests pass a shorter one.
inline constexpr std::chrono::milliseconds kExchangeTimeout{15000};

enum class HttpsFailure {
  timeout,        // the deadline ran out
  connection,     // name resolution, refused or reset connection, error while reading, bad URL
  certificate,    // the TLS handshake failed (untrusted or wrong certificate, protocol),
                  // or it agreed on a protocol older than TLS 1.2
  tooLarge,       // declared or received body above kResponseLimit
  invalidUtf8,    // the body is not well-formed UTF-8
  configuration,  // the extra CA file is set but cannot be loaded
};

std::string_view wireName(HttpsFailure failure);

class HttpsExchangeError : public std::runtime_error {
 public:
  explicit HttpsExchangeError(HttpsFailure kind);
  HttpsFailure kind() const noexcept { return _kind; }

 private:
  HttpsFailure _kind;
};

struct HttpsRequest {
  std::string url;
  std::string contentType;                                // sent first, as "Content-Type"
  std::vector<std::pair<std::string, std::string>> headers;  // then these, in order
  std::string body;
};

struct HttpsResponse {
  int statusCode = 0;
  std::string body;  // valid UTF-8, at most kResponseLimit bytes
};

// Hooks for the caller's trace; both optional.
struct HttpsExchangeObserver {
  std::function<void()> dispatched = {};         // right before the request is sent
  std::function<void(int)> receivedStatus = {};  // when the response headers arrived
};

// Checks applied to every answer body; public so that a captured answer
// (verdalo-check) goes through the very same rules. Both throw HttpsExchangeError.
void checkResponseSize(std::size_t bytes);                // tooLarge
std::string decodeResponseBody(std::string bytes);        // invalidUtf8

class HttpsExchange {
 public:
  // Creates the client and starts the deadline now. An empty `extraCaFile` means
  // the system trust store alone. Cancelling `caller`, when given, aborts the
  // exchange (it then fails as a broken connection).
  HttpsExchange(std::optional<std::string> extraCaFile, std::chrono::milliseconds timeout,
                GCancellable* caller = nullptr);
  HttpsExchange(const HttpsExchange&) = delete;
  HttpsExchange& operator=(const HttpsExchange&) = delete;
  ~HttpsExchange();

  // Sends the request and reads the whole answer. Call at most once; the
  // exchange must outlive the returned task.
  tk::Task<HttpsResponse> post(HttpsRequest request, HttpsExchangeObserver observer = {});

  // True once the deadline has run out, also while the loop was not running
  // (for synchronous work done after post()).
  bool deadlinePassed() const;

  // Aborts whatever is in flight and releases the client; also done on destruction.
  void close();

 private:
  // Cancels the exchange's own cancellable once the caller's is cancelled, on the
  // next idle turn: never from inside the caller's "cancelled" handler, where
  // disconnecting (the exchange may end right then) would deadlock. Disconnects
  // and drops a pending turn when destroyed.
  class CallerLink {
   public:
    CallerLink(GCancellable* caller, const tk::Cancellable& target);
    CallerLink(const CallerLink&) = delete;
    CallerLink& operator=(const CallerLink&) = delete;
    ~CallerLink();

   private:
    static void onCancelled(GCancellable* caller, gpointer self);
    static gboolean onIdle(gpointer self);

    tk::GObjectPtr<GCancellable> _caller;
    const tk::Cancellable& _target;
    gulong _handler = 0;
    tk::SourceId _idle;
  };

  static gboolean onAcceptCertificate(SoupMessage* message, GTlsCertificate* peer, GTlsCertificateFlags errors,
                                      gpointer self);
  static void onNetworkEvent(SoupMessage* message, GSocketClientEvent event, GIOStream* connection, gpointer self);
  HttpsExchangeError failureOf(const GError* error) const;
  void loadExtraTrust();

  std::optional<std::string> _extraCaFile;
  std::chrono::milliseconds _timeout;
  std::chrono::steady_clock::time_point _started;
  tk::Cancellable _cancellable;
  CallerLink _callerLink;
  tk::Deadline _deadline;
  tk::GObjectPtr<SoupSession> _session;
  tk::GObjectPtr<SoupMessage> _message;
  tk::GObjectPtr<GInputStream> _body;
  tk::GObjectPtr<GTlsDatabase> _extraTrust;
  tk::GObjectPtr<GSocketConnectable> _identity;
  bool _handshakeCompleted = false;
  bool _protocolRefused = false;
};

}  // namespace vdl::net
