/*
 * Sends an Access request as a single HTTPS POST and turns each transport failure into an
 * AccessProtocolException, adding a matching record to the diagnostic trace. send opens an
 * exchange for the call and hands the POST to _send, whose observer records dispatch and the HTTP
 * status as they happen. Exchange errors go through _failure, and any other non-protocol exception
 * is treated as a connection failure. captured puts bytes obtained elsewhere through the same size
 * and UTF-8 checks and the same _failure mapping.
 */
#include "features/auth/soap_access_transport.h"

#include <optional>
#include <utility>

#include "core/soap/soap_namespaces.h"

namespace vdl {

namespace {

using Stage = AuthDiagnosticStage;
using Category = AuthDiagnosticCategory;
using Code = AuthDiagnosticCode;

constexpr const char* kContentType = "text/xml; charset=utf-8";

// Value of the SOAPAction header: the service namespace followed by "Access", wrapped in double
// quotes.
std::string soapAction() { return "\"" + std::string(soap::kServiceNamespace) + "Access\""; }

}  // namespace

SoapAccessTransport::SoapAccessTransport(AccessConfiguration configuration, std::chrono::milliseconds timeout)
    : _configuration(std::move(configuration)), _timeout(timeout) {}

// Each known failure kind has its own trace code and failure kind. Only the configuration case
// returns without a trace record.
AccessProtocolException SoapAccessTransport::_failure(net::HttpsFailure failure, AuthDiagnostic& trace) {
  switch (failure) {
    case net::HttpsFailure::timeout:
      trace.record(Stage::accessTransport, Category::timeout, Code::accessTimeout);
      return AccessProtocolException(AuthFailureKind::timeout);
    case net::HttpsFailure::certificate:
      trace.record(Stage::accessTransport, Category::certificate, Code::accessCertificate);
      return AccessProtocolException(AuthFailureKind::certificate);
    case net::HttpsFailure::tooLarge:
      trace.record(Stage::accessTransport, Category::contract, Code::accessResponseLimit);
      return AccessProtocolException(AuthFailureKind::contract);
    case net::HttpsFailure::invalidUtf8:
      trace.record(Stage::accessTransport, Category::xml, Code::accessXml);
      return AccessProtocolException(AuthFailureKind::xml);
    case net::HttpsFailure::configuration:
      // The extra trust anchor became unreadable after start-up: the same
      // outcome as a refused setting, which records nothing.
      return AccessProtocolException(AuthFailureKind::configurationInvalid);
    case net::HttpsFailure::connection:
      break;
  }
  // Reached by the connection case, and by any enum value the switch does not name; both count as
  // a transport failure.
  trace.record(Stage::accessTransport, Category::connection, Code::accessConnection);
  return AccessProtocolException(AuthFailureKind::transport);
}

tk::Task<AccessHttpResponse> SoapAccessTransport::send(std::string request, AuthDiagnostic& trace) const {
  trace.enter(Stage::accessTransport);
  // One client per call; destroying the exchange closes it on every path.
  net::HttpsExchange exchange(_configuration.extraCaFile(), _timeout);
  // Every path through the try either returns, rethrows or sets this, so the dereference below
  // always finds a value.
  std::optional<net::HttpsFailure> failure;
  try {
    co_return co_await _send(exchange, std::move(request), trace);
  } catch (const AccessProtocolException&) {
    // Already mapped and recorded, so it passes through unchanged rather than being recorded a
    // second time.
    throw;
  } catch (const net::HttpsExchangeError& error) {
    failure = error.kind();
  } catch (...) {
    // Any other exception reads as a lost connection.
    failure = net::HttpsFailure::connection;
  }
  // The exchange is closed before the failure is recorded and thrown.
  exchange.close();
  throw _failure(*failure, trace);
}

tk::Task<AccessHttpResponse> SoapAccessTransport::_send(net::HttpsExchange& exchange, std::string request,
                                                        AuthDiagnostic& trace) const {
  // The request carries the configured endpoint, the XML content type and the quoted SOAPAction
  // header.
  net::HttpsRequest post{_configuration.endpoint(), kContentType, {{"SOAPAction", soapAction()}}, std::move(request)};
  // The callbacks keep trace by reference, so the trace must outlive the task. The dispatch record
  // comes before the status record.
  net::HttpsExchangeObserver observer{
      .dispatched = [&trace] { trace.accessDispatched(); },
      .receivedStatus = [&trace](int status) { trace.receivedHttp(status); },
  };
  net::HttpsResponse answer = co_await exchange.post(std::move(post), std::move(observer));
  // Any status code returns normally here; judging the status is left to the caller.
  co_return AccessHttpResponse{answer.statusCode, std::move(answer.body)};
}

// The status is recorded before the checks, so a body refused by the size or UTF-8 check still
// leaves its status in the trace. Only HttpsExchangeError is mapped; other exceptions propagate
// unchanged.
AccessHttpResponse SoapAccessTransport::captured(int statusCode, std::string bytes, AuthDiagnostic& trace) {
  trace.enter(Stage::accessTransport);
  trace.receivedHttp(statusCode);
  try {
    net::checkResponseSize(bytes.size());
    return AccessHttpResponse{statusCode, net::decodeResponseBody(std::move(bytes))};
  } catch (const net::HttpsExchangeError& error) {
    throw _failure(error.kind(), trace);
  }
}

}  // namespace vdl
