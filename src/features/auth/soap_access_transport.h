#pragma once
// One HTTPS POST of an `Access` request to the configured endpoint, on the
// shared exchange (fresh client, no redirects, one deadline, 2 MiB cap, strict
// UTF-8), with this operation's own failure kinds and trace records.
//
//   vdl::SoapAccessTransport transport(configuration);
//   vdl::AccessHttpResponse answer = co_await transport.send(request, trace);
//     // any HTTP status completes normally; failures are AccessProtocolException

#include <chrono>
#include <string>

#include "core/net/https_exchange.h"
#include "features/auth/access_configuration.h"
#include "features/auth/access_protocol_exception.h"
#include "model/session/auth_diagnostic.h"
#include "toolkit/core/task.h"

namespace vdl {

struct AccessHttpResponse {
  int statusCode = 0;
  std::string body;  // decoded as strict UTF-8
};

class SoapAccessTransport {
 public:
  // Production always uses the fixed 15-second limit; tests pass a shorter one.
  explicit SoapAccessTransport(AccessConfiguration configuration,
                               std::chrono::milliseconds timeout = net::kExchangeTimeout);

  // The trace must outlive the returned task.
  tk::Task<AccessHttpResponse> send(std::string request, AuthDiagnostic& trace) const;

  // A captured answer put through the same body checks and trace records as one
  // received over the network (for the contract checker).
  static AccessHttpResponse captured(int statusCode, std::string bytes, AuthDiagnostic& trace);

  const AccessConfiguration& configuration() const noexcept { return _configuration; }

 private:
  tk::Task<AccessHttpResponse> _send(net::HttpsExchange& exchange, std::string request,
                                     AuthDiagnostic& trace) const;
  // Records the failure in the trace and returns the exception to throw.
  static AccessProtocolException _failure(net::HttpsFailure failure, AuthDiagnostic& trace);

  AccessConfiguration _configuration;
  std::chrono::milliseconds _timeout;
};

}  // namespace vdl
