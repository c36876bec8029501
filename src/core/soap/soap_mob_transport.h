#pragma once
// Sends one `Mob` envelope over HTTPS and turns the answer into a dataset
// through MobResponseParser. Every failure is a MobException whose kind says
// where the exchange broke, with a (stage, category, code) record in the trace:
// timeout, certificate, connection, a body above 2 MiB (contract), a body that
// is not UTF-8 (xml), a status outside 200-299 (http, unless the answer is a
// SOAP fault), or whatever the response parser refused.
//
//   SoapMobTransport transport(AccessConfiguration{}, MobResponseParser{});  // a validated endpoint
//   ParsedDataset dataset = co_await transport.send(envelope, action, trace);

#include <chrono>
#include <memory>
#include <string>

#include "core/net/https_exchange.h"
#include "core/net/service_endpoint.h"
#include "core/soap/mob_exception.h"
#include "core/soap/mob_response_parser.h"
#include "toolkit/core/task.h"

namespace vdl {

class SoapMobTransport {
 public:
  // `timeout` is the fixed 15 seconds in production; tests pass a short one.
  SoapMobTransport(net::ServiceEndpoint endpoint, MobResponseParser parser,
                   std::chrono::milliseconds timeout = net::kExchangeTimeout);

  // One exchange with a client of its own, closed in every case. The trace, when
  // given, must stay alive until the task completes (the shared pointer sees to it).
  // Cancelling `cancellable` aborts the exchange (a `connection` failure).
  tk::Task<ParsedDataset> send(std::string envelope, MobileAction action, std::shared_ptr<AuthDiagnostic> trace,
                               GCancellable* cancellable = nullptr);

  // What the transport makes of an answer already off the wire: the byte cap,
  // strict UTF-8 and the status rules, then the parser (for captured answers).
  static ParsedDataset receiveCaptured(const MobResponseParser& parser, int status, std::string bytes,
                                       MobileAction action, AuthDiagnostic& trace);

 private:
  tk::Task<ParsedDataset> _send(net::HttpsExchange& exchange, std::string envelope, MobileAction action,
                                AuthDiagnostic& trace);
  // The status rules: 2xx parses; anything else is `http` unless it is a SOAP fault.
  static ParsedDataset _answer(const MobResponseParser& parser, int status, const std::string& body,
                               MobileAction action, AuthDiagnostic& trace);
  // Records the transport failure and returns the MobException to throw.
  static MobException _failure(net::HttpsFailure failure, AuthDiagnostic& trace);

  net::ServiceEndpoint _endpoint;
  MobResponseParser _parser;
  std::chrono::milliseconds _timeout;
};

}  // namespace vdl
